#include "BrowserComponent.h"

#if JUCE_LINUX || JUCE_BSD
#    include <dlfcn.h>
#endif

BrowserComponent::BrowserComponent (const Options& options)
    : juce::WebBrowserComponent (options)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework also loads the web engine's libraries into this process, and unloads them
    // at shut-down while threads that the engine started there still run their code: the
    // process then crashes on its way out. Once loaded, they stay until the process ends.
    for (auto* library : { "libwebkit2gtk-4.1.so", "libjavascriptcoregtk-4.1.so", "libsoup-3.0.so",
                           "libwebkit2gtk-4.0.so", "libjavascriptcoregtk-4.0.so", "libsoup-2.4.so",
                           "libgtk-3.so", "libglib-2.0.so" })
        dlopen (library, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

BrowserComponent::~BrowserComponent() = default;

void BrowserComponent::pageFinishedLoading (const juce::String& url)
{
    if (onPageFinished != nullptr)
        onPageFinished (url);
}

bool BrowserComponent::pageLoadHadNetworkError (const juce::String& errorInfo)
{
    if (onNetworkError != nullptr)
        onNetworkError (errorInfo);

    return false;
}

void BrowserComponent::webViewProcessEnded()
{
    if (onProcessEnded != nullptr)
        onProcessEnded();
}

void BrowserComponent::resized()
{
    juce::WebBrowserComponent::resized();
    placeNativeView();
}

void BrowserComponent::visibilityChanged()
{
    juce::WebBrowserComponent::visibilityChanged();
    placeNativeView();
}

void BrowserComponent::childrenChanged()
{
    juce::WebBrowserComponent::childrenChanged();
    placeNativeView();
}

void BrowserComponent::placeNativeView()
{
#if JUCE_LINUX || JUCE_BSD
    // The native view is an embedded X window child of this component. Moved out of sight at
    // full size it comes back grey, so it is kept loaded at 1 x 1 outside the window instead.
    const auto bounds = isVisible() ? getLocalBounds() : juce::Rectangle<int> (-10, -10, 1, 1);

    for (auto* child : getChildren())
        child->setBounds (bounds);
#endif
}
