// The framework's window system, and with it the display, is only declared with its X headers,
// which must be asked for before the framework is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PointerHider.h"

#include "../../shared/Log.h"

#if JUCE_LINUX || JUCE_BSD
#    include <X11/extensions/Xfixes.h>

namespace
{
// Gives null when the framework has no X window system; setHidden then changes nothing.
Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

bool hasXFixes (Display* d)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension (d, &eventBase, &errorBase) && XFixesQueryVersion (d, &major, &minor) && major >= 4;
}
} // namespace
#endif

PointerHider::PointerHider (juce::Component& windowToUse)
    : window (windowToUse)
{
}

// Shows the pointer again if it is still hidden when the hider goes away.
PointerHider::~PointerHider()
{
    setHidden (false);
}

void PointerHider::setActive (bool shouldBeActive)
{
    if (! shouldBeActive)
    {
        stopTimer();
        setHidden (false);
        return;
    }

    // If it is already polling, returning keeps the idle time counted so far.
    if (isTimerRunning())
        return;

    // Idle time counts from activation, so a pointer left still from here is hidden after about 30
    // polls of 100 ms.
    lastPosition = juce::Desktop::getMousePosition();
    lastMotion = juce::Time::getMillisecondCounter();
    startTimer (pollMs);
}

void PointerHider::timerCallback()
{
    const auto position = juce::Desktop::getMousePosition();
    const auto now = juce::Time::getMillisecondCounter();

    // Any movement resets the idle clock and shows the pointer. The unsigned subtraction below
    // stays right across a wrap of the millisecond counter: with lastMotion 10000 and now 13050,
    // the idle time is 3050, which is enough to hide.
    if (position != lastPosition)
    {
        lastPosition = position;
        lastMotion = now;
        setHidden (false);
        return;
    }

    // Only where it rests over the window: on another monitor it stays.
    if (! hidden && now - lastMotion >= (juce::uint32) idleMs && window.isShowing() && window.getScreenBounds().contains (position))
        setHidden (true);
}

void PointerHider::setHidden (bool shouldBeHidden)
{
    // Asking for the state already held does nothing, so every movement may safely ask to show the
    // pointer.
    if (hidden == shouldBeHidden)
        return;

#if JUCE_LINUX || JUCE_BSD
    auto* d = display();

    // Without a display nothing changes, and hidden keeps its old value.
    if (d == nullptr)
        return;

    if (shouldBeHidden)
    {
        auto* peer = window.getPeer();
        const auto handle = peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
        XLockDisplay (d);
        const auto canHide = handle != 0 && hasXFixes (d);

        if (canHide)
        {
            XFixesHideCursor (d, handle);
            XFlush (d);
            // The window it was hidden over is kept, so the later show goes to that same window
            // even if the peer has changed.
            hiddenOver = handle;
        }

        XUnlockDisplay (d);

        if (! canHide)
        {
            Log::warning ("the pointer cannot be hidden: the display has no XFixes");
            // Polling stops so the warning is not repeated every 100 ms; hidden stays false.
            stopTimer();
            return;
        }
    }
    else
    {
        XLockDisplay (d);
        XFixesShowCursor (d, (::Window) hiddenOver);
        XFlush (d);
        XUnlockDisplay (d);
        hiddenOver = 0;
    }
#else
    if (shouldBeHidden)
        juce::Desktop::getInstance().getMainMouseSource().hideCursor();
    else
        juce::Desktop::getInstance().getMainMouseSource().revealCursor();
#endif

    hidden = shouldBeHidden;
}
