#include "DiscoveryListener.h"

#include "../shared/Log.h"
#include "ConnectionChecks.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int failedWaitSleepMs = 100;

// Blocks taken in per turn before the listener looks for a stop request again.
constexpr int maxBlocksPerTurn = 256;
constexpr juce::uint32 rebuildIntervalMs = 1000;
constexpr juce::uint32 dropSummaryIntervalMs = 5000;

void setCloseOnExecAndNonBlocking (int fd)
{
    fcntl (fd, F_SETFD, fcntl (fd, F_GETFD) | FD_CLOEXEC);
    fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) | O_NONBLOCK);
}
} // namespace

DiscoveryListener::DiscoveryListener (juce::Thread& threadToUse,
                                      std::unique_ptr<juce::DatagramSocket>& socketToUse,
                                      int portToUse,
                                      juce::uint8 (&receiveBuffer)[announcementSize])
    : thread (threadToUse), socket (socketToUse), port (portToUse), buffer (receiveBuffer)
{
    if (pipe (wakePipe) == 0)
    {
        setCloseOnExecAndNonBlocking (wakePipe[0]);
        setCloseOnExecAndNonBlocking (wakePipe[1]);
    }

    thread.addListener (this);
}

DiscoveryListener::~DiscoveryListener()
{
    thread.removeListener (this);

    for (auto fd : wakePipe)
        if (fd >= 0)
            close (fd);
}

void DiscoveryListener::prepareSocket (juce::DatagramSocket& s)
{
    const auto fd = s.getRawSocketHandle();

    if (fd < 0)
        return;

    int on = 1;
    setsockopt (fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof (on));
    fcntl (fd, F_SETFD, fcntl (fd, F_GETFD) | FD_CLOEXEC);
}

std::unique_ptr<juce::DatagramSocket> DiscoveryListener::createSocket (int portToBind)
{
    auto s = std::make_unique<juce::DatagramSocket> (true);
    prepareSocket (*s);
    s->bindToPort (portToBind);
    return s;
}

bool DiscoveryListener::isListening (const juce::DatagramSocket* s)
{
    return s != nullptr && s->getBoundPort() >= 0;
}

void DiscoveryListener::run()
{
    listening = isListening (socket.get());
    lastRebuild = juce::Time::getMillisecondCounter();
    lastDropSummary = lastRebuild;

    while (! thread.threadShouldExit())
    {
        reportDrops();

        if (! listening)
        {
            if (juce::Time::getMillisecondCounter() - lastRebuild >= rebuildIntervalMs)
                rebuildSocket();

            if (! listening)
            {
                const auto sinceRebuild = juce::Time::getMillisecondCounter() - lastRebuild;
                thread.wait ((int) (rebuildIntervalMs - juce::jmin (sinceRebuild, rebuildIntervalMs)));
                continue;
            }
        }

        // While nothing arrives the thread sleeps until a datagram, a stop request or a summary of
        // dropped datagrams is due: an idle client is not woken for nothing.
        switch (waitForDatagram (timeUntilDropSummary()))
        {
            case Readiness::ready:
                // The turn goes straight back to waiting, so a datagram is taken in as soon as it
                // arrives and a flood cannot fill the socket's buffer behind a sleeping thread.
                if (takeInReadyDatagrams() == Drained::readError)
                    rebuildSocket();
                break;

            case Readiness::nothing:
                break;

            case Readiness::failed:
                thread.wait (failedWaitSleepMs);
                break;

            case Readiness::stopRequested:
                return;
        }
    }
}

void DiscoveryListener::exitSignalSent()
{
    const char wake = 0;
    [[maybe_unused]] const auto written = write (wakePipe[1], &wake, 1);
}

DiscoveryListener::Readiness DiscoveryListener::waitForDatagram (int timeoutMs)
{
    pollfd fds[] = { { socket->getRawSocketHandle(), POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

    // The stop request may have come before this listener was registered with the thread.
    if (thread.threadShouldExit())
        return Readiness::stopRequested;

    const auto result = poll (fds, 2, timeoutMs);

    if (fds[1].revents != 0 || thread.threadShouldExit())
        return Readiness::stopRequested;

    if (result < 0)
        return errno == EINTR ? Readiness::nothing : Readiness::failed;

    return result == 0 ? Readiness::nothing : Readiness::ready;
}

DiscoveryListener::Drained DiscoveryListener::takeInReadyDatagrams()
{
    const auto fd = socket->getRawSocketHandle();

    for (int taken = 0; taken < maxBlocksPerTurn; ++taken)
    {
        sockaddr_in sender {};
        socklen_t senderLength = sizeof (sender);
        const auto received = recvfrom (fd, buffer, sizeof (buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&sender), &senderLength);

        if (received < 0)
        {
            if (errno == EINTR)
                continue;

            return (errno == EAGAIN || errno == EWOULDBLOCK) ? Drained::empty : Drained::readError;
        }

        // A datagram shorter than a block, an empty one included, is dropped on its own: it is
        // never joined to the next sender's bytes. A longer one was cut to the buffer's size.
        if (received < (ssize_t) sizeof (buffer))
        {
            ++droppedShort;
            continue;
        }

        // A sender at an address that no connection can go to (0.0.0.0, a broadcast or multicast
        // address) was forged: what it announces could never be connected.
        if (! isConnectableSender (ntohl (sender.sin_addr.s_addr)))
        {
            ++droppedFromNowhere;
            continue;
        }

        char address[INET_ADDRSTRLEN] = {};
        inet_ntop (AF_INET, &sender.sin_addr, address, sizeof (address));

        const auto session = decodeAnnouncement (buffer, juce::String (address), juce::Time::getMillisecondCounter());

        if (! session.has_value())
        {
            ++droppedNotAnnouncements;
            continue;
        }

        if (Log::isVerbose())
            Log::debug ("announcement from " + session->ipAddress + ": " + session->name + " (id " + session->id + ", version " + session->version + ")");

        if (onSessionHeard != nullptr)
            onSessionHeard (*session);
    }

    return Drained::moreReady;
}

bool DiscoveryListener::isConnectableSender (std::uint32_t address)
{
    const auto now = juce::Time::getMillisecondCounter();

    if (broadcastAddressesRead == 0 || now - broadcastAddressesRead > 5000)
    {
        broadcastAddressesRead = now | 1;
        broadcastAddresses.clear();
        ifaddrs* interfaces = nullptr;

        if (getifaddrs (&interfaces) == 0)
        {
            for (auto* i = interfaces; i != nullptr; i = i->ifa_next)
                if ((i->ifa_flags & IFF_BROADCAST) != 0 && i->ifa_broadaddr != nullptr && i->ifa_broadaddr->sa_family == AF_INET)
                    broadcastAddresses.insert (ntohl (reinterpret_cast<const sockaddr_in*> (i->ifa_broadaddr)->sin_addr.s_addr));

            freeifaddrs (interfaces);
        }
    }

    return ::isConnectableSender (address, broadcastAddresses);
}

int DiscoveryListener::timeUntilDropSummary() const
{
    if (droppedShort + droppedNotAnnouncements + droppedFromNowhere == 0)
        return -1;

    const auto since = juce::Time::getMillisecondCounter() - lastDropSummary;
    return (int) (dropSummaryIntervalMs - juce::jmin (since, dropSummaryIntervalMs));
}

void DiscoveryListener::reportDrops()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastDropSummary < dropSummaryIntervalMs)
        return;

    if (droppedShort + droppedNotAnnouncements + droppedFromNowhere > 0)
        Log::info ("dropped " + juce::String (droppedShort + droppedNotAnnouncements + droppedFromNowhere) + " datagrams in the last "
                   + juce::String ((now - lastDropSummary + 500) / 1000) + " s: " + juce::String (droppedShort)
                   + " shorter than an announcement, " + juce::String (droppedNotAnnouncements) + " not announcements"
                   + (droppedFromNowhere > 0 ? ", " + juce::String (droppedFromNowhere) + " from an address nothing can connect to" : juce::String()));

    droppedShort = droppedNotAnnouncements = droppedFromNowhere = 0;
    lastDropSummary = now;
}

void DiscoveryListener::rebuildSocket()
{
    // The old socket goes first, so that its port is free for the new one.
    socket.reset();
    socket = createSocket (port);
    lastRebuild = juce::Time::getMillisecondCounter();
    setListening (isListening (socket.get()));
}

void DiscoveryListener::setListening (bool nowListening)
{
    if (std::exchange (listening, nowListening) != nowListening && onListeningChanged != nullptr)
        onListeningChanged (nowListening);
}
