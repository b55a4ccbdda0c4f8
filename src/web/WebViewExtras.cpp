/*
 * Maps each web view to the extras that its platform part registered, in one static map. of()
 * looks them up, attach() sets or replaces them, and detach() removes them.
 */
#include "WebViewExtras.h"

#include <map>

namespace
{
// Views and their extras live on the message thread.
std::map<const juce::WebBrowserComponent*, WebViewExtras*>& registry()
{
    // Built on first use and never locked, which holds because every call comes from the message
    // thread.
    static std::map<const juce::WebBrowserComponent*, WebViewExtras*> extras;
    return extras;
}
} // namespace

WebViewExtras* WebViewExtras::of (const juce::WebBrowserComponent& view)
{
    const auto found = registry().find (&view);
    return found != registry().end() ? found->second : nullptr;
}

void WebViewExtras::attach (const juce::WebBrowserComponent& view, WebViewExtras* extras)
{
    registry()[&view] = extras;
}

void WebViewExtras::detach (const juce::WebBrowserComponent& view)
{
    registry().erase (&view);
}
