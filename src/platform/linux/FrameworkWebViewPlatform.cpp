// The framework's web view on Linux, as this project has it: the framework compiles this file in
// place of its own Linux part (see cmake/juce-patches), and it hands everything to the project's
// WebViewBackend. It is the one piece of the project inside the framework: it alone can reach the
// framework's private integration (the page's messages), and it holds no behaviour of its own.

#include "WebViewBackend.h"

WebViewBackend::Factory WebViewBackend::factory = nullptr;

namespace juce
{
struct WebBrowserComponent::Impl::Platform final : public PlatformInterface
{
    Platform (Impl& impl, const Options& options, const StringArray& userScripts)
        : owner (impl.owner)
    {
        if (WebViewBackend::factory != nullptr)
            backend = WebViewBackend::factory (impl.owner, options, userScripts, [&impl] (const var& message) { impl.handleNativeEvent (message); });
    }

    void goToURL (const String& url, const StringArray*, const MemoryBlock*) override
    {
        if (backend != nullptr)
            return backend->goToURL (url);

        // Never a load that nothing reports.
        MessageManager::callAsync ([safe = Component::SafePointer<WebBrowserComponent> (&owner)] {
            if (safe != nullptr)
                safe->pageLoadHadNetworkError ("The web view has no engine");
        });
    }

    // The client's pages have no history to go through.
    void goBack() override {}
    void goForward() override {}

    void stop() override
    {
        if (backend != nullptr)
            backend->stop();
    }

    void refresh() override
    {
        if (backend != nullptr)
            backend->refresh();
    }

    void evaluateJavascript (const String& script, EvaluationCallback callback) override
    {
        if (backend != nullptr)
            return backend->evaluateJavascript (script, std::move (callback));

        if (callback != nullptr)
            MessageManager::callAsync ([callback] {
                callback (EvaluationResult { EvaluationResult::Error { EvaluationResult::Error::Type::unknown, "The web view has no engine" } });
            });
    }

    void setWebViewSize (int width, int height) override
    {
        if (backend != nullptr)
            backend->setSize (width, height);
    }

    void checkWindowAssociation() override
    {
        if (backend != nullptr)
            backend->visibilityOrParentChanged();
    }

    void fallbackPaint (Graphics& g) override
    {
        g.fillAll (Colours::white);
    }

    WebBrowserComponent& owner;
    std::unique_ptr<WebViewBackend> backend;
};

auto WebBrowserComponent::Impl::createAndInitPlatformDependentPart (WebBrowserComponent::Impl& impl,
                                                                    const WebBrowserComponent::Options& options,
                                                                    const StringArray& userStrings)
    -> std::unique_ptr<PlatformInterface>
{
    return std::make_unique<Platform> (impl, options, userStrings);
}

// The client keeps its cookies; it never clears them.
void WebBrowserComponent::clearCookies() {}

bool WebBrowserComponent::areOptionsSupported (const Options& options)
{
    return options.getBackend() == Options::Backend::defaultBackend;
}

// The framework's start-up still knows its own web child's argument; the project's web child is a
// program of its own, so a program started with that argument is refused.
extern "C" int juce_gtkWebkitMain (int, const char* const*)
{
    std::cerr << "The web view runs in a program of its own (quorel-client-web)" << std::endl;
    return 2;
}
} // namespace juce
