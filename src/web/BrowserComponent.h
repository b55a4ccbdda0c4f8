#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The web view that shows a session's page. It hands finished loads and load failures to its
// owner through two callbacks and never replaces a failed page with an error page of its own.
// Where the platform says so, it also tells its owner with which HTTP status the finished page
// was served, and that the process that showed the pages has ended (the page is then gone).
//
// Hidden means hidden: where the framework leaves the native view drawn over its siblings even
// while the component is hidden (Linux), the view is shrunk to one pixel outside the window for
// as long as the component is hidden, and it goes on loading and reporting pages there.
class BrowserComponent final : public juce::WebBrowserComponent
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

    std::function<void (const juce::String& url)> onPageFinished;
    std::function<void (const juce::String& errorInfo)> onNetworkError;
    std::function<void()> onProcessEnded;

private:
    void placeNativeView();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserComponent)
};
