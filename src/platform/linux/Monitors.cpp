// The framework's window system, and with it the display, is only declared with its X headers,
// which must be asked for before the framework is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Monitors.h"

#if JUCE_LINUX || JUCE_BSD
#    include <X11/extensions/Xrandr.h>
#endif

namespace Monitors
{
// Takes RandR's active monitors when the server reports RandR 1.5 or later, converts each
// rectangle from physical to the framework's logical pixels, and numbers the monitors by their
// place in RandR's list. If that gives none, it falls back to the framework's displays, each named
// by its index, so the list is empty only when the framework knows no display either.
std::vector<Monitor> list()
{
    std::vector<Monitor> monitors;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* d = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (d != nullptr)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // The display stays locked for the whole query, so other threads' Xlib calls cannot fall
        // between getting the monitors and freeing them.
        XLockDisplay (d);

        // Monitors came with RandR 1.5; an older server has none to name.
        if (XRRQueryExtension (d, &eventBase, &errorBase) && XRRQueryVersion (d, &major, &minor) && (major > 1 || minor >= 5))
        {
            int count = 0;

            if (auto* found = XRRGetMonitors (d, DefaultRootWindow (d), True, &count))
            {
                for (int i = 0; i < count; ++i)
                {
                    // An atom with no name gives an empty monitor name; fromUTF8 makes the
                    // juce::String its own copy, so the Xlib string can be freed right after.
                    auto* name = XGetAtomName (d, found[i].name);
                    const juce::Rectangle<int> physical { found[i].x, found[i].y, found[i].width, found[i].height };
                    monitors.push_back ({ juce::String::fromUTF8 (name != nullptr ? name : ""), i, displays.physicalToLogical (physical) });

                    if (name != nullptr)
                        XFree (name);
                }

                XRRFreeMonitors (found);
            }
        }

        XUnlockDisplay (d);
    }

    if (! monitors.empty())
        return monitors;
#endif

    for (int i = 0; i < displays.displays.size(); ++i)
        monitors.push_back ({ juce::String (i), i, displays.displays.getReference (i).totalArea });

    return monitors;
}

// Names are matched first, so a monitor named "1" wins over the monitor numbered 1. Only then is a
// string of at most three digits read as a number: "2" finds the third listed monitor, while
// "0002" matches no number.
std::optional<Monitor> find (const juce::String& nameOrNumber)
{
    const auto monitors = list();

    for (const auto& monitor : monitors)
        if (monitor.name == nameOrNumber)
            return monitor;

    if (nameOrNumber.containsOnly ("0123456789") && nameOrNumber.length() <= 3)
        for (const auto& monitor : monitors)
            if (monitor.number == nameOrNumber.getIntValue())
                return monitor;

    return std::nullopt;
}

// The largest overlap wins, and the earlier monitor wins a tie. An empty overlap counts 0, which
// beats the starting -1, so an area off every monitor gets the first one listed; only an empty
// list gives nothing.
std::optional<Monitor> holding (juce::Rectangle<int> area)
{
    std::optional<Monitor> best;
    int bestOverlap = -1;

    for (const auto& monitor : list())
    {
        const auto overlap = monitor.area.getIntersection (area);
        const auto size = overlap.getWidth() * overlap.getHeight();

        if (size > bestOverlap)
        {
            best = monitor;
            bestOverlap = size;
        }
    }

    return best;
}

juce::String describe (const std::vector<Monitor>& monitors)
{
    juce::StringArray parts;

    for (const auto& m : monitors)
        parts.add (juce::String (m.number) + ": " + m.name + " " + juce::String (m.area.getX()) + "," + juce::String (m.area.getY()) + " "
                   + juce::String (m.area.getWidth()) + "x" + juce::String (m.area.getHeight()));

    // Gives, for example, "0: DP-1 0,0 1920x1080; 1: HDMI-1 1920,0 1280x1024", and "none" for an
    // empty list.
    return parts.isEmpty() ? juce::String ("none") : parts.joinIntoString ("; ");
}
} // namespace Monitors
