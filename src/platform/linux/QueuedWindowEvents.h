#pragma once

// Makes the message loop see window events that Xlib has already read off the display's socket.
//
// Whenever Xlib waits for a reply (a paint waiting for its shared-memory completion, any query of
// a window), it moves every event that arrived meanwhile into its own queue. The framework's loop
// wakes only when the socket is readable, so an event queued that way waits for the next one to
// arrive: a close request or a key press that came during a paint could go unseen indefinitely.
// This notes each event as Xlib takes it in and, if it is still queued once the loop is free,
// hands the queue to the framework. Lives from the application's start-up to its shut-down.
class QueuedWindowEvents final
{
public:
    QueuedWindowEvents();
    ~QueuedWindowEvents();

    QueuedWindowEvents (const QueuedWindowEvents&) = delete;
    QueuedWindowEvents& operator= (const QueuedWindowEvents&) = delete;
};
