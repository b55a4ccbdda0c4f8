#pragma once

#include "../session/SessionConnection.h"
#include "PageZoom.h"
#include "WebViewExtras.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The web view that shows a session's page. It hands finished loads and load failures to its
// owner through two callbacks and never replaces a failed page with an error page of its own.
// Where the platform says so (WebViewExtras), it also tells its owner with which HTTP status the
// finished page was served, and that the process that showed the pages has ended (the page is
// then gone). It is the view that the session's connection drives: it loads and stops pages, and
// checks a page for the marker of a server that cannot offer the client's web application.
//
// Hidden means hidden: the page goes on loading and reporting while the view is hidden, and
// nothing of it shows over the panel.
//
// As a browser would, it gives the page the keyboard focus whenever it is shown, reloads the
// page with F5 or Ctrl+R, and zooms it with Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl with the
// mouse wheel, keeping the zoom of each server between runs (PageZoom). Other keys that the page
// leaves alone go on to the components it is in, as keys do; so do the page's full-screen
// requests (onFullScreenChanged) and its downloads.
class BrowserComponent final : public juce::WebBrowserComponent,
                               public SessionConnection::View,
                               public WebViewExtras::Listener,
                               private juce::FocusChangeListener
{
public:
    explicit BrowserComponent (const Options& options);
    ~BrowserComponent() override;

    void pageFinishedLoading (const juce::String& url) override;
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
    void visibilityChanged() override;
    void childrenChanged() override;

    void loadPage (const juce::String& url, bool keepAPageThatAsks) override;
    void stopLoading() override;
    void checkPage (std::function<void (std::optional<bool> hasMarker)> done) override;
    void watchForActivity() override;

    // The HTTP status of the last page that finished loading (0 where none is known).
    int lastPageStatus() const;
    bool askThePageToClose();
    void setKeysTakenBeforeThePage (const juce::Array<juce::KeyPress>& keys);
    void setShowMode (bool isOn);
    void setTabLeavesThePage (bool leaves);

    std::function<void (const juce::String& url)> onPageFinished;
    std::function<void (const juce::String& errorInfo)> onNetworkError;
    std::function<void()> onProcessEnded;
    std::function<void (bool isFullScreen)> onFullScreenChanged;
    std::function<void (const juce::File& file, const juce::String& error)> onDownloadFinished;
    std::function<void (const juce::String& url, bool handed)> onPageHandedOver;
    std::function<void()> onPageKeptItself, onLoginAsked, onLoadCommitted;
    std::function<void (bool reachedItsServer)> onPageActivity;
    std::function<void (int percent)> onLoadProgress;
    std::function<void (bool given)> onLoginEnded;
    std::function<void()> onPageAgreedToClose, onPageAsksBeforeClosing;

private:
    static const Options& withThisPlatformsView (const Options& options);

    // What the page does (WebViewExtras::Listener).
    void pageProcessEnded() override;
    void pageMessageDropped (const juce::String& reason) override;
    bool pageKeyPressed (const juce::KeyPress& key) override;
    void pageZoomGesture (int steps) override;
    void pageFullScreenChanged (bool isFullScreen) override;
    void downloadFinished (const juce::File& file, const juce::String& error) override;
    void pageHandedOver (const juce::String& url, const juce::String& what, bool handed, const juce::String& why) override;
    void pageSavedAsDownload() override;
    void pageKeptItself() override;
    void pageActivity (bool reachedItsServer) override;
    void loadCommitted() override;
    void loadProgressed (int percent) override;
    void loginAsked (const juce::String& server) override;
    void loginEnded (bool given) override;
    void pageAgreedToClose() override;
    void pageAsksBeforeClosing() override;

    void globalFocusChanged (juce::Component* focusedComponent) override;
    void focusPage();
    void zoom (int steps);
    WebViewExtras* extras() const { return WebViewExtras::of (*this); }

    PageZoom pageZoom;
    juce::String server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserComponent)
};
