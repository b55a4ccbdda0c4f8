/*
 * Runs connection tries on its own thread. Each round copies the target and interval under the
 * mutex, connects, and posts the result to the message thread. watchNumber goes up with each watch
 * or stopWatching and tags every try. A result whose tag is no longer current, or that arrives
 * after the probe has gone, is dropped.
 */
#include "ServerProbe.h"

namespace
{
constexpr int connectTimeoutMs = 1500;
} // namespace

ServerProbe::ServerProbe()
    : juce::Thread ("serverProbe")
{
}

ServerProbe::~ServerProbe()
{
    // This allows one connect timeout plus a second for a try in progress to end.
    stopThread (connectTimeoutMs + 1000);
}

void ServerProbe::watch (const juce::String& host, int port)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        target = { host, port, ++watchNumber };
    }

    // A new thread tries at once; a running one is woken to try the new address.
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
    else
        notify();
}

void ServerProbe::stopWatching()
{
    const std::lock_guard<std::mutex> guard (lock);
    // An empty host sends the thread to sleep after its current wait, and the new number drops any
    // try still in flight.
    target = { {}, 0, ++watchNumber };
}

void ServerProbe::watchClosely (bool closely)
{
    bool wasClose;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // Only a change to watching closely wakes the thread; a repeated call does nothing.
        wasClose = std::exchange (close, closely);
    }

    // A thread that waits out the longer interval tries at once.
    if (closely && ! wasClose && isThreadRunning())
        notify();
}

void ServerProbe::run()
{
    while (! threadShouldExit())
    {
        Target tried;
        int interval;

        {
            const std::lock_guard<std::mutex> guard (lock);
            tried = target;
            interval = close ? closeIntervalMs : intervalMs;
        }

        if (tried.host.isEmpty())
        {
            // Waits without limit, until watch() calls notify().
            wait (-1);
            continue;
        }

        juce::StreamingSocket socket;
        const auto answers = socket.connect (tried.host, tried.port, connectTimeoutMs);
        socket.close();

        // alive ends with the probe, so a locked weak pointer means this is still there. The tag
        // is compared here, on the message thread, where watchNumber is written.
        juce::MessageManager::callAsync ([this, weakAlive = std::weak_ptr<bool> (alive), answers, number = tried.number] {
            if (weakAlive.lock() != nullptr && number == watchNumber && onOutcome != nullptr)
                onOutcome (answers);
        });

        wait (interval);
    }
}
