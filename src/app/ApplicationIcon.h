#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The client's icon, the same picture as the desktop entry's (packaging/linux/quorel-client.svg,
// built in), for the window manager to show on the window, in task switchers and docks.
namespace ApplicationIcon
{
// The icon drawn at size x size pixels; an invalid image if the picture cannot be read.
juce::Image create (int size);

// The picture's SVG text.
extern const char* const svgText;
} // namespace ApplicationIcon
