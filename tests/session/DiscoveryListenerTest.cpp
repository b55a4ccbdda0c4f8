/*
 * Runs a real discovery listener on a free UDP port in a thread of its own, and checks from the
 * message thread what reaches it. The tests cover one record for each full datagram, a burst taken
 * in quickly, a flood handed over as one bounded batch, stopping within two seconds, rebuilding
 * the socket after a read error, and retrying the bind until the port is free. ListenerThread owns
 * the socket, buffer and hand-off; the tests read its fields only inside lambdas passed to the
 * OnMessageThread wrapper.
 */
#include "session/DiscoveryHandOff.h"

#include "Datagrams.h"
#include "MessageThread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
// A discovery thread like the client's, on a port of its own: it owns the socket and buffer,
// and every record reaches the message thread through the client's hand-off.
class ListenerThread final : public juce::Thread
{
public:
    // The socket is made here, before the thread starts, so that a test can read at once whether
    // the first bind worked and which descriptor it got. The flood test passes a hand-off capacity
    // of 100 in place of 2500.
    explicit ListenerThread (int portToUse, size_t handOffCapacity = 2500)
        : juce::Thread ("sessionThread"), port (portToUse), socket (DiscoveryListener::createSocket (port)), handOff (handOffCapacity)
    {
        // False when the port is held by a program without port reuse, as in the bind-retry test.
        listening = DiscoveryListener::isListening (socket.get());
        // Kept so that the rebuild test can put something that is not a socket behind this
        // descriptor.
        firstHandle = socket->getRawSocketHandle();

        // Each call counts once however many sessions it carries, so handOffCalls counts batches,
        // not records.
        handOff.onSessionsHeard = [this] (std::vector<QuorelSession> sessions) {
            ++handOffCalls;
            heard.insert (heard.end(), sessions.begin(), sessions.end());
        };
        handOff.onListeningChanged = [this] (bool nowListening) { listeningChanges.push_back (nowListening); };

        // Started last, once every member and both callbacks are set, so no record can arrive
        // before its handler.
        startThread();
    }

    ~ListenerThread() override
    {
        // The same 2000 ms that the stop test demands.
        stopThread (2000);
    }

    void run() override
    {
        // The listener is made inside run so that it lives on the discovery thread. The hand-off
        // is connected before run so that the very first datagram goes through it.
        DiscoveryListener listener (*this, socket, port, buffer);
        handOff.connect (listener);
        listener.run();
    }

    // Touched on the message thread only.
    std::vector<QuorelSession> heard;
    // One entry for each call of onListeningChanged; empty means the listener never reported a
    // change in listening.
    std::vector<bool> listeningChanges;
    int handOffCalls = 0;
    bool listening = false;
    int firstHandle = -1; // of the socket the thread started with

    const int port;
    std::unique_ptr<juce::DatagramSocket> socket;
    // Room for exactly one announcement block; the 200-byte case shows that a longer datagram is
    // cut to this size.
    juce::uint8 buffer[announcementSize];
    DiscoveryHandOff handOff;
};

bool heardSession (OnMessageThread<ListenerThread>& listener, const juce::String& id)
{
    // Polls for up to 5 seconds until some heard record carries the id.
    return MessageThread::waitUntil ([&] { return listener ([&] (ListenerThread& l) { return std::any_of (l.heard.begin(), l.heard.end(), [&] (auto& s) { return s.id == id; }); }); },
                                     5s);
}

bool hasPortReuse (const juce::DatagramSocket& socket)
{
    int value = 0;
    socklen_t size = sizeof (value);
    // True only when the option can be read and it is set to 1.
    return getsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_REUSEPORT, &value, &size) == 0 && value == 1;
}

size_t heardCount (OnMessageThread<ListenerThread>& listener)
{
    return listener ([] (ListenerThread& l) { return l.heard.size(); });
}

struct DatagramCase
{
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool givesRecord;
};

// Encodes a full announcement, then pads it with 'x' or cuts it to the size. For example, 100
// gives the first 100 bytes of a real block, and 200 gives the block plus 30 'x'.
std::vector<std::uint8_t> announcementOfSize (const std::string& id, size_t size)
{
    const auto block = encodeAnnouncement (testSession (id));
    std::vector<std::uint8_t> bytes (block.begin(), block.end());
    bytes.resize (size, 'x');
    return bytes;
}

} // namespace

TEST (DiscoveryListener, OneDatagramIsOneBlock)
{
    // Only a datagram of at least a full block gives a record. A shorter one, or one of 170 bytes
    // that fails to decode, gives none.
    const DatagramCase cases[] = {
        { "empty", {}, false },
        { "100 bytes", announcementOfSize ("short", 100), false },
        { "169 bytes", announcementOfSize ("almost", 169), false },
        { "170 bytes", announcementOfSize ("exact", 170), true },
        { "200 bytes, cut to 170", announcementOfSize ("long", 200), true },
        { "junk", std::vector<std::uint8_t> (170, 0xf0), false },
    };

    const auto port = freeUdpPort();
    OnMessageThread<ListenerThread> listener (port);
    DatagramSender sender;
    // Kept to prove at the end that no case made the listener replace its socket.
    const auto socketBefore = listener ([] (ListenerThread& l) { return l.socket.get(); });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = heardCount (listener);

        // A datagram sent after the case marks the point up to which it has been handled. A
        // short case datagram must not have been joined with the marker's bytes.
        ASSERT_TRUE (c.bytes.empty() ? sender.send (port, "", 0) : sender.send (port, c.bytes));
        // The marker's id names the case, so the wait below cannot be satisfied by the marker of
        // an earlier case.
        ASSERT_TRUE (sender.announce (port, testSession (std::string ("marker after ") + c.what)));
        ASSERT_TRUE (heardSession (listener, juce::String ("marker after ") + c.what));

        const auto records = listener ([] (ListenerThread& l) { return l.heard; });
        // Every case adds the marker's record, plus its own when it decodes. A short datagram read
        // together with the marker would change this count.
        ASSERT_EQ (records.size() - before, c.givesRecord ? 2u : 1u);

        // Each record carries the address it was heard from, here the loopback sender.
        for (auto i = before; i < records.size(); ++i)
            EXPECT_EQ (records[i].ipAddress, "127.0.0.1");

        if (c.givesRecord)
        {
            // The case's own record comes before the marker's, because it was sent first.
            EXPECT_EQ (records[before].name, "Main Stage");
        }
    }

    // None of them, the empty datagram included, was taken for a broken socket.
    EXPECT_EQ (listener ([] (ListenerThread& l) { return l.socket.get(); }), socketBefore);
    EXPECT_TRUE (listener ([] (ListenerThread& l) { return l.listeningChanges.empty(); }));
}

TEST (DiscoveryListener, TakesInABurstAtOnce)
{
    const auto port = freeUdpPort();
    OnMessageThread<ListenerThread> listener (port);
    DatagramSender sender;

    // All 500 are sent without pause. The 1 s limit below shows the socket is read fast enough
    // that none is lost to a full receive queue.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE (sender.announce (port, testSession ("burst-" + std::to_string (i))));

    EXPECT_TRUE (MessageThread::waitUntil ([&] { return heardCount (listener) == 500; }, 1s)) << heardCount (listener) << " of 500";
}

TEST (DiscoveryListener, AFloodReachesTheMessageThreadAsOneBoundedBatch)
{
    const auto port = freeUdpPort();
    // A hand-off capacity of 100, so that 300 ids overflow it.
    OnMessageThread<ListenerThread> listener (port, 100);
    DatagramSender sender;

    // The message thread is busy while 300 ids arrive, one of them twice.
    juce::WaitableEvent busy, release;
    // Holds the message thread until release, so every record piles up in the hand-off rather than
    // being delivered.
    juce::MessageManager::callAsync ([&] { busy.signal(); release.wait(); });
    ASSERT_TRUE (busy.wait (5000));

    ASSERT_TRUE (sender.announce (port, testSession ("again", "First Name")));

    for (int i = 0; i < 299; ++i)
        ASSERT_TRUE (sender.announce (port, testSession ("flood-" + std::to_string (i))));

    ASSERT_TRUE (sender.announce (port, testSession ("again", "Latest Name")));
    // Gives the listener time to read all 301 datagrams before the message thread is freed.
    juce::Thread::sleep (300);
    release.signal();

    // The batch holds 100 records in arrival order. The second "again" replaces the first in
    // place, keeping its slot but taking the later name; flood-0 to flood-98 fill the rest, and
    // later ids are dropped.
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return heardCount (listener) == 100; }, 5s)) << heardCount (listener);
    MessageThread::idle (200ms);

    listener ([] (ListenerThread& l) {
                  // One delivery, so the hand-off posted a single batch however many records came
                  // in while the message thread was busy.
                  EXPECT_EQ (l.handOffCalls, 1);
                  ASSERT_EQ (l.heard.size(), 100u);
                  EXPECT_EQ (l.heard[0].id, "again");
                  EXPECT_EQ (l.heard[0].name, "Latest Name");
                  EXPECT_EQ (l.heard[1].id, "flood-0");
                  EXPECT_EQ (l.heard[99].id, "flood-98"); });

    // Once taken in, the mailbox has room again.
    ASSERT_TRUE (sender.announce (port, testSession ("later")));
    // A record sent after the batch was taken gets through, so the hand-off's count was reset by
    // the delivery.
    EXPECT_TRUE (heardSession (listener, "later"));
}

TEST (DiscoveryListener, StopsWithinTwoSecondsInEveryState)
{
    DatagramSender sender;

    // Measures how long stopThread takes, and asserts that the thread did stop within its 2000 ms.
    const auto stopTime = [] (ListenerThread& l) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (l.stopThread (2000));
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    {
        SCOPED_TRACE ("idle");
        OnMessageThread<ListenerThread> listener (freeUdpPort());
        MessageThread::idle (700ms);
        EXPECT_LT (listener (stopTime), 2000.0);
    }

    {
        SCOPED_TRACE ("after half a datagram");
        const auto port = freeUdpPort();
        OnMessageThread<ListenerThread> listener (port);
        // 85 bytes, half a block, leaves the listener having read a datagram that gave no record.
        sender.send (port, announcementOfSize ("half", 85));
        MessageThread::idle (50ms);
        EXPECT_LT (listener (stopTime), 2000.0);
    }

    {
        SCOPED_TRACE ("flooded");
        const auto port = freeUdpPort();
        OnMessageThread<ListenerThread> listener (port);
        std::atomic<bool> flooding { true };
        // Full blocks are sent without pause, and flooding is cleared only after the stop was
        // timed, so the thread has to stop while datagrams keep arriving.
        std::thread flood ([&] {
                               DatagramSender floodSender;
                               const auto bytes = announcementOfSize ("flood", 170);
                               while (flooding)
                                   floodSender.send (port, bytes); });

        MessageThread::idle (300ms);
        const auto time = listener (stopTime);
        flooding = false;
        flood.join();
        EXPECT_LT (time, 2000.0);
    }
}

TEST (DiscoveryListener, RebuildsTheSocketAfterAReadErrorWithPortReuse)
{
    const auto port = freeUdpPort();
    OnMessageThread<ListenerThread> listener (port);

    // The listener is running before its socket breaks.
    DatagramSender().announce (port, testSession ("before"));
    ASSERT_TRUE (heardSession (listener, "before"));

    // Another program shares the port, the way a second client does.
    const auto neighbour = DiscoveryListener::createSocket (port);
    ASSERT_TRUE (DiscoveryListener::isListening (neighbour.get()));

    // Reading from something that is not a socket is a real read error.
    const auto fd = listener ([] (ListenerThread& l) { return l.firstHandle; });
    // dup2 makes the listener's descriptor refer to /dev/null, so its next receive fails with a
    // read error instead of returning data.
    const auto notASocket = open ("/dev/null", O_RDONLY);
    ASSERT_GE (dup2 (notASocket, fd), 0);
    close (notASocket);

    // The port hands each sender to one of its sockets; new senders reach the rebuilt one soon.
    const auto heard = MessageThread::waitUntil ([&] {
                                                     DatagramSender().announce (port, testSession ("after-rebuild"));
                                                     return listener ([] (ListenerThread& l) { return l.heard.back().id == "after-rebuild"; }); },
                                                 5s);
    ASSERT_TRUE (heard);

    listener ([] (ListenerThread& l) {
                  // The socket the thread holds now is the rebuilt one, bound and with port reuse
                  // like the first.
                  EXPECT_TRUE (DiscoveryListener::isListening (l.socket.get()));
                  EXPECT_TRUE (hasPortReuse (*l.socket));
                  // Rebuilding is not reported as a change in listening; only a bind that starts
                  // or stops listening is.
                  EXPECT_TRUE (l.listeningChanges.empty()); });
}

TEST (DiscoveryListener, KeepsTryingToBindAndSaysWhenItListens)
{
    const auto port = freeUdpPort();

    // A program that holds the port without any address or port reuse.
    const auto holder = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((std::uint16_t) port);
    ASSERT_EQ (bind (holder, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    OnMessageThread<ListenerThread> listener (port);
    // Starts without listening; the thread keeps trying the bind on its own.
    EXPECT_FALSE (listener ([] (ListenerThread& l) { return l.listening; }));

    MessageThread::idle (300ms);
    // Freeing the port lets a later attempt bind, which must be reported exactly once, as true.
    close (holder);

    ASSERT_TRUE (MessageThread::waitUntil ([&] { return listener ([] (ListenerThread& l) { return l.listeningChanges == std::vector<bool> { true }; }); }, 5s));

    DatagramSender().announce (port, testSession ("after-bind"));
    EXPECT_TRUE (heardSession (listener, "after-bind"));
    // The socket bound late also has port reuse set.
    EXPECT_TRUE (listener ([] (ListenerThread& l) { return hasPortReuse (*l.socket); }));
}
