#include "QueuedWindowEvents.h"

// The framework's window system, and with it the display, is only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#    include <juce_events/native/juce_EventLoopInternal_linux.h>

#    include <X11/Xlibint.h>
#    include <atomic>
#    include <fcntl.h>
#    include <unistd.h>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);

// The core event types; extension events (paint completions) are fetched by the framework itself.
constexpr int firstEventType = 2; // KeyPress, whose name the framework takes for its own class
constexpr int endEventType = GenericEvent;

Display* display = nullptr;
WireToEvent takeEvent[endEventType] = {};
int wakePipe[2] = { -1, -1 };
std::atomic<bool> wakePending { false };

// Runs inside Xlib, with the display locked, on whichever thread is reading: it may only note
// the event. One byte stands for any number of events until the loop has looked.
Bool eventTakenIn (Display* d, XEvent* event, xEvent* wire)
{
    const auto kept = takeEvent[wire->u.u.type & 0x7f](d, event, wire);

    if (kept && ! wakePending.exchange (true))
    {
        const char queued = 1;
        [[maybe_unused]] const auto written = write (wakePipe[1], &queued, 1);
    }

    return kept;
}

void lookAtTheQueue (int fd)
{
    char drained[16];
    while (read (fd, drained, sizeof (drained)) > 0)
    {}

    // Cleared before looking, so that an event taken in from now on sends a new byte. Counting
    // locks the display, so an event being taken in right now is counted once it is in.
    wakePending = false;

    // The framework's reader drains the whole queue, as when the socket wakes it.
    if (XEventsQueued (display, QueuedAlready) > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}
} // namespace

QueuedWindowEvents::QueuedWindowEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], lookAtTheQueue);

    XLockDisplay (display);
    for (int type = firstEventType; type < endEventType; ++type)
        takeEvent[type] = XESetWireToEvent (display, type, eventTakenIn);
    XUnlockDisplay (display);
}

QueuedWindowEvents::~QueuedWindowEvents()
{
    if (wakePipe[0] < 0)
        return;

    XLockDisplay (display);
    for (int type = firstEventType; type < endEventType; ++type)
        XESetWireToEvent (display, type, takeEvent[type]);
    XUnlockDisplay (display);

    juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);

    for (auto& fd : wakePipe)
        close (std::exchange (fd, -1));

    display = nullptr;
}
#else
QueuedWindowEvents::QueuedWindowEvents() = default;
QueuedWindowEvents::~QueuedWindowEvents() = default;
#endif
