#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's Linux web view is WebKit's window, embedded (XEmbed) into the component as a
// native child window, and the framework does nothing with it when the component is hidden: the
// page stays drawn over every sibling. Moved out of sight at full size, it comes back grey. So
// while the component is hidden its native window is kept loaded at 1 x 1 outside the window,
// and it gets the component's bounds back when the component is shown. Elsewhere this does
// nothing.
namespace EmbeddedWebView
{
// Places the view's native window for the component's visibility and size; called whenever
// either changes, or the native window is (re)made.
void place (juce::Component& view);
} // namespace EmbeddedWebView
