#include "ConnectionLostStrip.h"

#include "../style/PanelColours.h"

namespace
{
constexpr int margin = 6;
constexpr int buttonWidth = 100;
constexpr int connectWidth = 120;
} // namespace

ConnectionLostStrip::ConnectionLostStrip()
{
    for (auto* button : { &connectButton, &sessionsButton })
        PanelColours::applyTo (*button);

    connectButton.setButtonText ("Connect there");
    sessionsButton.setButtonText ("Sessions");
    addChildComponent (connectButton);
    addAndMakeVisible (sessionsButton);
}

ConnectionLostStrip::~ConnectionLostStrip() = default;

void ConnectionLostStrip::paint (juce::Graphics& g)
{
    const auto buttons = (sessionsButton.isVisible() ? buttonWidth + margin : 0) + (connectButton.isVisible() ? connectWidth + margin : 0);
    g.fillAll (PanelColours::lostStrip);
    g.setColour (PanelColours::stripText);
    g.setFont (g.getCurrentFont().withHeight (15.0f));
    g.drawText (getText(), getLocalBounds().reduced (12, 0).withTrimmedRight (buttons), juce::Justification::centredLeft, true);
}

void ConnectionLostStrip::resized()
{
    auto row = getLocalBounds().reduced (margin);
    sessionsButton.setBounds (row.removeFromRight (buttonWidth));
    row.removeFromRight (margin);
    connectButton.setBounds (row.removeFromRight (connectWidth));
}

void ConnectionLostStrip::show (const juce::String& name, const juce::String& announcedFrom, bool answersAgain)
{
    serverName = name;
    movedTo = announcedFrom;
    serverAnswers = answersAgain;
    connectButton.setVisible (buttonsOffered && movedTo.isNotEmpty());
    sessionsButton.setVisible (buttonsOffered);
    setVisible (true);
    repaint();
}

void ConnectionLostStrip::offerButtons (bool shouldOffer)
{
    buttonsOffered = shouldOffer;
    connectButton.setVisible (buttonsOffered && movedTo.isNotEmpty());
    sessionsButton.setVisible (buttonsOffered);
    repaint();
}

juce::String ConnectionLostStrip::getText() const
{
    if (movedTo.isNotEmpty())
        return serverName + " is now announced from " + movedTo;

    if (serverAnswers)
        return serverName + " answers again; its page is reconnecting" + juce::String::fromUTF8 ("\xe2\x80\xa6");

    return "Connection to " + serverName + " lost. Reconnecting" + juce::String::fromUTF8 ("\xe2\x80\xa6");
}
