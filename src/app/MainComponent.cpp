#include "MainComponent.h"

#include "../shared/Log.h"
#include "../shared/PropertyIDs.h"
#include "../shared/WarningBox.h"
#include "AutosaveFile.h"

#include <cerrno>
#include <cstring>

namespace
{
const juce::Colour backgroundColour { 0xff1e1e1e };
const juce::String backToSelectorFunction { "backToSelectorFunction" };
const juce::String errorMarkerProbe { "!!document.getElementById('quorel-error')" };
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

juce::String hostOf (const juce::String& url)
{
    return juce::URL (url).getDomain();
}

int portOf (const juce::String& url)
{
    const auto port = juce::URL (url).getPort();
    return port > 0 ? port : 80;
}

// The same page at another host.
juce::String withHost (const juce::String& url, const juce::String& host)
{
    return url.replaceFirstOccurrenceOf ("//" + hostOf (url), "//" + host);
}
} // namespace

MainComponent::MainComponent (StartOptions options)
    : juce::Thread ("sessionThread"),
      browser (createBrowserOptions()),
      discoverySocket (std::make_unique<juce::DatagramSocket> (true)),
      sessionControl (this),
      startOptions (std::move (options))
{
    masterNode = juce::ValueTree (AutosaveFile::treeType);

    iosLookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colours::silver);
    juce::LookAndFeel::setDefaultLookAndFeel (&iosLookAndFeel);
    iosLookAndFeel.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground, juce::Colour (0xff0f0f0f));

    AutosaveFile::folder().createDirectory();
    autosaveFile = AutosaveFile::location();

    // A file that yields no tree leaves the fresh tree in place, so the size and the URL are
    // remembered again from this run on.
    juce::String whyNotRead;

    if (auto stored = AutosaveFile::read (autosaveFile, &whyNotRead); stored.isValid())
        masterNode = stored;

    logStateFile (whyNotRead);

    const int width = masterNode.getProperty (PropertyIDs::windowWidth, 1000);
    const int height = masterNode.getProperty (PropertyIDs::windowHeight, 700);

    sessionControl.autoConnectButton.setToggleState (masterNode.hasProperty (PropertyIDs::autoConnectionUrl), juce::dontSendNotification);

    addChildComponent (browser);
    addChildComponent (sessionControl);

    browser.onPageFinished = [this] (const juce::String& url) { checkLoadedPage (url); };
    browser.onNetworkError = [this] (const juce::String& errorInfo) { handleNetworkError (errorInfo); };
    browser.onProcessEnded = [this] { handleWebProcessEnded(); };

    addChildComponent (lostStrip);
    lostStrip.sessionsButton.onClick = [this] { backToSelector(); };
    serverProbe.onOutcome = [this] (bool answers) { serverProbed (answers); };

    // Turning "Auto" off gives up waiting for the stored page's server.
    sessionControl.autoConnectButton.onClick = [this] {
        if (! sessionControl.autoConnectButton.getToggleState())
            stopWaiting();
    };

    discoveryHandOff.onSessionsHeard = [this] (std::vector<QuorelSession> heard) {
        sessionsHeard (heard);
        sessionControl.updateSessions (std::move (heard));
    };
    discoveryHandOff.onListeningChanged = [this] (bool listening) {
        if (listening)
            Log::info ("listening for Quorel Director sessions on UDP port " + juce::String (discoveryPort) + " again");

        sessionControl.setListening (listening);
    };

    DiscoveryListener::prepareSocket (*discoverySocket);
    errno = 0;
    discoverySocket->bindToPort (discoveryPort);
    const auto whyNotBound = errno;
    const auto listening = DiscoveryListener::isListening (discoverySocket.get());
    sessionControl.setListening (listening);

    if (listening)
        Log::info ("listening for Quorel Director sessions on UDP port " + juce::String (discoveryPort));
    else
        Log::warning ("cannot listen for Quorel Director sessions on UDP port " + juce::String (discoveryPort) + ": "
                      + (whyNotBound != 0 ? juce::String (std::strerror (whyNotBound)) : juce::String ("no socket"))
                      + "; trying again every second");

    startThread();

    const auto storedUrl = masterNode.getProperty (PropertyIDs::autoConnectionUrl).toString();

    if (startOptions.connectAddress.has_value())
    {
        // The server asked for on the command line goes through the checks of "Manual IP", in
        // place of the stored session.
        sessionControl.setVisible (true);
        juce::MessageManager::callAsync ([safeThis = SafePointer<MainComponent> (this), address = *startOptions.connectAddress] {
            if (safeThis != nullptr)
                safeThis->sessionControl.connectToTypedAddress (address);
        });
    }
    else if (storedUrl.isNotEmpty())
    {
        autoConnecting = true;
        sessionControl.setVisible (true);
        juce::MessageManager::callAsync ([safeThis = SafePointer<MainComponent> (this), storedUrl] {
            if (safeThis != nullptr)
                safeThis->startLoad ({ storedUrl, LoadKind::automatic, {}, {} });
        });
    }
    else
    {
        sessionControl.setVisible (true);
    }

    setSize (width, height);
}

MainComponent::~MainComponent()
{
    masterNode.setProperty (PropertyIDs::windowWidth, getWidth(), nullptr);
    masterNode.setProperty (PropertyIDs::windowHeight, getHeight(), nullptr);
    saveMasterNode();

    // The stop request wakes the listener at once.
    stopThread (2000);

    // The look-and-feel is destroyed with the members; nothing may use it as the default then.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainComponent::resized()
{
    sessionControl.setBounds (0, 0, getWidth(), getHeight());
    browser.setBounds (0, 0, getWidth(), getHeight());

    // The strip takes the top of the window and the page moves down under it.
    if (lostStrip.isVisible())
    {
        lostStrip.setBounds (0, 0, getWidth(), ConnectionLostStrip::height);
        browser.setBounds (0, ConnectionLostStrip::height, getWidth(), getHeight() - ConnectionLostStrip::height);
    }
}

void MainComponent::run()
{
    DiscoveryListener listener (*this, discoverySocket, discoveryPort, receiveBuffer, startOptions.pacing);
    discoveryHandOff.connect (listener);
    listener.run();
}

//==============================================================================
void MainComponent::saveMasterNode()
{
    if (AutosaveFile::write (masterNode, autosaveFile))
        Log::info ("state file written: " + autosaveFile.getFullPathName());
    else
        Log::warning ("state file not written: " + autosaveFile.getFullPathName());
}

void MainComponent::logStateFile (const juce::String& whyNotRead)
{
    if (whyNotRead.isEmpty())
        Log::info ("state file read: " + autosaveFile.getFullPathName());
    else if (! autosaveFile.exists() && ! autosaveFile.isSymbolicLink())
        Log::info ("no state file yet: " + autosaveFile.getFullPathName() + " (written at quit)");
    else
        Log::warning ("state file ignored, as " + whyNotRead + ": " + autosaveFile.getFullPathName() + " (replaced at quit)");
}

void MainComponent::connectToSession (const juce::String& address)
{
    // A session picked from the list is named on the panel and followed to a new address.
    const auto& selected = sessionControl.selectedSession;
    const auto fromList = selected.id.isNotEmpty() && selected.ipAddress == address;

    stopWaiting();
    startLoad ({ "http://" + address + ":" + juce::String (sessionPagePort), LoadKind::user,
                 fromList ? selected.id : juce::String(), fromList ? selected.name : juce::String() });
}

void MainComponent::startLoad (Load load)
{
    // The panel says what the client connects to, unless the page is being reloaded in place.
    if (load.kind != LoadKind::reconnection)
    {
        const auto host = hostOf (load.url);
        const auto what = load.sessionName.isNotEmpty() ? load.sessionName + " (" + host + ")" : host;
        sessionControl.connectionStatus.show ("Connecting to " + what + ellipsis, [this] { cancelLoad(); });
    }

    static const juce::StringArray startedBy { "asked for by the user", "the stored session, at start", "the stored session, whose server now answers",
                                               "the shown page, again" };
    Log::info ("loading " + load.url + " (" + startedBy[(int) load.kind] + ")");

    const auto url = load.url;
    pendingLoad = std::move (load);
    ++loadNumber;
    loadTimeout.startTimer (loadTimeoutMs);
    browser.goToURL (url);
}

std::optional<MainComponent::Load> MainComponent::finishLoad()
{
    loadTimeout.stopTimer();

    if (pendingLoad.has_value() && pendingLoad->kind != LoadKind::reconnection)
        sessionControl.connectionStatus.hide();

    return std::exchange (pendingLoad, std::nullopt);
}

void MainComponent::cancelLoad()
{
    // A stopped load reports nothing, and the panel stays as it was. The automatic reconnection
    // that the user stopped is over: a later failure of the user's own is no longer quiet.
    if (const auto load = finishLoad(); load.has_value() && (load->kind == LoadKind::automatic || load->kind == LoadKind::automaticAgain))
    {
        autoConnecting = false;
        stopWaiting();
    }

    browser.stop();
}

//==============================================================================
juce::WebBrowserComponent::Options MainComponent::createBrowserOptions()
{
    using Options = juce::WebBrowserComponent::Options;
    Options options;

#if JUCE_WINDOWS
    options = options.withBackend (Options::Backend::webview2)
                  .withWinWebView2Options (Options::WinWebView2().withUserDataFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)));
#endif

    return options.withNativeIntegrationEnabled()
        .withInitialisationData ("app", "true")
        .withNativeFunction (backToSelectorFunction,
                             [this] (const juce::Array<juce::var>&, juce::WebBrowserComponent::NativeFunctionCompletion completion) {
                                 // The call is never completed: the page gets no result for it.
                                 const auto neverCompleted = std::move (completion);
                                 backToSelector();
                             });
}

void MainComponent::checkLoadedPage (const juce::String& url)
{
    // Blank pages and other schemes are not session pages.
    if (! url.startsWith ("http"))
        return;

    // A server's error page (404, 500, ...) is no session page either, whatever it holds.
    const auto status = browser.getLastPageStatusCode();

    browser.evaluateJavascript (errorMarkerProbe,
                                [this, url, status, number = loadNumber] (juce::WebBrowserComponent::EvaluationResult result) {
                                    // The check of a page that another load has replaced since is of no use.
                                    if (number == loadNumber)
                                        pageChecked (url, status, result);
                                });
}

void MainComponent::pageChecked (const juce::String& url, int status, const juce::WebBrowserComponent::EvaluationResult& result)
{
    const auto load = finishLoad();

    // A page that nobody waits for any more (its load was cancelled or timed out as it finished)
    // is not shown.
    if (! load.has_value() && ! shownPage.has_value())
        return;

    if (result.getError() != nullptr)
    {
        Log::warning ("page refused, as it could not be checked: " + url + " (" + result.getError()->message + ")");
        showSelector();
        return;
    }

    const auto* value = result.getResult();

    if (status >= 400 || (value != nullptr && value->isBool() && (bool) *value))
    {
        Log::warning ("page refused, as " + (status >= 400 ? "the server answered with HTTP status " + juce::String (status) : juce::String ("it has no client for Quorel Client")) + ": " + url);
        showSelector();
        ShowWarningBox ("Connection failed", "Quorel Client was not found. Please reinstall Quorel Director.");
        return;
    }

    if (sessionControl.autoConnectButton.getToggleState())
    {
        masterNode.setProperty (PropertyIDs::autoConnectionUrl, url, nullptr);
        saveMasterNode();
    }
    else if (! autoConnecting && masterNode.hasProperty (PropertyIDs::autoConnectionUrl))
    {
        masterNode.removeProperty (PropertyIDs::autoConnectionUrl, nullptr);
        saveMasterNode();
    }

    Log::info ("page accepted: " + url);
    autoConnecting = false;
    stopWaiting();

    // A page loaded inside the shown interface belongs to the same session.
    ShownPage page { url, {}, {} };

    if (load.has_value())
        page = { url, load->sessionId, load->sessionName };

    if (shownPage.has_value() && (! load.has_value() || load->kind == LoadKind::reconnection))
        page = { url, shownPage->sessionId, shownPage->sessionName };

    shownPage = page;

    for (const auto& entry : sessionControl.sessions)
        adoptSession (entry.second);

    showLostStrip (false);
    serverProbe.watch (hostOf (url), portOf (url));

    browser.setVisible (true);
    sessionControl.setVisible (false);
}

void MainComponent::handleNetworkError (const juce::String& why)
{
    const auto load = finishLoad();

    // The failure of a load that was cancelled or timed out has been dealt with.
    if (! load.has_value() && ! shownPage.has_value())
        return;

    Log::warning ("load failed: " + (load.has_value() ? load->url : shownPage->url) + " (" + why + ")");

    if (load.has_value())
        browser.stop();

    // A page that is being reconnected stays shown under its strip, and its server is watched
    // until it answers again.
    if (load.has_value() && load->kind == LoadKind::reconnection)
    {
        if (! serverLost)
            showLostStrip (true);

        return;
    }

    if (autoConnecting)
    {
        autoConnecting = false;
        sessionControl.setVisible (true);

        // The stored page's server may not be up yet: the client waits for it.
        if (load.has_value() && (load->kind == LoadKind::automatic || load->kind == LoadKind::automaticAgain))
            startWaiting (load->url);

        return;
    }

    ShowWarningBox ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again.");
}

void MainComponent::handleWebProcessEnded()
{
    // A load under way has failed with its process.
    if (! shownPage.has_value() || (pendingLoad.has_value() && pendingLoad->kind != LoadKind::reconnection))
    {
        if (pendingLoad.has_value())
            handleNetworkError ("the web view's process ended");

        return;
    }

    Log::warning ("the process that showed " + shownPage->url + " ended");

    // The shown page is gone with its process: it is loaded again once, unless its process
    // ended shortly before as well.
    const auto now = juce::Time::getMillisecondCounter();
    const auto endedRecently = lastShownPageLoss.has_value() && now - *lastShownPageLoss < shownPageLossWindowMs;
    lastShownPageLoss = now;

    if (endedRecently)
    {
        finishLoad();
        showSelector();
        ShowWarningBox ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again.");
        return;
    }

    startLoad ({ shownPage->url, LoadKind::reconnection, shownPage->sessionId, shownPage->sessionName });
}

void MainComponent::backToSelector()
{
    finishLoad();
    browser.stop();
    browser.setVisible (false);
    sessionControl.setVisible (true);
    forgetShownPage();
}

void MainComponent::showSelector()
{
    sessionControl.setVisible (true);
    browser.setVisible (false);
    forgetShownPage();
}

void MainComponent::forgetShownPage()
{
    // Nothing is shown any more whose server would be worth watching.
    shownPage.reset();
    showLostStrip (false);

    if (! waitingForUrl.has_value())
        serverProbe.stopWatching();
}

//==============================================================================
void MainComponent::startWaiting (const juce::String& url)
{
    if (! sessionControl.autoConnectButton.getToggleState())
        return;

    waitingForUrl = url;
    lastWaitedLoad = juce::Time::getMillisecondCounter();
    Log::info ("waiting for " + hostOf (url) + " to answer, to open " + url);
    sessionControl.connectionStatus.show ("Waiting for " + hostOf (url) + ellipsis, [this] { stopWaiting(); });
    serverProbe.watch (hostOf (url), portOf (url));
}

void MainComponent::stopWaiting()
{
    if (! std::exchange (waitingForUrl, std::nullopt).has_value())
        return;

    // A try of the stored page that is still under way is no automatic reconnection any more:
    // what replaces it is the user's.
    if (pendingLoad.has_value() && pendingLoad->kind == LoadKind::automaticAgain)
        autoConnecting = false;

    if (! pendingLoad.has_value())
        sessionControl.connectionStatus.hide();

    if (! shownPage.has_value())
        serverProbe.stopWatching();
}

void MainComponent::serverProbed (bool answers)
{
    if (waitingForUrl.has_value())
    {
        // The stored page's server is up: it is opened as the automatic reconnection would, at
        // most once a probe's interval.
        const auto now = juce::Time::getMillisecondCounter();

        if (answers && ! pendingLoad.has_value() && now - lastWaitedLoad >= (juce::uint32) ServerProbe::intervalMs)
        {
            lastWaitedLoad = now;
            autoConnecting = true;
            startLoad ({ *waitingForUrl, LoadKind::automaticAgain, {}, {} });
        }

        return;
    }

    if (! shownPage.has_value())
        return;

    // The page's server is lost when it stops taking connections, or when its session (where it
    // has one) stops being announced: a server that hangs may still take them.
    const auto announced = shownPage->sessionId.isEmpty() || sessionControl.sessions.count (shownPage->sessionId) > 0;

    if (! answers || ! announced)
    {
        showLostStrip (true);
        return;
    }

    // The server answers again, perhaps at a new address: the page is loaded there.
    if (serverLost && ! pendingLoad.has_value())
        startLoad ({ withHost (shownPage->url, serverProbe.getWatchedHost()), LoadKind::reconnection, shownPage->sessionId, shownPage->sessionName });
}

void MainComponent::sessionsHeard (const std::vector<QuorelSession>& heard)
{
    for (const auto& session : heard)
    {
        adoptSession (session);

        // The stored page's server announces itself: it is up.
        if (waitingForUrl.has_value() && ! pendingLoad.has_value() && session.ipAddress == hostOf (*waitingForUrl))
        {
            serverProbed (true);
            continue;
        }

        // The lost page's session is announced from a new address: the server moved there.
        if (serverLost && shownPage.has_value() && shownPage->sessionId.isNotEmpty() && session.id == shownPage->sessionId
            && session.ipAddress != serverProbe.getWatchedHost())
            serverProbe.watch (session.ipAddress, portOf (shownPage->url));
    }
}

void MainComponent::adoptSession (const QuorelSession& session)
{
    // A page opened by address, or before its session was first heard, belongs to the session
    // announced from its server: that it stops being announced tells of a server that hangs.
    if (shownPage.has_value() && shownPage->sessionId.isEmpty() && session.id.isNotEmpty() && session.ipAddress == hostOf (shownPage->url))
    {
        shownPage->sessionId = session.id;
        shownPage->sessionName = session.name;
    }
}

void MainComponent::showLostStrip (bool shouldShow)
{
    if (std::exchange (serverLost, shouldShow) == shouldShow)
        return;

    if (shownPage.has_value())
        Log::write (shouldShow ? Log::Level::warning : Log::Level::info,
                    shouldShow ? "the server of " + shownPage->url + " stopped answering; reconnecting" : "reconnected: " + shownPage->url);

    if (shouldShow && shownPage.has_value())
        lostStrip.setServerName (shownPage->sessionName.isNotEmpty() ? shownPage->sessionName : hostOf (shownPage->url));

    lostStrip.setVisible (shouldShow);
    resized();
}
