/*
 * Paints a title-bar symbol in the button's one colour, using the toggled path while the toggle
 * state is on, scaled into a square centred in the button, over a faint wash while hovered.
 */
#include "YUB_DocumentWindowButton.h"

YUB_DocumentWindowButton::YUB_DocumentWindowButton (const juce::String& name, juce::Colour c, const juce::Path& normal, const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

YUB_DocumentWindowButton::~YUB_DocumentWindowButton() = default;

void YUB_DocumentWindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A disabled or pressed button draws its symbol in the same colour, partly transparent.
    g.setColour ((! isEnabled() || shouldDrawButtonAsDown) ? colour.withAlpha ((juce::uint8) 0x99) : colour);

    // The title bar behind shows through; only the hover wash is painted under the symbol.
    if (shouldDrawButtonAsHighlighted)
        g.fillAll (juce::Colour (0x1affffff));

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto side = getHeight();
    // The square is as tall as the button and loses 30 % of its side on each edge, so a
    // 20-pixel-high button fits its symbol into 8 × 8 pixels.
    const auto area = juce::Rectangle<int> ((getWidth() - side) / 2, 0, side, side).toFloat().reduced ((float) side * 0.3f);

    g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}
