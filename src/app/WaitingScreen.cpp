/*
 * Paints a two-part notice over the panel colour and keeps the keyboard focus while showing. It
 * takes the focus when it becomes visible, and takes it back whenever its own window gets the
 * focus; it listens to the desktop from construction to destruction. show only stores the texts
 * and repaints.
 */
#include "WaitingScreen.h"

#include "../style/PanelColours.h"

WaitingScreen::WaitingScreen()
{
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WaitingScreen::~WaitingScreen()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void WaitingScreen::visibilityChanged()
{
    if (isShowing())
        grabKeyboardFocus();
}

void WaitingScreen::globalFocusChanged (juce::Component* focusedComponent)
{
    // A window that gets the focus keeps it for itself; while the screen shows, the keys are its.
    if (focusedComponent != nullptr && focusedComponent == getTopLevelComponent() && isShowing())
        grabKeyboardFocus();
}

void WaitingScreen::paint (juce::Graphics& g)
{
    g.fillAll (PanelColours::content);

    // Sized by the screen: a sixteenth of its height for the headline, within bounds.
    const auto headlineHeight = juce::jlimit (28.0f, 96.0f, (float) getHeight() / 16.0f);
    // For a screen 1080 pixels high, the headline is 67.5 pixels and the detail 30.4. The headline
    // stays at 28 below 448 pixels of height and at 96 above 1536.
    const auto detailHeight = juce::jmax (18.0f, headlineHeight * 0.45f);
    auto area = getLocalBounds().reduced (getWidth() / 12, 0);
    // The headline sits at the foot of the upper half, in a box 2.6 headlines tall for up to two
    // lines; the detail starts 0.6 headlines below the middle.
    auto upper = area.removeFromTop (getHeight() / 2);

    g.setColour (PanelColours::brightText);
    g.setFont (juce::FontOptions (headlineHeight, juce::Font::bold));
    g.drawFittedText (headline, upper.removeFromBottom ((int) (headlineHeight * 2.6f)), juce::Justification::centredBottom, 2, 0.9f);

    g.setColour (PanelColours::brightText.withMultipliedAlpha (0.75f));
    g.setFont (juce::FontOptions (detailHeight));
    g.drawFittedText (detail, area.withTrimmedTop ((int) (headlineHeight * 0.6f)).removeFromTop ((int) (detailHeight * 5.0f)), juce::Justification::centredTop, 4, 0.9f);
}

void WaitingScreen::show (const juce::String& headlineToShow, const juce::String& detailToShow)
{
    headline = headlineToShow;
    detail = detailToShow;
    repaint();
}
