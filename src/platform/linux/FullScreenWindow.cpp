// The framework's window system, and with it the display, is only declared with its X headers,
// which must be asked for before the framework is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FullScreenWindow.h"

#if JUCE_LINUX || JUCE_BSD
#    include <X11/Xatom.h>

namespace
{
Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Window nativeWindow (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}

// The atoms of a list property (_NET_SUPPORTED, _NET_WM_STATE).
bool listHas (Display* d, ::Window window, const char* property, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    XLockDisplay (d);
    const auto read = XGetWindowProperty (d, window, XInternAtom (d, property, False), 0, 1024, False, XA_ATOM, &type, &format, &count, &remaining, &data);
    XUnlockDisplay (d);

    if (read != Success || data == nullptr)
        return false;

    const auto* atoms = reinterpret_cast<const Atom*> (data);
    const auto found = format == 32 && std::find (atoms, atoms + count, wanted) != atoms + count;
    XFree (data);
    return found;
}

bool windowManagerOffersFullScreen (Display* d)
{
    return listHas (d, DefaultRootWindow (d), "_NET_SUPPORTED", XInternAtom (d, "_NET_WM_STATE_FULLSCREEN", False));
}
} // namespace

namespace FullScreenWindow
{
bool isOn (juce::ResizableWindow& window)
{
    auto* d = display();
    const auto handle = nativeWindow (window);

    if (d == nullptr || handle == 0 || ! windowManagerOffersFullScreen (d))
        return window.isFullScreen();

    return listHas (d, handle, "_NET_WM_STATE", XInternAtom (d, "_NET_WM_STATE_FULLSCREEN", False));
}

void set (juce::ResizableWindow& window, bool shouldBeOn)
{
    auto* d = display();
    const auto handle = nativeWindow (window);

    if (d == nullptr || handle == 0 || ! windowManagerOffersFullScreen (d))
    {
        window.setFullScreen (shouldBeOn);
        return;
    }

    // A request to the window manager, as EWMH has it: a client message to the root window
    // about the client's window.
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = handle;
    request.xclient.message_type = XInternAtom (d, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = shouldBeOn ? 1 : 0; // add, remove
    request.xclient.data.l[1] = (long) XInternAtom (d, "_NET_WM_STATE_FULLSCREEN", False);
    request.xclient.data.l[3] = 1; // from an application

    XLockDisplay (d);
    XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush (d);
    XUnlockDisplay (d);
}

void setOn (juce::ResizableWindow& window, juce::Rectangle<int> monitorArea)
{
    auto* d = display();

    if (d == nullptr || nativeWindow (window) == 0 || ! windowManagerOffersFullScreen (d))
    {
        window.setBounds (monitorArea);
        return;
    }

    // A window manager fills the monitor that holds most of the window; the window keeps its own
    // size, which it has back when it leaves full screen.
    window.setBounds (monitorArea.withSizeKeepingCentre (juce::jmin (window.getWidth(), monitorArea.getWidth()),
                                                         juce::jmin (window.getHeight(), monitorArea.getHeight())));
    set (window, true);
}

bool fills (juce::ResizableWindow& window, juce::Rectangle<int> monitorArea)
{
    auto* d = display();
    const auto placed = window.getScreenBounds();
    const auto matches = std::abs (placed.getX() - monitorArea.getX()) <= 2 && std::abs (placed.getY() - monitorArea.getY()) <= 2
                         && std::abs (placed.getRight() - monitorArea.getRight()) <= 2 && std::abs (placed.getBottom() - monitorArea.getBottom()) <= 2;

    if (d == nullptr || nativeWindow (window) == 0 || ! windowManagerOffersFullScreen (d))
        return matches;

    return matches && isOn (window);
}
} // namespace FullScreenWindow

#else
namespace FullScreenWindow
{
bool isOn (juce::ResizableWindow& window)
{
    return window.isFullScreen();
}

void set (juce::ResizableWindow& window, bool shouldBeOn)
{
    window.setFullScreen (shouldBeOn);
}

void setOn (juce::ResizableWindow& window, juce::Rectangle<int> monitorArea)
{
    window.setBounds (monitorArea);
    window.setFullScreen (true);
}

bool fills (juce::ResizableWindow& window, juce::Rectangle<int> monitorArea)
{
    return window.isFullScreen() && window.getScreenBounds() == monitorArea;
}
} // namespace FullScreenWindow
#endif
