#pragma once

#include "DirectorSession.h"
#include "EventLog.h"

#include <map>

// Sends the announcements of every running session to one UDP address, each session at its own
// interval, on a thread of its own. Sessions can be started and stopped while it runs.
class Announcer final : private juce::Thread
{
public:
    // address is 127.0.0.1 unless the user asks for another one; broadcasting is only enabled
    // when asked for. The datagrams come from the local address `from` when it is not empty (a
    // server that moved to another address). Every datagram sent is reported to announcementLog
    // unless it is null.
    Announcer (EventLog* announcementLog, EventLog& log, juce::String address, int port, bool broadcast, const juce::String& from);
    ~Announcer() override;

    // Whether the source address could be used.
    bool isReady() const { return ready; }

    // Starts announcing the session (or replaces the one with its id), first after delayMs.
    void start (const DirectorSession& session, int delayMs = 0);
    bool stop (const std::string& id);

    // Pauses and resumes every session's announcements, as a server that stops and comes back.
    void setAnnouncing (bool shouldAnnounce);

private:
    struct Running
    {
        DirectorSession session;
        juce::uint32 nextDue = 0;
    };

    void run() override;

    EventLog* announcementLog;
    EventLog& log;
    const juce::String address;
    const int port;
    juce::DatagramSocket socket;
    bool ready = true;
    std::atomic<bool> announcing { true };
    std::mutex lock;
    std::map<std::string, Running> sessions;
};
