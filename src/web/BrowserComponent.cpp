#include "BrowserComponent.h"

#include "../platform/linux/EmbeddedWebView.h"
#include "../shared/DesktopLauncher.h"
#include "../shared/Log.h"

BrowserComponent::BrowserComponent (const Options& options)
    : juce::WebBrowserComponent (options)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

BrowserComponent::~BrowserComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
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

void BrowserComponent::loadPage (const juce::String& url, bool keepAPageThatAsks)
{
    server = PageZoom::serverOf (url);
    setPageZoom (pageZoom.levelFor (server));
    setWhenAPageAsksToStay (keepAPageThatAsks ? WhenAPageAsksToStay::stay : WhenAPageAsksToStay::leave);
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
    focusPage();
}

void BrowserComponent::childrenChanged()
{
    juce::WebBrowserComponent::childrenChanged();
    EmbeddedWebView::place (*this);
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
        Log::info ("reloading the page, as the user asked");
        setWhenAPageAsksToStay (WhenAPageAsksToStay::askTheUser);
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
    setPageZoom (level);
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

void BrowserComponent::newWindowAttemptingToLoad (const juce::String& url)
{
    // A new window of another server: the user's browser shows it, not the client.
    if (DesktopLauncher::openWebPage (url))
        Log::info ("a new window for " + url + " handed to the desktop's browser (xdg-open)");
    else
        Log::warning ("a new window for " + url + " refused");
}

void BrowserComponent::pageLeavingForElsewhere (const juce::String& url)
{
    if (onPageLeavingForElsewhere != nullptr)
        onPageLeavingForElsewhere (url);
}

void BrowserComponent::pageKeptItself()
{
    if (onPageKeptItself != nullptr)
        onPageKeptItself();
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
