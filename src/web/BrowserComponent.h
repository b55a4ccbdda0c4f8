#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The web view that shows a session's page. It hands finished loads and load failures to its
// owner through two callbacks and never replaces a failed page with an error page of its own.
// It smooths over what the platforms do differently:
// - Hidden means hidden: where the framework leaves the native view drawn over its siblings even
//   while the component is hidden (Linux), the view is shrunk to one pixel outside the window
//   for as long as the component is hidden, and it goes on loading and reporting pages there.
// - A failed load is a failure only: where the engine reports it as finished as well after the
//   failure (WebKitGTK), nothing that finishes before the next load begins is passed on as a page.
class BrowserComponent final : public juce::WebBrowserComponent
{
public:
    explicit BrowserComponent (const Options& options);
    ~BrowserComponent() override;

    bool pageAboutToLoad (const juce::String& newURL) override;
    void pageFinishedLoading (const juce::String& url) override;
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
    void resized() override;
    void visibilityChanged() override;
    void childrenChanged() override;

    std::function<void (const juce::String& url)> onPageFinished;
    std::function<void (const juce::String& errorInfo)> onNetworkError;

private:
    void placeNativeView();

    bool loadFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserComponent)
};
