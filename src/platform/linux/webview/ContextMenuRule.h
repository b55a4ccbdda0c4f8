#pragma once

#include <cstddef>
#include <vector>

// What the view's own context menu offers: an application's menu, not a browser's. It keeps what
// edits and copies (and Reload), and drops what navigates (Back, Forward, Stop, opening a link or
// a picture elsewhere): those left a blank page, or another one, in place of the session's page.
// Select All is always there. A page that shows a menu of its own (it cancels "contextmenu") gets
// no menu of the view's over it: the engine then offers the view an empty menu, and nothing is
// shown.
namespace ContextMenuRule
{
enum class Item
{
    navigates,
    selectAll,
    separator,
    other // editing, copying, reloading, the engine's input methods...
};

struct Outcome
{
    bool show = false;
    std::vector<bool> keep; // for each item of the menu as offered
    bool addSelectAll = false;
};

Outcome decide (const std::vector<Item>& offered);
} // namespace ContextMenuRule
