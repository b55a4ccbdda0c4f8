#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Pictures of components for tests that look at pixels.
namespace Rendering
{
// The component and its children as they paint themselves, over a background colour.
juce::Image render (juce::Component& component, juce::Colour background = juce::Colour (0xff1e1e1e));

// Whether two colours match within a small tolerance per channel (anti-aliasing, rounding).
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3);

// How many pixels of the area satisfy the condition.
int count (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& condition);

// Whether any pixel of the area differs from the colour by more than the tolerance.
bool anyDiffers (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3);
} // namespace Rendering

// Prints a colour as 0xAARRGGBB in test failures.
namespace juce
{
void PrintTo (const Colour& colour, std::ostream* os);
}
