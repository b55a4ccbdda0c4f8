#include "web/ServerProbe.h"

#include "MessageThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
// A probe on the message thread, and the outcomes it reported, in order.
struct Probe
{
    Probe()
    {
        probe.onOutcome = [this] (bool answers) { outcomes.push_back (answers); };
    }

    ServerProbe probe;
    std::vector<bool> outcomes;
};

// A TCP server on 127.0.0.1 that accepts connections and says nothing.
struct Listener
{
    Listener() { socket.createListener (0, "127.0.0.1"); }

    int port() const { return socket.getBoundPort(); }

    juce::StreamingSocket socket;
};

size_t outcomeCount (OnMessageThread<Probe>& p)
{
    return p ([] (Probe& x) { return x.outcomes.size(); });
}

TEST (ServerProbe, TriesAtOnceThenEveryTwoSecondsAndSaysWhenTheServerStops)
{
    auto server = std::make_unique<Listener>();
    const auto port = server->port();
    OnMessageThread<Probe> p;

    p ([&] (Probe& x) { x.probe.watch ("127.0.0.1", port); });
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return outcomeCount (p) == 1; }, 1s)) << "the first try is at once";
    EXPECT_TRUE (p ([] (Probe& x) { return x.outcomes.back(); }));

    server.reset();
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return outcomeCount (p) == 2; }, 3s));
    EXPECT_FALSE (p ([] (Probe& x) { return x.outcomes.back(); }));

    // Nothing between tries.
    MessageThread::idle (1500ms);
    EXPECT_EQ (outcomeCount (p), 2u);
}

// A server whose loss must be noticed at once (one with a backup) is tried several times a
// second, from the moment that is asked, and every two seconds again once it is not.
TEST (ServerProbe, WatchesClosely)
{
    Listener server;
    OnMessageThread<Probe> p;

    p ([&] (Probe& x) { x.probe.watch ("127.0.0.1", server.port()); });
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return outcomeCount (p) == 1; }, 1s));

    p ([] (Probe& x) { x.probe.watchClosely (true); });
    MessageThread::idle (1500ms);
    EXPECT_GE (outcomeCount (p), 4u) << "at once, then four times a second";

    p ([] (Probe& x) { x.probe.watchClosely (false); });
    MessageThread::idle (300ms);
    const auto before = outcomeCount (p);
    MessageThread::idle (1500ms);
    EXPECT_LE (outcomeCount (p), before + 1);
}

TEST (ServerProbe, ReportsOnlyWhatIsWatchedNow)
{
    Listener server;
    OnMessageThread<Probe> p;

    // A try of an address nobody answers at can take the whole connect time-out; its outcome is
    // dropped once another address is watched.
    p ([&] (Probe& x) {
        x.probe.watch ("127.0.0.1", 1); // nothing listens on port 1
        x.probe.watch ("127.0.0.1", server.port());
    });

    ASSERT_TRUE (MessageThread::waitUntil ([&] { return outcomeCount (p) >= 1; }, 3s));
    const auto outcomes = p ([] (Probe& x) { return x.outcomes; });
    EXPECT_TRUE (std::all_of (outcomes.begin(), outcomes.end(), [] (bool answers) { return answers; })) << "port 1 refused, and was not reported";

    p ([] (Probe& x) { x.probe.stopWatching(); });
    const auto reported = outcomeCount (p);
    MessageThread::idle (2500ms);
    EXPECT_EQ (outcomeCount (p), reported) << "nothing after it stops watching";
}
} // namespace
