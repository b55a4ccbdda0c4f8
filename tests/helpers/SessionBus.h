#pragma once

#include "ChildProcess.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A session bus of the test's own (dbus-daemon), never the user's, with a stand-in for the
// desktop's screen saver (org.freedesktop.ScreenSaver) that answers Inhibit with a cookie and
// records the calls it gets. The daemon ends with the object.
class SessionBus final
{
public:
    SessionBus();
    ~SessionBus();

    // For DBUS_SESSION_BUS_ADDRESS; empty when the daemon did not start.
    const std::string& address() const { return busAddress; }

    // Whether the stand-in answers on the bus.
    bool isServing() const { return standIn == StandIn::serving; }

    // The calls so far: "Inhibit <application> | <reason>" and "UnInhibit <cookie>".
    std::vector<std::string> calls();

    static constexpr unsigned cookie = 7;

    SessionBus (const SessionBus&) = delete;
    SessionBus& operator= (const SessionBus&) = delete;

private:
    void serve();

    ChildProcess daemon;
    std::string busAddress;
    enum class StandIn
    {
        starting,
        serving,
        failed
    };

    std::atomic<StandIn> standIn { StandIn::starting };
    std::atomic<bool> serving { true };
    std::thread server;
    std::mutex lock;
    std::vector<std::string> received;
};
