#pragma once

#include "../session/DiscoveryHandOff.h"
#include "../session/SessionControlComponent.h"
#include "../style/IosLookAndFeel.h"
#include "../web/BrowserComponent.h"
#include "../web/ServerProbe.h"
#include "ConnectionLostStrip.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The content of the main window and the owner of everything else: the web view, the stored
// state and its file, the discovery socket, the look-and-feel and the selector panel. Its
// constructor sets the whole system up in a fixed order and its destructor stores the window
// size, writes the state file and stops the discovery thread before anything is destroyed. It is
// itself the discovery thread "sessionThread", whose records reach the selector panel through
// calls posted to the message thread. Both children always cover the whole component; the web
// view's handlers decide which one is visible.
//
// It also keeps the operator's connection going during a show:
// - every load says on the panel what it connects to, can be cancelled, and fails after 10 s;
// - the shown page's server is watched: when it stops answering, a strip says so above the page,
//   and the page is loaded again as soon as the server answers (at its address, or at the new
//   one from which its session is announced);
// - a stored page whose server does not answer at start-up is loaded as soon as it does;
// - a page whose process ended is loaded again once.
class MainComponent final : public juce::Component,
                            public juce::Thread
{
public:
    struct StartOptions
    {
        // How the discovery thread takes datagrams in (the benchmarks change it).
        DiscoveryListener::Pacing pacing;

        // A server to open at start, as "Manual IP" would, in place of the stored session.
        std::optional<juce::String> connectAddress;
    };

    explicit MainComponent (StartOptions options = {});
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void run() override;

    // Writes masterNode to autosaveFile.
    void saveMasterNode();

    // Starts loading the session's web interface at "http://" + address + ":51561".
    void connectToSession (const juce::String& address);

    static constexpr int sessionPagePort = 51561;
    static constexpr int loadTimeoutMs = 10000;

    BrowserComponent browser;
    juce::ValueTree masterNode;
    bool autoConnecting = false;
    juce::File autosaveFile;
    juce::uint8 receiveBuffer[announcementSize];
    int discoveryPort = 51560;
    std::unique_ptr<juce::DatagramSocket> discoverySocket;
    IosLookAndFeel iosLookAndFeel;
    SessionControlComponent sessionControl;

    // Shown above the page while its server does not answer.
    ConnectionLostStrip lostStrip;

private:
    // Who started a load: the user (Connect, Manual IP); the client for the stored page at
    // start-up (the automatic reconnection), or again once its server answers; or the client for
    // a page that was shown.
    enum class LoadKind
    {
        user,
        automatic,
        automaticAgain,
        reconnection
    };

    struct Load
    {
        juce::String url;
        LoadKind kind;
        juce::String sessionId, sessionName;
    };

    // The page that the web view shows, and whose session it is where the client knows.
    struct ShownPage
    {
        juce::String url, sessionId, sessionName;
    };

    juce::WebBrowserComponent::Options createBrowserOptions();
    void startLoad (Load load);
    void logStateFile (const juce::String& whyNotRead);
    std::optional<Load> finishLoad();
    void cancelLoad();
    void checkLoadedPage (const juce::String& url);
    void pageChecked (const juce::String& url, int status, const juce::WebBrowserComponent::EvaluationResult& result);
    void handleNetworkError (const juce::String& why);
    void handleWebProcessEnded();
    void backToSelector();
    void showSelector();
    void forgetShownPage();

    void startWaiting (const juce::String& url);
    void stopWaiting();
    void serverProbed (bool answers);
    void sessionsHeard (const std::vector<QuorelSession>& heard);
    void adoptSession (const QuorelSession& session);
    void showLostStrip (bool shouldShow);

    const StartOptions startOptions;
    DiscoveryHandOff discoveryHandOff { SessionRegistry::defaultCapacity };

    // A load that the client started and whose page is neither accepted nor refused yet, and a
    // number that tells the checks of earlier loads apart.
    std::optional<Load> pendingLoad;
    int loadNumber = 0;
    juce::TimedCallback loadTimeout { [this] { handleNetworkError ("no page after " + juce::String (loadTimeoutMs / 1000) + " s"); } };

    std::optional<ShownPage> shownPage;
    bool serverLost = false;

    // The stored page waited for at start-up, until its server answers, and when it was last
    // tried.
    std::optional<juce::String> waitingForUrl;
    juce::uint32 lastWaitedLoad = 0;

    ServerProbe serverProbe;

    // When the process that showed the page last ended.
    std::optional<juce::uint32> lastShownPageLoss;
    static constexpr juce::uint32 shownPageLossWindowMs = 10000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
