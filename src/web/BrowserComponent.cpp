#include "BrowserComponent.h"

#include "../platform/linux/EmbeddedWebView.h"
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

void BrowserComponent::loadPage (const juce::String& url)
{
    goToURL (url);
}

void BrowserComponent::stopLoading()
{
    stop();
}

void BrowserComponent::checkPage (std::function<void (std::optional<bool> hasMarker)> done)
{
    evaluateJavascript ("!!document.getElementById('quorel-error')", [done = std::move (done)] (juce::WebBrowserComponent::EvaluationResult result) {
        // Any answer but a boolean true is a page without the marker.
        if (result.getError() != nullptr)
            done (std::nullopt);
        else
            done (result.getResult() != nullptr && result.getResult()->isBool() && (bool) *result.getResult());
    });
}

void BrowserComponent::resized()
{
    juce::WebBrowserComponent::resized();
    EmbeddedWebView::place (*this);
}

void BrowserComponent::visibilityChanged()
{
    juce::WebBrowserComponent::visibilityChanged();
    EmbeddedWebView::place (*this);
}

void BrowserComponent::childrenChanged()
{
    juce::WebBrowserComponent::childrenChanged();
    EmbeddedWebView::place (*this);
}
