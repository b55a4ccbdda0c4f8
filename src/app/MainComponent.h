#pragma once

#include "../session/BackupMenu.h"
#include "../session/BackupPairs.h"
#include "../session/DiscoveryHandOff.h"
#include "../session/MessageThreadTiming.h"
#include "../session/SessionConnection.h"
#include "../session/SessionControlComponent.h"
#include "../session/SessionKeeper.h"
#include "../style/IosLookAndFeel.h"
#include "../web/BrowserComponent.h"
#include "../web/ServerProbe.h"
#include "ConnectionLostStrip.h"
#include "DownloadNotice.h"
#include "ShowMode.h"
#include "ShowModeSetting.h"
#include "StoredState.h"
#include "WaitingScreen.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The content of the main window and the owner of everything else: the web view, the stored
// state and its file, the discovery socket, the look-and-feel and the selector panel. Its
// constructor sets the whole system up in a fixed order and its destructor stores the window
// size, writes the state file and stops the discovery thread before anything is destroyed. It is
// itself the discovery thread "sessionThread", whose records reach the selector panel through
// calls posted to the message thread. Both children always cover the whole component.
//
// What the client does with a connection (loads, the page check, the stored page, a server lost
// under its page) is the SessionConnection's: the main component wires it to the web view, the
// panel and the strip above the page, and shows what it asks for. What the client does by itself
// for the session it keeps on screen (a session named on the command line, show mode's recovery)
// is the SessionKeeper's, and the window's part of show mode is ShowMode's.
class MainComponent final : public juce::Component,
                            public juce::Thread
{
public:
    struct StartOptions
    {
        // A server to open at start, as "Manual IP" would, in place of the stored session.
        std::optional<juce::String> connectAddress;

        // A session to open at start once it is heard, wherever it is announced, by its name or
        // id; in place of the stored session.
        std::optional<juce::String> session;

        // Show mode from the start (else as stored), and its monitor's name or number.
        bool show = false;
        juce::String screen;
    };

    MainComponent();
    explicit MainComponent (StartOptions options);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // The window's close button: a shown page that holds unsaved work is asked first, as a
    // browser asks, and the client quits only if the user leaves it.
    void closeRequested();
    void run() override;

    // Writes masterNode to autosaveFile.
    void saveMasterNode();

    // Starts loading the session's web interface at "http://" + address + ":51561".
    void connectToSession (const juce::String& address);

    // The screen's work area leaves the window this much room. Where the size asked for is larger,
    // the window is fitted into it, by the client or by the window manager; for as long as the
    // component keeps the fitted size, the size asked for is the size it stores: a smaller screen
    // or a larger desktop scale does not shrink the stored size for good; a size that the user
    // gave it is stored as it is.
    void screenRoomIs (juce::Point<int> room, juce::Point<int> windowSize);
    juce::Point<int> sizeToStore() const;

    bool isInShowMode() const noexcept { return showMode.isOn(); }

    BrowserComponent browser;
    juce::ValueTree masterNode;
    bool autoConnecting = false;
    juce::File autosaveFile;
    juce::uint8 receiveBuffer[announcementSize];
    int discoveryPort = 51560;
    std::unique_ptr<juce::DatagramSocket> discoverySocket;
    IosLookAndFeel iosLookAndFeel;
    SessionControlComponent sessionControl;

    // Shown above the page while its server does not answer, and below it after a download.
    ConnectionLostStrip lostStrip;
    DownloadNotice downloadNotice;

private:
    juce::WebBrowserComponent::Options createBrowserOptions();
    void bindDiscoverySocket();
    void wireConnection();
    void showPage (bool shouldShowPage);
    void setFullScreen (bool shouldBeFullScreen, bool forThePage);
    void showLive (const juce::String& sessionName, bool isBackup);
    void updateKeysTakenBeforeThePage();
    void updateTabStops();
    void showBackupMenu (const QuorelSession& main, juce::Component& entry);
    void wireShowMode();
    void showModeChanged (bool isOn);

    const StartOptions startOptions;
    std::optional<juce::Point<int>> sizeAskedFor, sizeFitted;
    std::optional<juce::Point<int>> sizeBeforeShow;
    bool fullScreenForThePage = false;
    int closeRequests = 0;
    bool pageAskedBeforeClosing = false;
    StoredState storedState { masterNode, autosaveFile };
    DiscoveryHandOff discoveryHandOff { SessionRegistry::defaultCapacity };
    ServerProbe serverProbe;

    // Which session stands in for which, and the probe of the main that a shown backup stands in
    // for.
    BackupPairs backupPairs;
    ServerProbe mainProbe;
    MessageThreadTiming timing;
    SessionConnection connection { browser, serverProbe, mainProbe, timing, storedState, sessionControl.sessions, backupPairs, autoConnecting };

    SessionKeeper keeper { sessionControl.sessions };
    juce::TimedCallback keeperAlarm { [this] {
        keeperAlarm.stopTimer();
        keeper.alarmRang();
    } };
    WaitingScreen waitingScreen;
    ShowModeSetting showModeSetting;
    ShowMode showMode { *this, showModeSetting };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
