#pragma once

#include "../session/SessionConnection.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>

// Tells whether a server answers: while it watches an address, it tries a TCP connection to it
// every two seconds (the first at once), or four times a second while it watches closely, on a
// thread of its own, and reports each outcome on the message thread. Between tries and while it
// watches nothing, its thread sleeps.
class ServerProbe final : private juce::Thread,
                          public SessionConnection::ServerWatch
{
public:
    ServerProbe();
    ~ServerProbe() override;

    static constexpr int intervalMs = 2000;
    static constexpr int closeIntervalMs = 250;

    // Starts watching host:port in place of what was watched before. Outcomes of tries of an
    // earlier address are never reported.
    void watch (const juce::String& host, int port) override;
    void stopWatching() override;
    void watchClosely (bool closely) override;

    // Called on the message thread with the outcome of every try: whether the server accepted.
    std::function<void (bool answers)> onOutcome;

private:
    void run() override;

    // What the thread tries, and a number that changes whenever that changes.
    struct Target
    {
        juce::String host;
        int port = 0;
        int number = 0;
    };

    std::mutex lock;
    Target target;
    bool close = false;

    // Read and written on the message thread only.
    int watchNumber = 0;

    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
