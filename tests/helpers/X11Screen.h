#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <sys/types.h>

// The test's own connection to the X display that the tests run on (a virtual one): finds
// top-level windows by title, reads pixels of the screen as the user would see them, and sends
// the window manager's close request to a window. The virtual display runs no window manager, so
// the connection makes the window-manager protocol's atoms exist, as a window manager would, and
// keeps them until it closes: a program started without them cannot take close requests.
class X11Screen final
{
public:
    X11Screen();
    ~X11Screen();

    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> bounds; // screen coordinates of the window's content
        pid_t pid = 0; // the owner, from _NET_WM_PID, or 0
    };

    // Mapped windows whose title is exactly title (and, if given, that belong to pid).
    std::vector<Window> findWindows (const juce::String& title, pid_t pid = 0);
    std::optional<Window> waitForWindow (const juce::String& title, pid_t pid, int timeoutMs);

    juce::Rectangle<int> screenBounds();
    juce::Image capture (juce::Rectangle<int> area);

    // Sends WM_DELETE_WINDOW, as a window manager's close button does.
    void requestClose (unsigned long window);

    // Whether a program owns the selection (for example "_XSETTINGS_S0", the desktop's settings).
    bool selectionHasOwner (const char* selection);

    X11Screen (const X11Screen&) = delete;
    X11Screen& operator= (const X11Screen&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
