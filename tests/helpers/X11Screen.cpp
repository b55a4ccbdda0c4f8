/*
 * Reads and drives an X display through one Xlib connection, which is opened again on demand if it
 * could not be opened before. Windows are found by walking the whole tree from the root and
 * keeping viewable ones that match a title and owning process id, with positions translated to
 * root coordinates; waitForWindow repeats that walk every 20 ms. Other members grab root-window
 * pixels, send a close request, set and query the screen saver, and read properties and size
 * hints, each giving an empty result when the display cannot be opened.
 */
#include "X11Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <iostream>
#include <thread>

struct X11Screen::Connection
{
    explicit Connection (const std::string& nameToUse)
        : name (nameToUse), display (XOpenDisplay (name.empty() ? nullptr : name.c_str()))
    {
    }

    // A display that a busy server did not let us open at first is tried again.
    bool isOpen()
    {
        if (display == nullptr)
            display = XOpenDisplay (name.empty() ? nullptr : name.c_str());

        return display != nullptr;
    }

    const std::string name;
    Display* display = nullptr;

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    juce::String textProperty (::Window w, const char* name) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        juce::String text;

        // Reads at most 1024 32-bit units (4096 bytes) of the property, so longer titles come back
        // cut.
        if (XGetWindowProperty (display, w, XInternAtom (display, name, False), 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr)
        {
            // Only 8-bit data is read as text; a property in another format gives an empty string.
            if (format == 8)
                text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

            XFree (data);
        }

        return text;
    }

    juce::String title (::Window w) const
    {
        const auto netName = textProperty (w, "_NET_WM_NAME");
        return netName.isNotEmpty() ? netName : textProperty (w, "WM_NAME");
    }

    pid_t owner (::Window w) const
    {
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        pid_t result = 0;

        if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success && data != nullptr)
        {
            // Xlib hands format-32 items over as unsigned long, so the pid is read at that width;
            // a missing property leaves 0.
            if (count == 1)
                result = (pid_t) * reinterpret_cast<unsigned long*> (data);

            XFree (data);
        }

        return result;
    }

    // Viewable windows with this title (any title if it is empty) and owner (any if 0).
    void collect (::Window w, const juce::String& wanted, pid_t pid, std::vector<Window>& found) const
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, w, &attributes) && attributes.map_state == IsViewable
            && (wanted.isEmpty() ? title (w).isNotEmpty() : title (w) == wanted) && (pid == 0 || owner (w) == pid))
        {
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &x, &y, &child);
            found.push_back ({ w, { x, y, attributes.width, attributes.height }, owner (w) });
        }

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // The walk descends into every child whether or not the parent matched, so results come in
        // tree order with parents before their children.
        if (XQueryTree (display, w, &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count; ++i)
                collect (children[i], wanted, pid, found);

            if (children != nullptr)
                XFree (children);
        }
    }
};

X11Screen::X11Screen (const std::string& displayName) : connection (std::make_unique<Connection> (displayName))
{
    // Windows come and go while the tree is walked; Xlib's own handler would end the test
    // program on the first request about a window that has just gone.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

X11Screen::~X11Screen() = default;

std::vector<X11Screen::Window> X11Screen::findWindows (const juce::String& title, pid_t pid)
{
    std::vector<Window> found;

    if (connection->isOpen())
        connection->collect (DefaultRootWindow (connection->display), title, pid, found);

    return found;
}

std::optional<X11Screen::Window> X11Screen::waitForWindow (const juce::String& title, pid_t pid, int timeoutMs)
{
    // The body runs at least once even with a timeout of 0; with 15000 ms it makes up to about 750
    // searches, 20 ms apart plus each walk's own time.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    do
    {
        if (auto windows = findWindows (title, pid); ! windows.empty())
            return windows.front();

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    } while (juce::Time::getMillisecondCounter() < deadline);

    // What there was instead tells a slow program from a wrong title or owner.
    std::cerr << "no window \"" << title << "\" of process " << pid << " on " << (connection->isOpen() ? "the display" : "a display that cannot be opened") << "; there are:";

    if (connection->isOpen())
        for (const auto& other : findWindows ({}))
            std::cerr << " \"" << connection->title (other.id) << "\" of " << other.pid << ";";

    std::cerr << '\n';
    return std::nullopt;
}

juce::Rectangle<int> X11Screen::screenBounds()
{
    auto* display = connection->isOpen() ? connection->display : nullptr;
    return display == nullptr ? juce::Rectangle<int>() : juce::Rectangle<int> (DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)));
}

juce::Image X11Screen::capture (juce::Rectangle<int> area)
{
    // XGetImage needs an area inside the root window: on a 1920-wide screen, (1900, 0, 100, 100)
    // becomes 20 by 100.
    area = area.getIntersection (screenBounds());
    // The image is at least 1 by 1 and cleared to black, so an empty or failed capture still gives
    // a usable image.
    juce::Image image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    auto* display = connection->isOpen() ? connection->display : nullptr;

    if (display == nullptr || area.isEmpty())
        return image;

    auto* captured = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (captured == nullptr)
        return image;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (captured, x, y);
            // Bits 16–23, 8–15 and 0–7 give red, green and blue, as in a 24-bit TrueColor visual:
            // 0x336699 becomes 0x33, 0x66, 0x99.
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
        }
    }

    XDestroyImage (captured);
    return image;
}

void X11Screen::requestClose (unsigned long window)
{
    auto* display = connection->isOpen() ? connection->display : nullptr;

    if (display == nullptr)
        return;

    // Asks the window's client to close itself through WM_DELETE_WINDOW, as a window manager's
    // close button does; the client decides what to do.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // Sends the request now, since no later call on this connection may come to flush it.
    XFlush (display);
}

void X11Screen::setScreenSaverTimeout (int seconds)
{
    if (auto* display = connection->isOpen() ? connection->display : nullptr)
    {
        // A timeout of 0 seconds turns the screen saver off.
        XSetScreenSaver (display, seconds, 0, DontPreferBlanking, AllowExposures);
        // Waits until the server has applied the setting, so a query right after sees it.
        XSync (display, False);
    }
}

std::optional<bool> X11Screen::screenSaverIsOn()
{
    auto* display = connection->isOpen() ? connection->display : nullptr;
    int firstEvent = 0, firstError = 0;

    // Asked without the extension, the library would print that it is missing.
    if (display == nullptr || ! XScreenSaverQueryExtension (display, &firstEvent, &firstError))
        return std::nullopt;

    XScreenSaverInfo info {};

    if (! XScreenSaverQueryInfo (display, DefaultRootWindow (display), &info))
        return std::nullopt;

    // nullopt means unknown (no display, no extension or a failed query), unlike false, which
    // means the saver is off.
    return info.state == ScreenSaverOn;
}

bool X11Screen::selectionHasOwner (const char* selection)
{
    auto* display = connection->isOpen() ? connection->display : nullptr;
    return display != nullptr && XGetSelectionOwner (display, XInternAtom (display, selection, False)) != None;
}

X11Screen::Property X11Screen::property (unsigned long window, const char* name)
{
    Property result;
    auto* display = connection->isOpen() ? connection->display : nullptr;

    if (display == nullptr)
        return result;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    // Up to 1 << 20 32-bit units (4 MiB) are asked for, in practice the whole property.
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1 << 20, False, AnyPropertyType,
                            &type, &format, &count, &remaining, &data)
            != Success
        || data == nullptr)
        return result;

    if (type != None)
    {
        auto* typeName = XGetAtomName (display, type);
        result.type = typeName;
        XFree (typeName);
    }

    // A format-16 property fills none of text, numbers or atoms.
    if (format == 8)
    {
        result.text.assign (reinterpret_cast<const char*> (data), count);
    }
    else if (format == 32)
    {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const long*> (data);

        for (unsigned long i = 0; i < count; ++i)
        {
            result.numbers.push_back (items[i]);

            // Each atom's name is kept at the same index as its number; an unknown atom gives "".
            if (type == XA_ATOM)
            {
                auto* atomName = XGetAtomName (display, (Atom) items[i]);
                result.atoms.emplace_back (atomName != nullptr ? atomName : "");

                if (atomName != nullptr)
                    XFree (atomName);
            }
        }
    }

    XFree (data);
    return result;
}

std::optional<juce::Point<int>> X11Screen::minimumSize (unsigned long window)
{
    auto* display = connection->isOpen() ? connection->display : nullptr;
    XSizeHints hints {};
    long supplied = 0;

    // A window without hints, or with hints lacking PMinSize, gives nullopt rather than 0 by 0.
    if (display == nullptr || ! XGetWMNormalHints (display, window, &hints, &supplied) || (hints.flags & PMinSize) == 0)
        return std::nullopt;

    return juce::Point<int> (hints.min_width, hints.min_height);
}
