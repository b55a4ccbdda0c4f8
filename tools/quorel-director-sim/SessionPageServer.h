#pragma once

#include "EventLog.h"
#include "StopPipe.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

// Serves the session page over HTTP, as a Quorel Director session does on TCP port 51561. The
// page tells whether it runs inside Quorel Client, reports what it learnt to /report, and has a
// button that calls the client's native function "backToSelectorFunction". It can also stand
// for a server that has gone wrong: one that answers with an HTTP error status, or one that
// accepts connections and never answers.
class SessionPageServer final
{
public:
    enum class Page
    {
        session, // the normal session page
        errorMarker // a page holding the element "quorel-error"
    };

    enum class Mode
    {
        serve,
        hang // accept connections, never answer them
    };

    // backAfterMs >= 0 makes the page call the native function by itself after that long.
    SessionPageServer (EventLog& log, Page page, int backAfterMs);
    ~SessionPageServer();

    // Starts serving on address:port, in place of whatever served before; false when the port
    // cannot be bound.
    bool start (const std::string& address, int port, Mode mode = Mode::serve);
    void stop();

    void setPage (Page);

    // The HTTP status with which the page is served (200 unless asked otherwise).
    void setStatus (int status);

    // Serves the files of a folder in place of the built-in page: its index.html at "/", every
    // other file at its path. Set before start().
    void setSite (const juce::File& folder);

    // Answers "/" with a redirect (302) to this URL. Set before start().
    void setRedirect (const std::string& url);

    // Asks for this user name and password (HTTP basic authentication) before "/" and the site's
    // files; empty asks for none. Set before start().
    void setLogin (const std::string& userAndPassword);

    // Sends the page at "/" in pieces spread over this long (a heavy page on a slow server).
    void setSlowness (int milliseconds);

private:
    std::string pageText() const;
    bool startServing (const std::string& address, int port);
    bool startHanging (const std::string& address, int port);
    void holdConnections();

    void servePage (const httplib::Request&, httplib::Response&) const;
    bool isLoggedIn (const httplib::Request&, httplib::Response&) const;
    void serveSiteFile (const httplib::Request&, httplib::Response&) const;

    EventLog& log;
    juce::File site;
    std::string redirect, login;
    int slownessMs = 0;
    std::atomic<Page> page;
    std::atomic<int> status { 200 };
    const int backAfterMs;
    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;

    // The hanging server: its listening socket, the connections it holds, and what stops it.
    int listener = -1;
    std::unique_ptr<StopPipe> stopHolding;
    std::vector<int> heldConnections;
};
