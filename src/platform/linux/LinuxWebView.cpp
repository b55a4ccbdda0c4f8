/*
 * Carries the framework's web view on Linux over to a separate web child process: loads, reloads,
 * stops, script evaluations and settings become messages sent through the child connection, and
 * the child's replies come back through received, which hands them to load, takePageMessage,
 * answer or the view's listener. Each client load and each evaluation takes a number from its own
 * counter; awaitedLoad and pageLoad decide which load reports reach the view, and evaluations
 * holds the pending callbacks by number. Settings are kept in fields so that childStarted can tell
 * them again to a newly started child. When the child ends, pending evaluations fail and another
 * child is started.
 */
#include "LinuxWebView.h"

#include "../../shared/ClientFolders.h"
#include "../../shared/Log.h"
#include "webview/PageMessageRule.h"

#if JUCE_LINUX || JUCE_BSD
#    include <X11/keysym.h>
#endif

namespace
{
// X's modifier bits, as GTK reports them.
constexpr unsigned shiftBit = 1, controlBit = 4, altBit = 8;

// Uses the variable's folder only when it is set and absolute, otherwise the fallback under the
// home folder; for example, with XDG_CACHE_HOME unset and the fallback ".cache", the result is the
// client's folder under ~/.cache.
juce::String dataFolder (const char* variable, const char* fallback)
{
    const auto* set = std::getenv (variable);
    const auto base = set != nullptr && juce::File::isAbsolutePath (set) ? juce::File (set)
                                                                         : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallback);
    return base.getChildFile ("quorel-client").getFullPathName();
}

// The factory that install puts in place; the page message handler is moved into the new backend.
std::unique_ptr<WebViewBackend> makeLinuxWebView (juce::WebBrowserComponent& view, const juce::WebBrowserComponent::Options& options,
                                                  const juce::StringArray& userScripts, WebViewBackend::PageMessageHandler toFramework)
{
    return std::make_unique<LinuxWebView> (view, options, userScripts, std::move (toFramework));
}
} // namespace

void LinuxWebView::install()
{
#if JUCE_LINUX || JUCE_BSD
    // Off X11 the factory is left alone, so install does nothing there.
    WebViewBackend::factory = makeLinuxWebView;
#endif
}

// The user scripts are joined with newlines only when native integrations are on; otherwise
// userScript stays empty, and childStarted then sends "0" so the child adds no script.
LinuxWebView::LinuxWebView (juce::WebBrowserComponent& viewToUse, const juce::WebBrowserComponent::Options& options,
                            const juce::StringArray& userScripts, PageMessageHandler handler)
    : view (viewToUse), toFramework (std::move (handler)),
      userScript (options.getNativeIntegrationsEnabled() ? userScripts.joinIntoString ("\n").toStdString() : std::string())
{
    // takePageMessage drops any call of a native function whose name is not in this set.
    for (const auto& function : options.getNativeFunctions())
        nativeFunctions.insert (function.first.toString());

    attach (view, this);

    // The callbacks capture this, which is why the destructor stops the child before the members
    // are destroyed.
    child.onStarted = [this] { childStarted(); };
    child.onEnded = [this] (const juce::String& why) { childEnded (why); };
    child.onMessage = [this] (const WebViewMessage& message) { received (message); };
    child.onPageMessageDropped = [this] (const juce::String& reason) {
        // Each distinct reason is reported once: insert's second is false for a reason already
        // seen, the same rule that received and takePageMessage follow.
        if (reportedDrops.insert (reason).second)
            if (auto* l = listener())
                l->pageMessageDropped (reason);
    };

    // WebKit's start is the longest step to the first page: the child starts with the view.
    child.startIfAllowed();
}

// The view is detached first and the child stopped next, so no message from the child reaches a
// half-destroyed backend; the embedded window goes last.
LinuxWebView::~LinuxWebView()
{
    detach (view);
    child.stop();
    embedded = nullptr;
}

WebViewExtras::Listener* LinuxWebView::listener() const
{
    // Null when the view does not also implement the listener, so every caller checks before use.
    return dynamic_cast<WebViewExtras::Listener*> (&view);
}

//==============================================================================
void LinuxWebView::childStarted()
{
    // Stays 0 when there is no primary display.
    double scale = 0.0;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = display->scale * juce::Desktop::getInstance().getGlobalScaleFactor();

    // Sent before anything else, with these fields in order: whether there is a user script, the
    // script, the scale with four decimals, the data folder, and the cache folder. The size and
    // the kept settings follow it.
    child.send ({ WebViewKind::init, { userScript.empty() ? "0" : "1", userScript, juce::String (scale, 4).toStdString(), dataFolder ("XDG_DATA_HOME", ".local/share").toStdString(), dataFolder ("XDG_CACHE_HOME", ".cache").toStdString() } });
    child.send ({ WebViewKind::viewSize, { std::to_string (view.getWidth()), std::to_string (view.getHeight()) } });
    setKeysTakenBeforeThePage (keysBeforeThePage);
    setWhenAPageAsks (whenAPageAsks);

    // Show mode is sent only when it is on, since a new child starts with it off.
    if (showMode)
        setShowMode (true);

    if (tabLeaves)
        setTabLeavesThePage (true);

    // The kept zoom is sent again without showing the change, and only when it is not the default
    // of 1.0.
    if (zoom != 1.0)
        setPageZoom (zoom, false);

    sendShown();
}

void LinuxWebView::childEnded (const juce::String& why)
{
    Log::warning (why);
    // The embedded window belonged to the ended child, and no load of its will report any more;
    // load numbers keep counting, so a new load never reuses an old number.
    embedded = nullptr;
    awaitedLoad.reset();
    pageLoad.reset();
    failEvaluations ("The web view's process ended");

    // A new child is ready for the next load (within the limit of starts).
    child.startIfAllowed();

    if (auto* l = listener())
        l->pageProcessEnded();
}

void LinuxWebView::failEvaluations (const juce::String& why)
{
    // The map is emptied before any callback runs, so a callback that evaluates again adds its
    // entry to the fresh map rather than the one being walked.
    auto unanswered = std::exchange (evaluations, {});

    for (auto& [number, callback] : unanswered)
        if (callback != nullptr)
            callback (juce::WebBrowserComponent::EvaluationResult { juce::WebBrowserComponent::EvaluationResult::Error { juce::WebBrowserComponent::EvaluationResult::Error::Type::unknown, why } });
}

//==============================================================================
void LinuxWebView::goToURL (const juce::String& url)
{
    child.startIfAllowed();

    // The child may still be down after a start that was refused; the error is posted to the
    // message loop so that the view hears of it after goToURL has returned.
    if (! child.isRunning())
    {
        // Reported like any load that could not reach its page, never dropped in silence.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::WebBrowserComponent> (&view)] {
            if (safe != nullptr)
                safe->pageLoadHadNetworkError ("The web view is not running");
        });
        return;
    }

    // Clearing pageLoad means that, from here on, only reports carrying this number reach the
    // view.
    const auto number = nextLoad++;
    awaitedLoad = number;
    pageLoad.reset();
    child.send ({ WebViewKind::load, { std::to_string (number), url.toStdString() } });
}

void LinuxWebView::stop()
{
    // Late reports of the stopped load no longer match isAwaited; the page's own load, if any, is
    // left as it was.
    awaitedLoad.reset();
    child.send ({ WebViewKind::stop, {} });
}

void LinuxWebView::refresh()
{
    // Unlike goToURL, this starts no child and reports nothing when none is running.
    if (! child.isRunning())
        return;

    const auto number = nextLoad++;
    awaitedLoad = number;
    pageLoad.reset();
    child.send ({ WebViewKind::reload, { std::to_string (number) } });
}

void LinuxWebView::evaluateJavascript (const juce::String& script, juce::WebBrowserComponent::EvaluationCallback callback)
{
    // The error is posted rather than called at once, so the callback never runs inside
    // evaluateJavascript.
    if (! child.isRunning())
    {
        if (callback != nullptr)
            juce::MessageManager::callAsync ([callback] {
                callback (juce::WebBrowserComponent::EvaluationResult { juce::WebBrowserComponent::EvaluationResult::Error { juce::WebBrowserComponent::EvaluationResult::Error::Type::unknown, "The web view is not running" } });
            });
        return;
    }

    // The callback waits here until answer takes it or failEvaluations fails it.
    const auto number = nextEvaluation++;
    evaluations[number] = std::move (callback);
    child.send ({ WebViewKind::evaluate, { std::to_string (number), script.toStdString() } });
}

void LinuxWebView::setSize (int width, int height)
{
    // The embedded window takes the view's bounds, while the child lays the page out at the given
    // width and height.
    place();
    child.send ({ WebViewKind::viewSize, { std::to_string (width), std::to_string (height) } });
}

void LinuxWebView::visibilityOrParentChanged()
{
    place();
    sendShown();
}

void LinuxWebView::place()
{
    // Does nothing until the child has reported its window; a hidden view leaves the window at 1 x
    // 1 just outside its top-left corner.
    if (embedded != nullptr)
        embedded->setBounds (view.isVisible() ? view.getLocalBounds() : juce::Rectangle<int> (-10, -10, 1, 1));
}

void LinuxWebView::sendShown()
{
    child.send ({ WebViewKind::shown, { view.isVisible() ? "1" : "0" } });
}

//==============================================================================
void LinuxWebView::setPageZoom (double factor, bool showTheChange)
{
    // Kept so that a restarted child gets the same zoom.
    zoom = factor;
    child.send ({ WebViewKind::zoom, { juce::String (factor, 4).toStdString(), showTheChange ? "1" : "0" } });
}

void LinuxWebView::setKeysTakenBeforeThePage (const juce::Array<juce::KeyPress>& keys)
{
    keysBeforeThePage = keys;
    WebViewMessage message { WebViewKind::keysBeforeThePage, {} };

    // Each key adds two fields, its symbol and then its modifier bits; an empty array still sends
    // the message, with no fields.
    for (const auto& key : keys)
    {
        const auto [symbol, modifiers] = keyOf (key);
        message.fields.push_back (std::to_string (symbol));
        message.fields.push_back (std::to_string (modifiers));
    }

    child.send (message);
}

void LinuxWebView::setWhenAPageAsks (WhenAPageAsks answer)
{
    whenAPageAsks = answer;
    // Any answer other than stay or askTheUser is sent as "leave".
    child.send ({ WebViewKind::whenAPageAsks, { answer == WhenAPageAsks::stay ? "stay" : answer == WhenAPageAsks::askTheUser ? "ask"
                                                                                                                             : "leave" } });
}

void LinuxWebView::setTabLeavesThePage (bool leaves)
{
    if (std::exchange (tabLeaves, leaves) != leaves)
        child.send ({ WebViewKind::tabLeavesThePage, { leaves ? "1" : "0" } });
}

void LinuxWebView::setShowMode (bool isOn)
{
    showMode = isOn;
    child.send ({ WebViewKind::showMode, { isOn ? "1" : "0" } });
}

void LinuxWebView::watchForActivity()
{
    child.send ({ WebViewKind::watchActivity, {} });
}

bool LinuxWebView::askThePageToClose()
{
    // Returns false without sending anything when there is no running child or it has not yet
    // reported a window.
    if (! child.isRunning() || embedded == nullptr)
        return false;

    child.send ({ WebViewKind::askToClose, {} });
    return true;
}

//==============================================================================
bool LinuxWebView::isAwaited (Number number) const
{
    // While a client load is awaited, only its number counts; for example, with awaitedLoad 3 and
    // pageLoad -2, a report numbered -2 is ignored.
    if (awaitedLoad.has_value())
        return number == *awaitedLoad;

    return pageLoad.has_value() && number == *pageLoad;
}

void LinuxWebView::received (const WebViewMessage& message)
{
    const auto& kind = message.kind;
    auto* l = listener();
    // Converts a field from UTF-8; a field that is not there yields whatever message.field gives
    // back for it.
    const auto text = [&] (size_t index) { return juce::String::fromUTF8 (message.field (index).c_str()); };

    if (kind == WebViewKind::window)
    {
        // Only a positive window id is embedded; a later report replaces the earlier component.
        if (const auto id = message.number (0); id.has_value() && *id > 0)
        {
            embedded = std::make_unique<juce::XEmbedComponent> ((unsigned long) *id);
            view.addAndMakeVisible (*embedded);
            place();
        }
    }
    else if (kind == WebViewKind::loadStarted || kind == WebViewKind::loadCommitted || kind == WebViewKind::loadFinished || kind == WebViewKind::loadFailed || kind == WebViewKind::pageKeptItself)
    {
        load (message);
    }
    else if (kind == WebViewKind::pageMessage)
    {
        takePageMessage (message.field (0));
    }
    else if (kind == WebViewKind::pageMessageDropped)
    {
        if (reportedDrops.insert (text (0)).second && l != nullptr)
            l->pageMessageDropped (text (0));
    }
    else if (kind == WebViewKind::evaluated)
    {
        answer (message);
    }
    else if (kind == WebViewKind::pageProcessEnded)
    {
        Log::warning ("the page's web process " + text (0));
        awaitedLoad.reset();
        pageLoad.reset();

        if (l != nullptr)
            l->pageProcessEnded();
    }
    else if (kind == WebViewKind::key)
    {
        // Missing numbers become 0 in the symbol, the modifiers and the character.
        if (l != nullptr)
            l->pageKeyPressed (keyPressOf ((unsigned) message.number (0).value_or (0), (unsigned) message.number (1).value_or (0),
                                           (juce::juce_wchar) message.number (2).value_or (0)));
    }
    else if (kind == WebViewKind::zoomGesture)
    {
        if (l != nullptr)
            l->pageZoomGesture ((int) juce::jlimit ((std::int64_t) -10, (std::int64_t) 10, message.number (0).value_or (0)));
    }
    else if (kind == WebViewKind::fullScreen)
    {
        if (l != nullptr)
            l->pageFullScreenChanged (message.field (0) == "1");
    }
    else if (kind == WebViewKind::downloadFinished)
    {
        if (l != nullptr)
            l->downloadFinished (juce::File (text (0)), text (1));
    }
    else if (kind == WebViewKind::handedOver)
    {
        if (l != nullptr)
            l->pageHandedOver (text (0), text (1), message.field (2) == "1", text (3));
    }
    else if (kind == WebViewKind::pageActivity)
    {
        if (l != nullptr)
            l->pageActivity (message.field (0) == "reached");
    }
    else if (kind == WebViewKind::loadProgress)
    {
        // Progress of a load the view does not wait for is dropped; the value is clamped to 0 to
        // 100.
        if (const auto number = message.number (0); number.has_value() && isAwaited (*number) && l != nullptr)
            l->loadProgressed ((int) juce::jlimit ((std::int64_t) 0, (std::int64_t) 100, message.number (1).value_or (0)));
    }
    else if (kind == WebViewKind::loginAsked)
    {
        if (l != nullptr)
            l->loginAsked (text (1));
    }
    else if (kind == WebViewKind::loginEnded)
    {
        if (l != nullptr)
            l->loginEnded (message.field (1) == "1");
    }
    else if (kind == WebViewKind::pageAsksBeforeClosing)
    {
        if (l != nullptr)
            l->pageAsksBeforeClosing();
    }
    else if (kind == WebViewKind::pageAgreedToClose)
    {
        if (l != nullptr)
            l->pageAgreedToClose();
    }
    else if (kind == WebViewKind::log)
    {
        Log::write (message.field (0) == "warning" ? Log::Level::warning : Log::Level::info, "web view: " + text (1));
    }
}

void LinuxWebView::load (const WebViewMessage& message)
{
    // A report without a number is ignored.
    const auto number = message.number (0);

    if (! number.has_value())
        return;

    const auto& kind = message.kind;

    // The page's own load begins while the client waits for none of its own.
    if (kind == WebViewKind::loadStarted)
    {
        // Only a start with a negative number, which is the form the page's own loads take,
        // becomes pageLoad; for example, with no awaited load, a start numbered -4 makes pageLoad
        // -4.
        if (! awaitedLoad.has_value() && *number < 0)
            pageLoad = *number;

        return;
    }

    if (! isAwaited (*number))
        return;

    if (kind == WebViewKind::loadCommitted)
    {
        if (auto* l = listener())
            l->loadCommitted();

        return;
    }

    // A finished, failed or kept load is over, so whichever of the two it matched is cleared.
    if (awaitedLoad == number)
        awaitedLoad.reset();
    else
        pageLoad.reset();

    if (kind == WebViewKind::loadFinished)
    {
        // The status comes from field 2, and is 0 when that field is missing; lastPageStatus
        // returns it.
        lastStatus = (int) message.number (2).value_or (0);
        view.pageFinishedLoading (juce::String::fromUTF8 (message.field (1).c_str()));
    }
    else if (kind == WebViewKind::loadFailed)
    {
        // The page's own link to a document to save, or to another server's page: the page stays
        // as it was, and the download or the hand-over is told by itself.
        if (message.field (1) != "error" && *number < 0)
        {
            if (message.field (1) == "download")
                if (auto* l = listener())
                    l->pageSavedAsDownload();

            return;
        }

        view.pageLoadHadNetworkError (juce::String::fromUTF8 (message.field (2).c_str()));
    }
    else if (kind == WebViewKind::pageKeptItself)
    {
        if (auto* l = listener())
            l->pageKeptItself();
    }
}

void LinuxWebView::takePageMessage (const std::string& json)
{
    // Its size and depth were checked before it came here: the parser's recursion is bounded.
    const auto message = juce::JSON::fromString (juce::String::fromUTF8 (json.c_str(), (int) json.size()));
    // The same once-per-reason rule as the child's own drop reports.
    const auto drop = [this] (const juce::String& reason) {
        if (reportedDrops.insert (reason).second)
            if (auto* l = listener())
                l->pageMessageDropped (reason);
    };

    // The page is not ours: whatever does not have the framework's form is dropped, never trusted.
    if (! message.isObject() || ! message["eventId"].isString() || ! message.hasProperty ("payload"))
        return drop ("a message that is not one of the native integration");

    // Only calls of native functions get the further checks; any other message is passed on once
    // it has the form checked above.
    if (message["eventId"].toString() == "__juce__invoke")
    {
        const auto call = message["payload"];

        // The result id may arrive as an int, an int64 or a double.
        if (! call.isObject() || ! call["name"].isString() || ! (call["resultId"].isInt() || call["resultId"].isInt64() || call["resultId"].isDouble()))
            return drop ("a call of a native function that is not one");

        if (nativeFunctions.count (call["name"].toString()) == 0)
            return drop ("a call of a native function that does not exist");

        if (! call["params"].isArray())
            return drop ("a call of a native function whose parameters are not a list");
    }

    if (toFramework != nullptr)
        toFramework (message);
}

void LinuxWebView::answer (const WebViewMessage& message)
{
    const auto number = message.number (0);

    if (! number.has_value())
        return;

    // Numbers that are unknown or already answered are ignored.
    const auto found = evaluations.find (*number);

    if (found == evaluations.end())
        return;

    // The entry is removed before the callback runs, so a callback that evaluates again cannot
    // disturb it.
    auto callback = std::move (found->second);
    evaluations.erase (found);

    if (callback == nullptr)
        return;

    using Result = juce::WebBrowserComponent::EvaluationResult;
    const auto& payload = message.field (2);

    // Field 1 holds the status, and any status other than "ok" becomes a script exception whose
    // text is the payload.
    if (message.field (1) != "ok")
        return callback (Result { Result::Error { Result::Error::Type::javascriptException, juce::String::fromUTF8 (payload.c_str()) } });

    // A page decides what its scripts give back: a value nested deeper than the parser may go is
    // no answer.
    if (payload.size() > PageMessageRule::maxBytes || PageMessageRule::isNestedDeeperThan (payload, PageMessageRule::maxDepth))
        return callback (Result { Result::Error { Result::Error::Type::unsupportedReturnType, "The value is too large" } });

    // An empty payload gives undefined rather than a parsed value.
    callback (Result { payload.empty() ? juce::var::undefined() : juce::JSON::fromString (juce::String::fromUTF8 (payload.c_str(), (int) payload.size())) });
}

//==============================================================================
std::pair<unsigned, unsigned> LinuxWebView::keyOf (const juce::KeyPress& key)
{
    // The framework makes a key's code of X's key symbol this way, on Linux.
    const auto extended = juce::KeyPress::F1Key & ~0xff;
    const auto code = key.getKeyCode();
    // For example, 'A' (0x41) becomes 0x61, 'a', and tab (9), which is below 0x20, becomes 0xff09,
    // which is X's Tab; Ctrl+Shift gives modifier bits 4 | 1 = 5.
    const auto symbol = (code & extended) != 0 || code < 0x20 ? 0xff00u | (unsigned) (code & 0xff)
                                                              : (unsigned) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
    const auto mods = key.getModifiers();
    return { symbol, (mods.isShiftDown() ? shiftBit : 0) | (mods.isCtrlDown() ? controlBit : 0) | (mods.isAltDown() ? altBit : 0) };
}

juce::KeyPress LinuxWebView::keyPressOf (unsigned symbol, unsigned modifiers, juce::juce_wchar character)
{
    const auto extended = juce::KeyPress::F1Key & ~0xff;
    // The reverse of keyOf's bits: bit 1 is shift, bit 4 control and bit 8 alt.
    const juce::ModifierKeys mods (((modifiers & shiftBit) != 0 ? juce::ModifierKeys::shiftModifier : 0)
                                   | ((modifiers & controlBit) != 0 ? juce::ModifierKeys::ctrlModifier : 0)
                                   | ((modifiers & altBit) != 0 ? juce::ModifierKeys::altModifier : 0));
    auto code = (int) symbol;

#if JUCE_LINUX || JUCE_BSD
    // Shift+Tab arrives as the left tab symbol and keypad keys as their own symbols, so they are
    // mapped to the keys the framework knows. Of the other 0xff symbols, tab, return, escape and
    // backspace keep only their low byte (escape 0xff1b becomes 0x1b), and the rest get the
    // extended bits.
    if (symbol == XK_ISO_Left_Tab)
        code = juce::KeyPress::tabKey;
    else if (symbol == XK_KP_Add)
        code = '+';
    else if (symbol == XK_KP_Subtract)
        code = '-';
    else if (symbol == XK_KP_Enter)
        code = juce::KeyPress::returnKey;
    else if ((symbol & 0xff00) == 0xff00)
        code = (symbol == XK_Tab || symbol == XK_Return || symbol == XK_Escape || symbol == XK_BackSpace) ? (int) (symbol & 0xff)
                                                                                                          : (int) (symbol & 0xff) | extended;
#else
    // Off X11 the symbol is used as the key code unchanged.
    juce::ignoreUnused (extended);
#endif

    return juce::KeyPress (code, mods, character);
}
