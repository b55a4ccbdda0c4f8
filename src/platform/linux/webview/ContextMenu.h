#pragma once

#include <webkit2/webkit2.h>

// The view's own context menu, as ContextMenuRule has it: what edits and copies, and Reload;
// nothing that navigates; no menu over a page's own. In show mode there is none at all: a screen
// that nobody attends offers a passer-by nothing.
class ContextMenu final
{
public:
    ContextMenu() = default;

    // The views of the page and of its windows; the menu must outlive them.
    void attach (WebKitWebView* view);
    void setShowMode (bool isOn) { showMode = isOn; }

    ContextMenu (const ContextMenu&) = delete;
    ContextMenu& operator= (const ContextMenu&) = delete;

private:
    static gboolean offered (WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer self);

    bool showMode = false;
};
