#pragma once

#include "MessageReader.h"

#include <glib.h>

#include <functional>
#include <string>
#include <utility>

// The web child's side of its two pipes to the client: what the client says arrives here as
// messages, read whenever the pipe has something (GLib's loop watches it), and whatever the child
// reports goes back whole. The client that closes its end, or says something that is not a
// message, is gone: the child has no one to show pages for.
class ParentChannel final
{
public:
    ParentChannel (int inputFd, int outputFd);
    ~ParentChannel();

    std::function<void (const WebViewMessage&)> onMessage;
    std::function<void()> onGone;

    // Starts reading, on GLib's main loop.
    void start();

    void send (const WebViewMessage& message);
    void log (const char* level, const std::string& text);

    ParentChannel (const ParentChannel&) = delete;
    ParentChannel& operator= (const ParentChannel&) = delete;

private:
    static gboolean readable (gint fd, GIOCondition condition, gpointer self);
    bool readWhatIsThere();
    void lose();

    int input, output;
    guint source = 0;
    MessageReader reader;
    bool gone = false;
};
