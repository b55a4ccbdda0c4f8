#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

// What the framework's web view hands its work to on Linux. The framework keeps the web view's
// interface (its options, loads, scripts, the page's native integration) and chooses a platform
// part for it; on Linux that part only passes everything on to the project's own (LinuxWebView,
// see FrameworkWebViewPlatform.cpp, which the framework compiles in place of its own Linux part).
class WebViewBackend
{
public:
    virtual ~WebViewBackend() = default;

    virtual void goToURL (const juce::String& url) = 0;
    virtual void stop() = 0;
    virtual void refresh() = 0;
    virtual void evaluateJavascript (const juce::String& script, juce::WebBrowserComponent::EvaluationCallback callback) = 0;
    virtual void setSize (int width, int height) = 0;
    virtual void visibilityOrParentChanged() = 0;

    // How the page's messages reach the framework's native integration (functions, events).
    using PageMessageHandler = std::function<void (const juce::var& message)>;

    using Factory = std::unique_ptr<WebViewBackend> (*) (juce::WebBrowserComponent& view,
                                                         const juce::WebBrowserComponent::Options& options,
                                                         const juce::StringArray& userScripts,
                                                         PageMessageHandler toFramework);

    // Set by the project before any web view is made; a view without one shows nothing and says so.
    static Factory factory;
};
