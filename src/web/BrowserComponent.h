#pragma once

#include "../session/SessionConnection.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The web view that shows a session's page. It hands finished loads and load failures to its
// owner through two callbacks and never replaces a failed page with an error page of its own.
// Where the platform says so, it also tells its owner with which HTTP status the finished page
// was served, and that the process that showed the pages has ended (the page is then gone). It
// is the view that the session's connection drives: it loads and stops pages, and checks a page
// for the marker of a server that cannot offer the client's web application.
//
// Hidden means hidden (see EmbeddedWebView): the page goes on loading and reporting while the
// view is hidden, and nothing of it shows over the panel.
class BrowserComponent final : public juce::WebBrowserComponent,
                               public SessionConnection::View
{
public:
    explicit BrowserComponent (const Options& options);
    ~BrowserComponent() override;

    void pageFinishedLoading (const juce::String& url) override;
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
    void webViewProcessEnded() override;
    void pageMessageDropped (const juce::String& reason) override;
    void resized() override;
    void visibilityChanged() override;
    void childrenChanged() override;

    void loadPage (const juce::String& url) override;
    void stopLoading() override;
    void checkPage (std::function<void (std::optional<bool> hasMarker)> done) override;

    std::function<void (const juce::String& url)> onPageFinished;
    std::function<void (const juce::String& errorInfo)> onNetworkError;
    std::function<void()> onProcessEnded;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserComponent)
};
