/*
 * Paints the panel's text button and handles its keys. The fill takes the toggle-state colour,
 * brightened or darkened for hover or press, and the look-and-feel draws background and text, with
 * an on-dot between them and a focus ring last. The ring depends on one flag shared by every
 * button. The flag turns on the first time the focus moves by Tab or through keyboardMovedFocus,
 * and from then on the ring shows on whichever of these buttons holds the focus.
 */
#include "YubTextButton.h"

namespace
{
// The look-and-feel's corner size of button fills; the ring follows the fill's corners.
constexpr float fillCornerSize = 7.0f;
constexpr float ringThickness = 2.0f;
const juce::Colour ringColour = juce::Colours::white.withAlpha (0.85f);
} // namespace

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
        // The dot is 8 px across, its left edge 20 px in from the right edge, centred vertically.
        g.fillEllipse ((float) getWidth() - 20.0f, (float) getHeight() * 0.5f - 4.0f, 8.0f, 8.0f);
    }

    lf.drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (showsFocusRing())
    {
        // Inside the button, over its edge: the layout around it stays as it is. Where the button
        // joins another, the ring is square as the fill is.
        const auto inset = ringThickness * 0.5f;
        // The stroke is centred on the line inset by half its thickness, so its outer edge meets
        // the fill's, and a corner of 7 − 1 = 6 keeps it concentric with the fill's rounded
        // corners.
        const auto corner = fillCornerSize - inset;
        const auto left = isConnectedOnLeft(), right = isConnectedOnRight(), top = isConnectedOnTop(), bottom = isConnectedOnBottom();
        const auto area = getLocalBounds().toFloat().reduced (inset);
        juce::Path ring;
        // A corner is rounded only where neither side meeting there joins another button: one
        // connected on its left gets square top-left and bottom-left corners.
        ring.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        g.setColour (ringColour);
        g.strokePath (ring, juce::PathStrokeType (ringThickness));
    }
}

bool YubTextButton::keyPressed (const juce::KeyPress& key)
{
    // Space clicks at once, when pressed; every other key goes to the base class.
    if (key == juce::KeyPress::spaceKey && isEnabled())
    {
        triggerClick();
        return true;
    }

    return juce::TextButton::keyPressed (key);
}

void YubTextButton::focusGained (FocusChangeType cause)
{
    // Only a move by Tab turns the ring on; a focus given by a click or by code leaves the flag as
    // it is.
    if (cause == focusChangedByTabKey)
        keyboardMovedFocus();

    juce::TextButton::focusGained (cause);
}

void YubTextButton::keyboardMovedFocus()
{
    // The flag only ever goes from off to on, so later calls return here. The focused component is
    // repainted because it already holds the focus when the flag changes, and its ring would not
    // otherwise show until its next paint.
    if (std::exchange (focusIsShown, true))
        return;

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->repaint();
}
