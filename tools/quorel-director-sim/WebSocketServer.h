#pragma once

#include "EventLog.h"
#include "StopPipe.h"

#include <list>
#include <memory>
#include <mutex>
#include <thread>

// A WebSocket server beside the session page (RFC 6455, text messages only), for pages that keep
// a live connection to their server as a show's control surface does: it answers every text
// message with the same text, and reports each one with the time it arrived to the microsecond
// ("websocket-message"), which is how the benchmarks time a key from the X server to the server.
class WebSocketServer final
{
public:
    explicit WebSocketServer (EventLog& log);
    ~WebSocketServer();

    // Listens on address:port; false when the port cannot be bound.
    bool start (const std::string& address, int port);

    // Closes every connection and stops listening, as a server that went away; start() again
    // comes back.
    void stop();

    WebSocketServer (const WebSocketServer&) = delete;
    WebSocketServer& operator= (const WebSocketServer&) = delete;

private:
    void acceptConnections();
    void serve (int connection);

    EventLog& log;
    int listener = -1;
    std::unique_ptr<StopPipe> stopPipe;
    std::thread acceptor;
    std::mutex lock;
    std::list<std::thread> connections;
    std::vector<int> openSockets;
};
