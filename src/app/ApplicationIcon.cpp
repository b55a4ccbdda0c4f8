/*
 * Renders the built-in SVG icon text into a transparent square ARGB image of the requested size,
 * centred and scaled to fit; without a drawable, the image is empty.
 */
#include "ApplicationIcon.h"

namespace ApplicationIcon
{
juce::Image create (int size)
{
    const auto drawable = juce::Drawable::createFromSVG (*juce::parseXML (juce::String::fromUTF8 (svgText)));

    if (drawable == nullptr)
        return {};

    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    drawable->drawWithin (g, icon.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return icon;
}
} // namespace ApplicationIcon
