/*
 * Paints components into images and counts the pixels that pass colour tests, for assertions on
 * what a component draws.
 */
#include "Rendering.h"

namespace Rendering
{
juce::Image render (juce::Component& component, juce::Colour background)
{
    // jmax keeps the image at least 1x1 for a component of zero size; true clears it to
    // transparent before the background is filled in.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    // true ignores the component's alpha level, so it paints as if fully opaque.
    component.paintEntireComponent (g, true);
    return image;
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // All four channels, alpha included, must be within the tolerance: with 3, 0xff102030 is near
    // 0xff132333, but 0xff142030 is not, since red differs by 4.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

int count (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& condition)
{
    int found = 0;
    // Clipping to the image keeps getPixelAt in range; an area wholly outside the image counts 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (condition (image.getPixelAt (x, y)))
                ++found;

    return found;
}

bool anyDiffers (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    return count (image, area, [&] (juce::Colour c) { return ! near (c, colour, tolerance); }) > 0;
}
} // namespace Rendering

// Google Test finds this PrintTo in the juce namespace by argument-dependent lookup;
// toDisplayString (true) includes alpha, which gives eight hex digits.
void juce::PrintTo (const Colour& colour, std::ostream* os)
{
    *os << "0x" << colour.toDisplayString (true).toLowerCase();
}
