#include "BrowserComponent.h"

#include "../shared/Log.h"

#if JUCE_LINUX || JUCE_BSD
#    include "../platform/linux/LinuxWebView.h"
#endif

BrowserComponent::BrowserComponent (const Options& options)
    : juce::WebBrowserComponent (withThisPlatformsView (options))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

BrowserComponent::~BrowserComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

const juce::WebBrowserComponent::Options& BrowserComponent::withThisPlatformsView (const Options& options)
{
    // The framework makes the view's platform part as its base is built: the project's Linux view
    // must be the one it makes by then. The options go on as they are.
#if JUCE_LINUX || JUCE_BSD
    LinuxWebView::install();

    // The client's connection to the X server is made before the web child starts: the child's
    // toolkit grabs the server for a moment as it starts, and a client that connected during such
    // a grab was never served by the X server (seen with Xvfb: the client hung before its window).
    juce::Desktop::getInstance();
#endif
    return options;
}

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

void BrowserComponent::pageProcessEnded()
{
    if (onProcessEnded != nullptr)
        onProcessEnded();
}

void BrowserComponent::pageMessageDropped (const juce::String& reason)
{
    // The view tells of the first drop of each kind only: a page may send thousands.
    Log::warning ("dropped " + reason + " from the page (further ones like it are not logged)");
}

int BrowserComponent::lastPageStatus() const
{
    auto* e = extras();
    return e != nullptr ? e->lastPageStatus() : 0;
}

bool BrowserComponent::askThePageToClose()
{
    auto* e = extras();
    return e != nullptr && e->askThePageToClose();
}

void BrowserComponent::setKeysTakenBeforeThePage (const juce::Array<juce::KeyPress>& keys)
{
    if (auto* e = extras())
        e->setKeysTakenBeforeThePage (keys);
}

void BrowserComponent::setTabLeavesThePage (bool leaves)
{
    if (auto* e = extras())
        e->setTabLeavesThePage (leaves);
}

void BrowserComponent::setShowMode (bool isOn)
{
    if (auto* e = extras())
        e->setShowMode (isOn);
}

void BrowserComponent::loadPage (const juce::String& url, bool keepAPageThatAsks)
{
    server = PageZoom::serverOf (url);

    if (auto* e = extras())
    {
        e->setPageZoom (pageZoom.levelFor (server), false);
        e->setWhenAPageAsks (keepAPageThatAsks ? WebViewExtras::WhenAPageAsks::stay : WebViewExtras::WhenAPageAsks::leave);
    }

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

void BrowserComponent::visibilityChanged()
{
    juce::WebBrowserComponent::visibilityChanged();
    focusPage();
}

void BrowserComponent::childrenChanged()
{
    juce::WebBrowserComponent::childrenChanged();
    focusPage();
}

void BrowserComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    // A window that gets the focus keeps it for itself; while the page shows, the keys are its.
    if (focusedComponent != nullptr && focusedComponent == getTopLevelComponent())
        focusPage();
}

void BrowserComponent::focusPage()
{
    // The page lives in the embedded native view, the one child: with the keyboard focus there,
    // keys reach the page's handlers and the page knows that it has the focus.
    if (isShowing())
        for (auto* child : getChildren())
            if (child->getWantsKeyboardFocus() && ! child->hasKeyboardFocus (false))
                child->grabKeyboardFocus();
}

//==============================================================================
bool BrowserComponent::pageKeyPressed (const juce::KeyPress& key)
{
    const auto command = key.getModifiers().isCtrlDown() && ! key.getModifiers().isAltDown();
    const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) key.getKeyCode());

    if (key == juce::KeyPress (juce::KeyPress::F5Key) || (command && character == 'r'))
    {
        // The page's "leave this page?" question is the user's to answer.
        Log::info ("the user asked to reload the page");

        if (auto* e = extras())
            e->setWhenAPageAsks (WebViewExtras::WhenAPageAsks::askTheUser);

        refresh();
        return true;
    }

    if (command && (character == '+' || character == '=' || character == '-' || character == '0'))
    {
        zoom (character == '0' ? 0 : character == '-' ? -1
                                                      : 1);
        return true;
    }

    // The keys of the window and of the client (full screen, the way back to the list).
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            return true;

    return false;
}

void BrowserComponent::pageZoomGesture (int steps)
{
    zoom (steps);
}

void BrowserComponent::zoom (int steps)
{
    const auto level = pageZoom.step (server, steps);

    if (auto* e = extras())
        e->setPageZoom (level, true);

    Log::info ("the pages of " + server + " are drawn at " + juce::String (juce::roundToInt (level * 100)) + " %");
}

void BrowserComponent::pageFullScreenChanged (bool isFullScreen)
{
    if (onFullScreenChanged != nullptr)
        onFullScreenChanged (isFullScreen);
}

void BrowserComponent::downloadFinished (const juce::File& file, const juce::String& error)
{
    if (error.isEmpty())
        Log::info ("download saved: " + file.getFullPathName());
    else
        Log::warning ("download failed: " + file.getFullPathName() + " (" + error + ")");

    if (onDownloadFinished != nullptr)
        onDownloadFinished (file, error);
}

void BrowserComponent::pageHandedOver (const juce::String& url, const juce::String& what, bool handed, const juce::String& why)
{
    const auto thing = what == "window" ? juce::String ("a new window for ") : juce::String ("the page went to ");

    if (handed)
        Log::info (thing + url + "; handed to the desktop's browser (xdg-open)");
    else
        Log::warning (thing + url + "; not handed to the desktop's browser (" + why + "; further ones are not logged for a while)");

    if (onPageHandedOver != nullptr)
        onPageHandedOver (url, handed);
}

void BrowserComponent::pageSavedAsDownload()
{
    Log::info ("a link of the page leads to a document to save: downloading it, the page stays");
}

void BrowserComponent::pageKeptItself()
{
    if (onPageKeptItself != nullptr)
        onPageKeptItself();
}

void BrowserComponent::watchForActivity()
{
    if (auto* e = extras())
        e->watchForActivity();
}

void BrowserComponent::pageActivity (bool reachedItsServer)
{
    if (onPageActivity != nullptr)
        onPageActivity (reachedItsServer);
}

void BrowserComponent::loadCommitted()
{
    if (onLoadCommitted != nullptr)
        onLoadCommitted();
}

void BrowserComponent::loadProgressed (int percent)
{
    if (onLoadProgress != nullptr)
        onLoadProgress (percent);
}

void BrowserComponent::loginAsked (const juce::String& asking)
{
    Log::info ("the server " + asking + " asks for a user name and password: the engine's question is shown");

    if (onLoginAsked != nullptr)
        onLoginAsked();
}

void BrowserComponent::loginEnded (bool given)
{
    if (onLoginEnded != nullptr)
        onLoginEnded (given);
}

void BrowserComponent::pageAgreedToClose()
{
    if (onPageAgreedToClose != nullptr)
        onPageAgreedToClose();
}

void BrowserComponent::pageAsksBeforeClosing()
{
    Log::info ("the page asks before it is closed (unsaved work): the user decides");

    if (onPageAsksBeforeClosing != nullptr)
        onPageAsksBeforeClosing();
}
