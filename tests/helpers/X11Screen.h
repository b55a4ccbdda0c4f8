#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The test's own connection to the X display that the tests run on (a virtual one, or another
// named one): finds top-level windows by title, reads pixels of the screen as the user would see
// them and the properties that a window gives the window manager, and sends the window manager's
// close request to a window.
class X11Screen final
{
public:
    explicit X11Screen (const std::string& displayName = {});
    ~X11Screen();

    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> bounds; // screen coordinates of the window's content
        pid_t pid = 0; // the owner, from _NET_WM_PID, or 0
    };

    // Mapped windows whose title is exactly title (any title if empty) and, if given, that belong
    // to pid.
    std::vector<Window> findWindows (const juce::String& title, pid_t pid = 0);
    std::optional<Window> waitForWindow (const juce::String& title, pid_t pid, int timeoutMs);

    juce::Rectangle<int> screenBounds();
    juce::Image capture (juce::Rectangle<int> area);

    // Sends WM_DELETE_WINDOW, as a window manager's close button does.
    void requestClose (unsigned long window);

    // The X server's own screen saver: its time-out (in seconds), and whether it is on now;
    // nothing where the display has no screen saver extension.
    void setScreenSaverTimeout (int seconds);
    std::optional<bool> screenSaverIsOn();

    // Whether a program owns the selection (for example "_XSETTINGS_S0", the desktop's settings).
    bool selectionHasOwner (const char* selection);

    // A property of a window as the window manager reads it: its type's name, and its items as
    // atom names (for atoms), numbers (32-bit items) or text (8-bit items). Empty when unset.
    struct Property
    {
        std::string type;
        std::vector<std::string> atoms;
        std::vector<long> numbers;
        std::string text;
    };

    Property property (unsigned long window, const char* name);

    // The minimum size in the window's WM_NORMAL_HINTS, where it gives one.
    std::optional<juce::Point<int>> minimumSize (unsigned long window);

    X11Screen (const X11Screen&) = delete;
    X11Screen& operator= (const X11Screen&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
