#pragma once

#include "../../web/WebViewExtras.h"
#include "WebChildConnection.h"
#include "WebViewBackend.h"

#include <map>
#include <optional>
#include <set>

// The web view on Linux: the framework's web view hands its work here (WebViewBackend), and this
// hands it to the web child (WebChildConnection), whose window it embeds (XEmbed) into the view's
// component. Every load of the client's gets a number, and only the reports of the load the view
// waits for are passed on: a stopped or replaced load that reports late is never taken for the
// next one. The page's own loads (a link, a script, the menu's Reload) are numbered by the child
// and reported while the client waits for none of its own.
//
// Hidden means hidden: the embedded window keeps its page loaded at 1 x 1 outside the view while
// the view is hidden (moved out of sight at full size it came back grey, and left where it was it
// stayed drawn over the panel), and gets the view's bounds when it is shown; the page is laid out
// at the view's size all along.
class LinuxWebView final : public WebViewBackend,
                           public WebViewExtras
{
public:
    LinuxWebView (juce::WebBrowserComponent& view, const juce::WebBrowserComponent::Options& options, const juce::StringArray& userScripts,
                  PageMessageHandler toFramework);
    ~LinuxWebView() override;

    // Makes the framework's web views on Linux this one; called before a view is made.
    static void install();

    void goToURL (const juce::String& url) override;
    void stop() override;
    void refresh() override;
    void evaluateJavascript (const juce::String& script, juce::WebBrowserComponent::EvaluationCallback callback) override;
    void setSize (int width, int height) override;
    void visibilityOrParentChanged() override;

    void setPageZoom (double factor, bool showTheChange) override;
    void setKeysTakenBeforeThePage (const juce::Array<juce::KeyPress>& keys) override;
    void setWhenAPageAsks (WhenAPageAsks answer) override;
    void setTabLeavesThePage (bool leaves) override;
    void setShowMode (bool isOn) override;
    bool askThePageToClose() override;
    int lastPageStatus() const override { return lastStatus; }
    void watchForActivity() override;

    // Keys between the framework's KeyPress and X's key symbols, as the child's GTK has them.
    static std::pair<unsigned, unsigned> keyOf (const juce::KeyPress& key);
    static juce::KeyPress keyPressOf (unsigned keySymbol, unsigned modifiers, juce::juce_wchar character);

private:
    using Number = std::int64_t;

    void childStarted();
    void childEnded (const juce::String& why);
    void received (const WebViewMessage& message);
    void load (const WebViewMessage& message);
    bool isAwaited (Number number) const;
    void takePageMessage (const std::string& json);
    void answer (const WebViewMessage& message);
    void failEvaluations (const juce::String& why);
    void place();
    void sendShown();
    WebViewExtras::Listener* listener() const;

    juce::WebBrowserComponent& view;
    PageMessageHandler toFramework;
    std::set<juce::String> nativeFunctions;
    std::string userScript;
    WebChildConnection child;
    std::unique_ptr<juce::XEmbedComponent> embedded;

    // The client's load that the view waits for, if any, and the page's own load under way.
    Number nextLoad = 1;
    std::optional<Number> awaitedLoad, pageLoad;
    int lastStatus = 0;

    Number nextEvaluation = 1;
    std::map<Number, juce::WebBrowserComponent::EvaluationCallback> evaluations;

    // What a new child is told first.
    double zoom = 1.0;
    juce::Array<juce::KeyPress> keysBeforeThePage;
    WhenAPageAsks whenAPageAsks = WhenAPageAsks::leave;
    bool showMode = false, tabLeaves = false;

    std::set<juce::String> reportedDrops;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
