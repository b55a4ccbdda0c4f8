#pragma once

#include "EventLog.h"

#include <atomic>
#include <memory>
#include <thread>

namespace httplib
{
class Server;
}

// Serves the session page over HTTP, as a Quorel Director session does on TCP port 51561. The
// page tells whether it runs inside Quorel Client, reports what it learnt to /report, and has a
// button that calls the client's native function "backToSelectorFunction".
class SessionPageServer final
{
public:
    enum class Page
    {
        session, // the normal session page
        errorMarker // a page holding the element "quorel-error"
    };

    // backAfterMs >= 0 makes the page call the native function by itself after that long.
    SessionPageServer (EventLog& log, Page page, int backAfterMs);
    ~SessionPageServer();

    // Starts serving on address:port; false when the port cannot be bound.
    bool start (const std::string& address, int port);
    void stop();

    void setPage (Page);

private:
    std::string pageText() const;

    EventLog& log;
    std::atomic<Page> page;
    const int backAfterMs;
    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;
};
