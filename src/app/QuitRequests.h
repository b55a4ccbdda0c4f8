#pragma once

// Turns the operating system's quit requests (SIGTERM, SIGINT and SIGHUP) into a call of the running
// application's systemRequestedQuit() on the message thread, so that they quit the same way as
// the window's close button. Lives from the application's start-up to its shut-down.
class QuitRequests final
{
public:
    QuitRequests();
    ~QuitRequests();

    QuitRequests (const QuitRequests&) = delete;
    QuitRequests& operator= (const QuitRequests&) = delete;
};
