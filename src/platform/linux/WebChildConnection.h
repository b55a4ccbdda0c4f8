#pragma once

#include "webview/MessageReader.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The client's side of its web child (the program quorel-client-web): starts it, talks to it
// through two pipes, and notices when it ends. A thread of its own reads and writes the pipes, so
// that neither a child that says much nor one that hangs holds up the message thread: what the
// child says reaches the message thread in order (onMessage), and what goes to it waits in a
// queue. The page's messages are taken within PageMessageRule's limits there (size, depth, how
// many wait) before anything parses them.
//
// A child that could not start or that ended is never silent: onEnded says so, and a new one is
// started at most maxStartsPerMinute times a minute.
class WebChildConnection final : private juce::Timer
{
public:
    WebChildConnection();
    ~WebChildConnection() override;

    static constexpr int maxStartsPerMinute = 3;

    // On the message thread.
    std::function<void()> onStarted;
    std::function<void (const WebViewMessage&)> onMessage;
    std::function<void (const juce::String& why)> onEnded;
    std::function<void (const juce::String& reason)> onPageMessageDropped;

    // Starts a child unless one runs, or maxStartsPerMinute were started within the last minute
    // (one is then started as soon as that allows).
    void startIfAllowed();
    bool isRunning() const noexcept { return child > 0; }

    void send (const WebViewMessage& message);

    // Asks the child to quit, gives it a moment, and ends it.
    void stop();

    // The web child's program: beside the client in a build, or among the installed package's
    // private programs.
    static juce::File program();

    // Starts a child before the framework and the window exist, so that WebKit's long start runs
    // beside the client's own; the first connection that starts a child takes it over. For the
    // process's start, on its main thread.
    static void startAhead();

    WebChildConnection (const WebChildConnection&) = delete;
    WebChildConnection& operator= (const WebChildConnection&) = delete;

private:
    struct Pipes;

    struct Spawned
    {
        int pid = 0;
        int input = -1, output = -1; // from the child, to the child
    };

    static std::optional<Spawned> spawn (juce::String& problem);
    static std::optional<Spawned>& ahead();

    void start();
    void timerCallback() override;
    void ended (int generation, const juce::String& why);
    void endedLater (const juce::String& why);
    void endChild (bool askedToQuit);

    std::shared_ptr<Pipes> pipes;
    std::thread io;
    int child = 0;
    int generation = 0;
    juce::Array<juce::uint32> starts;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
