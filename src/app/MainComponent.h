#pragma once

#include "../session/DiscoveryHandOff.h"
#include "../session/SessionControlComponent.h"
#include "../style/IosLookAndFeel.h"
#include "../web/BrowserComponent.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The content of the main window and the owner of everything else: the web view, the stored
// state and its file, the discovery socket, the look-and-feel and the selector panel. Its
// constructor sets the whole system up in a fixed order and its destructor stores the window
// size, writes the state file and stops the discovery thread before anything is destroyed. It is
// itself the discovery thread "sessionThread", whose records reach the selector panel through
// calls posted to the message thread. Both children always cover the whole component; the web
// view's handlers decide which one is visible.
class MainComponent final : public juce::Component,
                            public juce::Thread
{
public:
    // pacing says how the discovery thread takes datagrams in (the benchmarks change it).
    explicit MainComponent (DiscoveryListener::Pacing pacing = {});
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void run() override;

    // Writes masterNode to autosaveFile.
    void saveMasterNode();

    // Starts loading the session's web interface at "http://" + address + ":51561".
    void connectToSession (const juce::String& address);

    // The warning box of every user-facing failure: one "OK" button, nothing waits for it.
    static void showWarning (const juce::String& title, const juce::String& message);

    static constexpr int sessionPagePort = 51561;

    BrowserComponent browser;
    juce::ValueTree masterNode;
    bool autoConnecting = false;
    juce::File autosaveFile;
    juce::uint8 receiveBuffer[announcementSize];
    int discoveryPort = 51560;
    std::unique_ptr<juce::DatagramSocket> discoverySocket;
    IosLookAndFeel iosLookAndFeel;
    SessionControlComponent sessionControl;

private:
    juce::WebBrowserComponent::Options createBrowserOptions();
    void startLoad (const juce::String& url);
    void checkLoadedPage (const juce::String& url);
    void pageChecked (const juce::String& url, int status, const juce::WebBrowserComponent::EvaluationResult& result);
    void handleNetworkError();
    void handleWebProcessEnded();
    void backToSelector();
    void showSelector();

    const DiscoveryListener::Pacing pacing;

    // A load that the client started and whose page is neither accepted nor refused yet.
    bool loadPending = false;
    int loadNumber = 0;

    // The page that the web view shows, and when the process that showed it last ended.
    juce::String shownPageUrl;
    std::optional<juce::uint32> lastShownPageLoss;
    static constexpr juce::uint32 shownPageLossWindowMs = 10000;

    DiscoveryHandOff discoveryHandOff { SessionRegistry::defaultCapacity };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
