#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// What the client's web view does beyond the framework's web view, where the platform's part of
// it can (the Linux web child can; elsewhere a view has none, and of() gives nothing): the page's
// zoom, the client's own keys, what the client's loads answer to a page that asks before it is
// left, asking the page whether it may close; and what the page does that the client hears of
// (Listener, which the view's component implements).
class WebViewExtras
{
public:
    virtual ~WebViewExtras() = default;

    enum class WhenAPageAsks
    {
        leave,
        stay,
        askTheUser
    };

    // The page's zoom; a change the operator asked for is shown over the page for a moment.
    virtual void setPageZoom (double factor, bool showTheChange) = 0;
    virtual void setKeysTakenBeforeThePage (const juce::Array<juce::KeyPress>& keys) = 0;
    virtual void setWhenAPageAsks (WhenAPageAsks answer) = 0;

    // Whether the window has keyboard stops of its own beside the page, for Tab to leave it to.
    virtual void setTabLeavesThePage (bool leaves) = 0;

    // In show mode the view offers no context menu and hands nothing to the desktop's browser.
    virtual void setShowMode (bool isOn) = 0;

    // Asks the page whether it may close; false where it cannot be asked (the page is not there).
    virtual bool askThePageToClose() = 0;

    // The HTTP status of the last page that finished loading (0 where it came without one).
    virtual int lastPageStatus() const = 0;

    // Says, once each (Listener::pageActivity), when the page next makes a request to its server,
    // and when its server next answers one.
    virtual void watchForActivity() = 0;

    // What the page does; called on the message thread.
    struct Listener
    {
        virtual ~Listener() = default;

        virtual void pageProcessEnded() {}
        virtual void pageMessageDropped (const juce::String& /*reason*/) {}
        virtual bool pageKeyPressed (const juce::KeyPress&) { return false; }
        virtual void pageZoomGesture (int /*steps*/) {}
        virtual void pageFullScreenChanged (bool /*isFullScreen*/) {}
        virtual void downloadFinished (const juce::File&, const juce::String& /*error*/) {}
        virtual void pageHandedOver (const juce::String& /*url*/, const juce::String& /*what*/, bool /*handed*/, const juce::String& /*why*/) {}
        virtual void pageSavedAsDownload() {}
        virtual void pageKeptItself() {}
        virtual void pageActivity (bool /*reachedItsServer*/) {}
        virtual void loadCommitted() {}
        virtual void loadProgressed (int /*percent*/) {}
        virtual void loginAsked (const juce::String& /*server*/) {}
        virtual void loginEnded (bool /*given*/) {}
        virtual void pageAsksBeforeClosing() {}
        virtual void pageAgreedToClose() {}
    };

    // The extras of a web view, where its platform part has them.
    static WebViewExtras* of (const juce::WebBrowserComponent& view);

protected:
    // A platform part makes its extras known for its view, and takes them back before it goes.
    static void attach (const juce::WebBrowserComponent& view, WebViewExtras* extras);
    static void detach (const juce::WebBrowserComponent& view);
};
