/*
 * Draws the strip's message beside a right-aligned row of buttons and picks which buttons appear
 * from the last Strip state and from whether buttons are offered. show() and offerButtons() both
 * go through updateButtons(), which sets visibility and then lays the row out again. paint() sums
 * the widths of the visible buttons, so the text leaves room for exactly those.
 */
#include "ConnectionLostStrip.h"

#include "../style/PanelColours.h"

namespace
{
constexpr int margin = 6;
constexpr int buttonWidth = 100;
constexpr int connectWidth = 120;
constexpr int maxOfferWidth = 320;

const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

// Wide enough for its text, within reason: a long name is cut with an ellipsis.
int widthFor (const juce::TextButton& button)
{
    const auto font = juce::Font (juce::FontOptions (15.0f));
    // Text width plus 32 pixels of padding, clamped to 100..320. A 200-pixel text gets 232, a
    // 20-pixel one gets 100, and any text over 288 pixels gets 320.
    return juce::jlimit (buttonWidth, maxOfferWidth, juce::GlyphArrangement::getStringWidthInt (font, button.getButtonText()) + 32);
}
} // namespace

ConnectionLostStrip::ConnectionLostStrip()
{
    for (auto* button : { &connectButton, &switchButton, &returnButton, &sessionsButton })
        PanelColours::applyTo (*button);

    connectButton.setButtonText ("Connect there");
    sessionsButton.setButtonText ("Sessions");
    // The three offer buttons start hidden; updateButtons() decides when they show.
    addChildComponent (connectButton);
    addChildComponent (switchButton);
    addChildComponent (returnButton);
    addAndMakeVisible (sessionsButton);
}

ConnectionLostStrip::~ConnectionLostStrip() = default;

void ConnectionLostStrip::paint (juce::Graphics& g)
{
    // Each visible button takes its width plus one margin off the text area, so the message stops
    // before the buttons.
    auto buttons = 0;

    for (auto* button : { &connectButton, &switchButton, &returnButton, &sessionsButton })
        if (button->isVisible())
            buttons += button->getWidth() + margin;

    g.fillAll (strip.lost ? PanelColours::lostStrip : PanelColours::standInStrip);
    g.setColour (PanelColours::stripText);
    g.setFont (g.getCurrentFont().withHeight (15.0f));
    g.drawText (getText(), getLocalBounds().reduced (12, 0).withTrimmedRight (buttons), juce::Justification::centredLeft, true);
}

void ConnectionLostStrip::resized()
{
    auto row = getLocalBounds().reduced (margin);
    // Sessions keeps the right edge. The visible others are packed leftward from it in the order
    // connect, switch, return, so a hidden one leaves no gap.
    sessionsButton.setBounds (row.removeFromRight (buttonWidth));

    for (auto* button : { &connectButton, &switchButton, &returnButton })
    {
        if (! button->isVisible())
            continue;

        row.removeFromRight (margin);
        button->setBounds (row.removeFromRight (button == &connectButton ? connectWidth : widthFor (*button)));
    }
}

void ConnectionLostStrip::show (const SessionConnection::Strip& newStrip)
{
    strip = newStrip;
    switchButton.setButtonText ("Switch to " + strip.backupName + " at " + strip.backupAddress);
    returnButton.setButtonText ("Return to " + strip.mainName);
    updateButtons();
    setVisible (true);
    repaint();
}

void ConnectionLostStrip::offerButtons (bool shouldOffer)
{
    buttonsOffered = shouldOffer;
    updateButtons();
    repaint();
}

void ConnectionLostStrip::updateButtons()
{
    // Connect needs lost and a new address, and switch needs lost and a backup address. Return
    // needs only mainIsBack, whether lost or not. All of them need buttonsOffered.
    connectButton.setVisible (buttonsOffered && strip.lost && strip.movedTo.isNotEmpty());
    switchButton.setVisible (buttonsOffered && strip.lost && strip.backupAddress.isNotEmpty());
    returnButton.setVisible (buttonsOffered && strip.mainIsBack);
    sessionsButton.setVisible (buttonsOffered);
    resized();
}

juce::String ConnectionLostStrip::getText() const
{
    // While not lost, the text is about a standing-in backup. While lost, a known new address
    // outranks answersAgain, which outranks the plain reconnecting message.
    if (! strip.lost)
        return strip.mainIsBack ? strip.mainName + " is back at " + strip.mainAddress
                                : "Backup: " + strip.name + " stands in for " + strip.mainName;

    if (strip.movedTo.isNotEmpty())
        return strip.name + " is now announced from " + strip.movedTo;

    if (strip.answersAgain)
        return strip.name + " answers again; its page is reconnecting" + ellipsis;

    return "Connection to " + strip.name + " lost. Reconnecting" + ellipsis;
}
