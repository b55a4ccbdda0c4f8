#include "YubTextButton.h"

void YubTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = findColour (getToggleState() ? buttonOnColourId : buttonColourId);

    if (getState() == buttonOver)
        colour = colour.withMultipliedBrightness (1.2f);
    else if (getState() == buttonDown)
        colour = colour.withMultipliedBrightness (0.9f);

    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (getToggleState())
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse ((float) getWidth() - 20.0f, (float) getHeight() * 0.5f - 4.0f, 8.0f, 8.0f);
    }

    lf.drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 6.0f, 2.0f);
    }
}
