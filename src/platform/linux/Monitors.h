#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// The monitors of the desktop, as the operator names them for show mode: on X11 RandR's monitors
// (what "xrandr --listmonitors" lists, in its order and with its names, also the monitors made
// with "xrandr --setmonitor"); elsewhere the framework's displays, named by their numbers. Areas
// are in the framework's logical pixels, as windows are placed.
namespace Monitors
{
struct Monitor
{
    juce::String name;
    int number = 0;
    juce::Rectangle<int> area;
};

std::vector<Monitor> list();

// The monitor with this name, or this number; nothing where there is none (unplugged, say).
std::optional<Monitor> find (const juce::String& nameOrNumber);

// The monitor that holds most of this area.
std::optional<Monitor> holding (juce::Rectangle<int> area);

// "left 0,0 640x800; right 640,0 640x800", for the log.
juce::String describe (const std::vector<Monitor>& monitors);
} // namespace Monitors
