#include "MainComponent.h"

#include "../platform/linux/FullScreenWindow.h"
#include "../session/ConnectionChecks.h"
#include "../shared/Log.h"
#include "../shared/WarningBox.h"
#include "../style/PanelColours.h"
#include "AutosaveFile.h"

#include <cerrno>
#include <cstring>

namespace
{
// The key that goes back to the list from any page, even one that takes every key or offers no
// way back of its own: Alt+Home, the browsers' "home", which pages leave alone since browsers take
// it (a key such as Ctrl+Shift+L is some application's own shortcut).
const juce::KeyPress wayBackKeys[] = { juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys::altModifier, 0) };

// The key of the strip's offer of a lost session's backup: taken from the page only while the
// strip offers it.
const juce::KeyPress switchToBackupKey ('b', juce::ModifierKeys::altModifier, 0);
} // namespace

MainComponent::MainComponent()
    : MainComponent (StartOptions {})
{
}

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
    iosLookAndFeel.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground, PanelColours::window);

    storedState.load();
    const auto storedSize = storedState.size();
    sessionControl.autoConnectButton.setToggleState (storedState.hasStoredPage(), juce::dontSendNotification);

    addChildComponent (browser);
    addChildComponent (sessionControl);
    wireConnection();
    wireShowMode();

    bindDiscoverySocket();
    startThread();

    const auto storedUrl = storedState.storedUrl();
    sessionControl.setVisible (true);

    if (startOptions.connectAddress.has_value())
    {
        // The server asked for on the command line goes through the checks of "Manual IP", in
        // place of the stored session.
        juce::MessageManager::callAsync ([safeThis = SafePointer<MainComponent> (this), address = *startOptions.connectAddress] {
            if (safeThis == nullptr)
                return;

            // In show mode nobody is there to click "IP not valid" away: the log says it.
            if (safeThis->showMode.isOn() && ! isValidIPv4Address (address))
                Log::warning ("--connect " + address + " is not a valid IPv4 address: nothing is opened");
            else
                safeThis->sessionControl.connectToTypedAddress (address);
        });
    }
    else if (startOptions.session.has_value())
    {
        keeper.waitForSession (*startOptions.session);
    }
    else if (storedUrl.isNotEmpty())
    {
        keeper.reopening (storedUrl);
        autoConnecting = true;
        juce::MessageManager::callAsync ([safeThis = SafePointer<MainComponent> (this), storedUrl] {
            if (safeThis != nullptr)
                safeThis->connection.reopenStoredPage (storedUrl);
        });
    }

    setSize (storedSize.x, storedSize.y);
}

MainComponent::~MainComponent()
{
    // A window full screen for the show keeps the size it had before.
    if (! showMode.isOn())
        storedState.setSize (sizeToStore());
    else if (sizeBeforeShow.has_value())
        storedState.setSize (*sizeBeforeShow);

    saveMasterNode();

    // The stop request wakes the listener at once.
    stopThread (2000);

    // The look-and-feel is destroyed with the members; nothing may use it as the default then.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (PanelColours::content);
}

void MainComponent::resized()
{
    sessionControl.setBounds (0, 0, getWidth(), getHeight());
    browser.setBounds (0, 0, getWidth(), getHeight());

    // The strip takes the top of the window and the download notice its bottom, and the page
    // makes room for them: nothing can be drawn over the page.
    auto pageArea = getLocalBounds();

    if (lostStrip.isVisible())
        lostStrip.setBounds (pageArea.removeFromTop (ConnectionLostStrip::height));

    if (downloadNotice.isVisible())
        downloadNotice.setBounds (pageArea.removeFromBottom (DownloadNotice::height));

    browser.setBounds (pageArea);
    waitingScreen.setBounds (getLocalBounds());
    updateTabStops();
}

void MainComponent::updateTabStops()
{
    // Tab leaves the page only for a control of the window that is there to be reached.
    auto others = false;

    for (auto* stop : juce::KeyboardFocusTraverser().getAllComponents (this))
        others = others || (stop->isShowing() && stop != &browser && ! browser.isParentOf (stop));

    browser.setTabLeavesThePage (others);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (showMode.keyPressed (key, sessionControl.isVisible() && ! waitingScreen.isVisible()))
        return true;

    if (key == juce::KeyPress (juce::KeyPress::F11Key))
    {
        if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
            setFullScreen (! FullScreenWindow::isOn (*window), false);

        return true;
    }

    if (key == switchToBackupKey && browser.isVisible() && connection.offersBackup() && ! showMode.isOn())
    {
        Log::info ("switch to the backup, as the user asked (" + key.getTextDescription() + ")");
        connection.switchToBackup();
        return true;
    }

    const auto isWayBack = std::find (std::begin (wayBackKeys), std::end (wayBackKeys), key) != std::end (wayBackKeys);

    if (isWayBack && browser.isVisible())
    {
        Log::info ("back to the list, as the user asked (" + key.getTextDescription() + ")");
        connection.backToPanel();
        return true;
    }

    // The list is a glance: the same key, or Escape, goes back to the page kept behind it.
    if ((isWayBack || key == juce::KeyPress (juce::KeyPress::escapeKey)) && sessionControl.isVisible() && connection.hasPageBehind())
    {
        connection.showPageBehind();
        return true;
    }

    return false;
}

void MainComponent::closeRequested()
{
    const auto quit = [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); };

    if (! browser.isVisible() || ! browser.askThePageToClose())
    {
        quit();
        return;
    }

    // A page that neither agrees nor asks within a moment (a hung page process) does not keep
    // the client open.
    const auto request = ++closeRequests;
    juce::Timer::callAfterDelay (2000, [safe = juce::Component::SafePointer<MainComponent> (this), request, quit] {
        if (safe != nullptr && safe->closeRequests == request && ! safe->pageAskedBeforeClosing)
        {
            Log::warning ("the page did not answer whether it may close: quitting");
            quit();
        }
    });
}

void MainComponent::setFullScreen (bool shouldBeFullScreen, bool forThePage)
{
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();

    if (window == nullptr)
        return;

    // The page's full screen ends where it began: a window that the user made full screen stays so,
    // and so does a window in show mode.
    if (forThePage && ! shouldBeFullScreen && (! std::exchange (fullScreenForThePage, false) || showMode.isOn()))
        return;

    if (forThePage && shouldBeFullScreen)
        fullScreenForThePage = ! FullScreenWindow::isOn (*window);
    else if (! forThePage)
        fullScreenForThePage = false;

    FullScreenWindow::set (*window, shouldBeFullScreen);
}

void MainComponent::run()
{
    DiscoveryListener listener (*this, discoverySocket, discoveryPort, receiveBuffer);
    discoveryHandOff.connect (listener);
    listener.run();
}

//==============================================================================
void MainComponent::saveMasterNode()
{
    storedState.save();
}

void MainComponent::connectToSession (const juce::String& address)
{
    keeper.connecting (address, sessionControl.selectedSession);
    connection.connectTo (address, sessionControl.selectedSession);
}

void MainComponent::screenRoomIs (juce::Point<int> room, juce::Point<int> windowSize)
{
    // The first time, the window has the size asked for, within its limits: nothing has fitted it
    // yet.
    if (! sizeAskedFor.has_value())
        sizeAskedFor = windowSize;

    const auto asked = *sizeAskedFor;

    if (asked.x > room.x || asked.y > room.y)
        sizeFitted = juce::Point<int> (juce::jmin (asked.x, room.x), juce::jmin (asked.y, room.y));
    else
        sizeFitted.reset();
}

juce::Point<int> MainComponent::sizeToStore() const
{
    const juce::Point<int> size { getWidth(), getHeight() };

    // At a fractional scale the window's size comes back from the display rounded to a physical
    // pixel, and a window manager that fitted the window itself may differ by its own rounding.
    const auto nearFitted = sizeFitted.has_value() && std::abs (size.x - sizeFitted->x) <= 2 && std::abs (size.y - sizeFitted->y) <= 2;
    return nearFitted && sizeAskedFor.has_value() ? *sizeAskedFor : size;
}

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
        .withNativeFunction ("backToSelectorFunction",
                             [this] (const juce::Array<juce::var>&, juce::WebBrowserComponent::NativeFunctionCompletion completion) {
                                 // The call is never completed: the page gets no result for it.
                                 const auto neverCompleted = std::move (completion);

                                 if (showMode.isOn())
                                     Log::info ("the page asked to go back to the list; in show mode only the operator's Alt+Home, "
                                                "held for 2 s, goes there");
                                 else
                                     connection.backToPanel();
                             });
}

void MainComponent::bindDiscoverySocket()
{
    DiscoveryListener::prepareSocket (*discoverySocket);
    errno = 0;
    discoverySocket->bindToPort (discoveryPort);
    const auto whyNotBound = errno;
    const auto listening = DiscoveryListener::isListening (discoverySocket.get());
    const auto port = "UDP port " + juce::String (discoveryPort);
    sessionControl.setListening (listening);

    if (listening)
        Log::info ("listening for Quorel Director sessions on " + port);
    else
        Log::warning ("cannot listen for Quorel Director sessions on " + port + ": "
                      + (whyNotBound != 0 ? juce::String (std::strerror (whyNotBound)) : juce::String ("no socket")) + "; trying again every second");

    discoveryHandOff.onListeningChanged = [this, port] (bool isListening) {
        if (isListening)
            Log::info ("listening for Quorel Director sessions on " + port + " again");

        sessionControl.setListening (isListening);
    };
}

void MainComponent::wireConnection()
{
    browser.onPageFinished = [this] (const juce::String& url) { connection.pageFinished (url, browser.lastPageStatus()); };
    browser.onNetworkError = [this] (const juce::String& errorInfo) { connection.loadFailed (errorInfo); };
    browser.onProcessEnded = [this] { connection.pageProcessEnded(); };
    browser.onFullScreenChanged = [this] (bool isFullScreen) { setFullScreen (isFullScreen, true); };
    browser.onPageKeptItself = [this] { connection.pageKeptItself(); };
    browser.onPageActivity = [this] (bool reachedItsServer) { connection.pageActivity (reachedItsServer); };
    browser.onLoadProgress = [this] (int percent) { connection.loadProgressed (percent); };
    browser.onLoadCommitted = [this] { connection.loadArriving(); };
    browser.onLoginAsked = [this] { connection.loginAsked(); };
    browser.onLoginEnded = [this] (bool given) { connection.loginEnded (given); };
    browser.onPageAgreedToClose = [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); };
    browser.onPageAsksBeforeClosing = [this] { pageAskedBeforeClosing = true; };
    browser.onDownloadFinished = [this] (const juce::File& file, const juce::String& error) {
        downloadNotice.show (file, error);

        // A file manager over an unattended screen would be a way off the page.
        if (showMode.isOn())
            downloadNotice.openFolderButton.setVisible (false);
    };
    addChildComponent (downloadNotice);
    downloadNotice.onVisibilityChange = [this] { resized(); };
    updateKeysTakenBeforeThePage();
    serverProbe.onOutcome = [this] (bool answers) { connection.serverAnswered (answers); };
    mainProbe.onOutcome = [this] (bool answers) { connection.mainAnswered (answers); };
    backupPairs.onChange = [this] { connection.pairsChanged(); };
    sessionControl.onBackupMenu = [this] (const QuorelSession& main, juce::Component& entry) { showBackupMenu (main, entry); };
    timing.onAlarm = [this] (SessionConnection::Alarm alarm) { connection.alarmRang (alarm); };
    storedState.isAutoToggleOn = [this] { return sessionControl.autoConnectButton.getToggleState(); };

    // Records of the discovery thread reach the panel's list first: the connection reads the list.
    discoveryHandOff.onSessionsHeard = [this] (std::vector<QuorelSession> heard) {
        sessionControl.updateSessions (heard);
        connection.sessionsHeard (heard);
        keeper.sessionsHeard();
    };

    sessionControl.autoConnectButton.onClick = [this] {
        if (! sessionControl.autoConnectButton.getToggleState())
            connection.autoTurnedOff();
    };

    addChildComponent (lostStrip);
    lostStrip.sessionsButton.onClick = [this] {
        if (! showMode.isOn())
            connection.backToPanel();
    };
    lostStrip.connectButton.onClick = [this] { connection.connectWhereAnnounced(); };
    lostStrip.switchButton.onClick = [this] { connection.switchToBackup(); };
    lostStrip.returnButton.onClick = [this] { connection.returnToMain(); };

    connection.showPage = [this] {
        showPage (true);
        keeper.pageShown();
    };
    connection.showForLogin = [this] { showPage (true); };
    connection.showPanel = [this] (const juce::String& shownSession, const juce::String& shownAddress) {
        showPage (false);
        sessionControl.keepSelected (shownSession, shownAddress);
        keeper.panelShown();
    };
    connection.showStatus = [this] (const juce::String& text) {
        sessionControl.connectionStatus.show (text, [this] { connection.cancel(); });
        keeper.statusShown (text);
    };
    connection.hideStatus = [this] {
        sessionControl.connectionStatus.hide();
        keeper.statusHidden();
    };
    connection.showStrip = [this] (const SessionConnection::Strip& strip) {
        lostStrip.show (strip);
        updateKeysTakenBeforeThePage();
        resized();

        if (strip.lost)
            keeper.serverLost (strip.movedTo);
        else
            keeper.serverBack();
    };
    connection.hideStrip = [this] {
        lostStrip.setVisible (false);
        updateKeysTakenBeforeThePage();
        resized();
        keeper.serverBack();
    };

    // In show mode the keeper takes failures: nobody is there to click a message box away.
    connection.warn = [this] (const juce::String& title, const juce::String& message) {
        if (! keeper.failed (title, message))
            ShowWarningBox (title, message);
    };
    connection.showLive = [this] (const juce::String& sessionName, bool isBackup) { showLive (sessionName, isBackup); };
    connection.keepListed = [this] (const juce::StringArray& ids, const juce::StringArray& addresses) {
        sessionControl.sessions.keepListed (ids, addresses);
        discoveryHandOff.keepListed (ids, addresses);
    };
}

void MainComponent::showLive (const juce::String& sessionName, bool isBackup)
{
    // Which of a pair is live shows in the title, and so in the desktop's task switcher.
    auto title = juce::JUCEApplication::getInstance() != nullptr ? juce::JUCEApplication::getInstance()->getApplicationName() : juce::String ("Quorel Client");

    if (sessionName.isNotEmpty())
        title << juce::String::fromUTF8 (" \xe2\x80\x94 ") << sessionName << (isBackup ? " (backup)" : "");

    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        window->setName (title);
}

void MainComponent::updateKeysTakenBeforeThePage()
{
    juce::Array<juce::KeyPress> keys (wayBackKeys, (int) std::size (wayBackKeys));

    keys.add (ShowMode::toggleKey);

    // In show mode the strip offers nothing to press: a switch happens by itself or not at all.
    if (connection.offersBackup() && ! showMode.isOn())
        keys.add (switchToBackupKey);

    browser.setKeysTakenBeforeThePage (keys);
}

void MainComponent::showBackupMenu (const QuorelSession& main, juce::Component& entry)
{
    const auto menu = std::make_shared<BackupMenu> (backupPairs, sessionControl.sessions, main);
    menu->build().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&entry),
                                 [safeThis = SafePointer<MainComponent> (this), menu] (int result) {
                                     if (safeThis != nullptr)
                                         menu->apply (result, safeThis->backupPairs);
                                 });
}

void MainComponent::showPage (bool shouldShowPage)
{
    if (shouldShowPage)
    {
        browser.setVisible (true);
        sessionControl.setVisible (false);
    }
    else
    {
        sessionControl.setVisible (true);
        browser.setVisible (false);
    }
}

//==============================================================================
void MainComponent::wireShowMode()
{
    addChildComponent (waitingScreen);

    keeper.connectTo = [this] (const juce::String& address, const QuorelSession& session) { connection.connectTo (address, session); };
    keeper.isConnecting = [this] { return connection.isLoading(); };

    // The connection is left before it is asked to load elsewhere.
    keeper.followMove = [safeThis = SafePointer<MainComponent> (this)] {
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                safeThis->connection.connectWhereAnnounced();
        });
    };

    keeper.setAlarm = [this] (int delayMs) { keeperAlarm.startTimer (delayMs); };
    keeper.cancelAlarm = [this] { keeperAlarm.stopTimer(); };

    // The screen takes the list's place, and its keyboard: nothing of the list works under it.
    keeper.showScreen = [this] (const juce::String& headline, const juce::String& detail) {
        waitingScreen.show (headline, detail);
        sessionControl.setVisible (false);
        waitingScreen.setVisible (true);
    };
    keeper.hideScreen = [this] {
        waitingScreen.setVisible (false);

        if (! browser.isVisible())
            sessionControl.setVisible (true);
    };
    keeper.showStatus = [this] (const juce::String& text) { sessionControl.connectionStatus.show (text, [this] { keeper.cancelled(); }); };
    keeper.hideStatus = [this] { sessionControl.connectionStatus.hide(); };
    keeper.warn = [] (const juce::String& title, const juce::String& message) { ShowWarningBox (title, message); };

    showMode.onChanged = [this] (bool isOn) { showModeChanged (isOn); };
    showMode.onWayBack = [this] {
        keeper.operatorTookTheList();
        connection.backToPanel();

        // Waiting for a stored page's server stops too: the operator is at the list.
        connection.cancel();
    };

    showMode.start (startOptions.show, startOptions.screen);
}

void MainComponent::showModeChanged (bool isOn)
{
    keeper.setShowMode (isOn, browser.isVisible());
    lostStrip.offerButtons (! isOn);
    updateTabStops();
    browser.setShowMode (isOn);
    updateKeysTakenBeforeThePage();

    if (! isOn)
    {
        fullScreenForThePage = false;
        sizeBeforeShow.reset();
    }
    else if (getWidth() > 0 && ! sizeBeforeShow.has_value())
        sizeBeforeShow = sizeToStore();
}
