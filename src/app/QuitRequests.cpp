#include "QuitRequests.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#    include <csignal>
#    include <fcntl.h>
#    include <unistd.h>

namespace
{
// The system's requests to quit: SIGTERM (a shutdown, kill), SIGINT (Ctrl+C in a terminal) and
// SIGHUP (the end of the desktop session or of the terminal it was started from).
constexpr int quitSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The signal handler may only write to a pipe; the message loop reads the other end.
int quitPipe[2] = { -1, -1 };

void requestQuit (int)
{
    const char signalled = 1;
    [[maybe_unused]] const auto written = write (quitPipe[1], &signalled, 1);
}
} // namespace

QuitRequests::QuitRequests()
{
    if (pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (quitPipe[0], [] (int fd) {
        char drained[16];
        while (read (fd, drained, sizeof (drained)) > 0)
        {}

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });

    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const auto quitSignal : quitSignals)
        sigaction (quitSignal, &action, nullptr);
}

QuitRequests::~QuitRequests()
{
    if (quitPipe[0] < 0)
        return;

    // From here on a quit request ends the process at once, as it would without this class.
    for (const auto quitSignal : quitSignals)
        std::signal (quitSignal, SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (quitPipe[0]);

    for (auto& fd : quitPipe)
        close (std::exchange (fd, -1));
}
#else
QuitRequests::QuitRequests() = default;
QuitRequests::~QuitRequests() = default;
#endif
