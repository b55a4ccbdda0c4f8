#include "BrowserComponent.h"

#include "../shared/Log.h"

BrowserComponent::BrowserComponent (const Options& options)
    : juce::WebBrowserComponent (options)
{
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

void BrowserComponent::pageMessageDropped (const juce::String& reason)
{
    // The framework tells of the first drop of each kind only: a page may send thousands.
    Log::warning ("dropped " + reason + " from the page (further ones like it are not logged)");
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
