#pragma once

#include "QuorelSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

// The body of the discovery thread. It waits for announcements on a UDP socket, takes in every
// datagram that is ready, decodes each one of at least announcementSize bytes (one datagram is
// one block; longer ones are cut, shorter ones dropped) and hands the records on. The socket, its
// port and the receive buffer belong to the thread's owner, which creates and binds the first
// socket before it starts the thread; while the thread runs only the listener touches them. After
// a read error, or while the socket is not bound, the listener builds a new socket, at most about
// once a second. A stop request of the thread wakes it at once; otherwise an idle listener sleeps.
class DiscoveryListener final : private juce::Thread::Listener
{
public:
    DiscoveryListener (juce::Thread& thread,
                       std::unique_ptr<juce::DatagramSocket>& socket,
                       int port,
                       juce::uint8 (&receiveBuffer)[announcementSize]);
    ~DiscoveryListener() override;

    // Both are called on the listener thread: with every decoded announcement, and whenever the
    // socket becomes bound or stops being bound.
    std::function<void (const QuorelSession&)> onSessionHeard;
    std::function<void (bool listening)> onListeningChanged;

    // Listens until the thread is asked to stop.
    void run();

    // Sets the socket options that every discovery socket gets before it is bound: port reuse,
    // so that further copies of the client can bind the same port, and close-on-exec, so that
    // child processes do not inherit it.
    static void prepareSocket (juce::DatagramSocket& socket);

    // A new socket with broadcasting enabled, prepared and bound to port on all local addresses.
    // The bind may fail; the socket is then not listening.
    static std::unique_ptr<juce::DatagramSocket> createSocket (int port);

    static bool isListening (const juce::DatagramSocket* socket);

private:
    enum class Readiness
    {
        ready,
        nothing,
        failed,
        stopRequested
    };

    enum class Drained
    {
        empty,
        moreReady,
        readError
    };

    void exitSignalSent() override;
    Readiness waitForDatagram (int timeoutMs);
    Drained takeInReadyDatagrams();
    void rebuildSocket();
    void setListening (bool);
    void reportDrops();
    int timeUntilDropSummary() const;
    bool isConnectableSender (std::uint32_t hostOrderAddress);

    juce::Thread& thread;
    std::unique_ptr<juce::DatagramSocket>& socket;
    const int port;
    juce::uint8 (&buffer)[announcementSize];
    bool listening = false;
    juce::uint32 lastRebuild = 0;
    int wakePipe[2] = { -1, -1 };

    // Datagrams dropped since the last summary, by reason; a summary goes to the log at most
    // every few seconds, never a line per datagram.
    int droppedShort = 0, droppedNotAnnouncements = 0, droppedFromNowhere = 0;
    juce::uint32 lastDropSummary = 0;

    // The local networks' broadcast addresses, looked up again now and then: an announcement
    // "from" one was forged, and nothing can connect there.
    std::set<std::uint32_t> broadcastAddresses;
    juce::uint32 broadcastAddressesRead = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiscoveryListener)
};
