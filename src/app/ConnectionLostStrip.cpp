#include "ConnectionLostStrip.h"

#include "../style/PanelColours.h"

namespace
{
constexpr int margin = 6;
constexpr int buttonWidth = 100;
} // namespace

ConnectionLostStrip::ConnectionLostStrip()
{
    sessionsButton.setButtonText ("Sessions");
    PanelColours::applyTo (sessionsButton);
    addAndMakeVisible (sessionsButton);
}

ConnectionLostStrip::~ConnectionLostStrip() = default;

void ConnectionLostStrip::paint (juce::Graphics& g)
{
    g.fillAll (PanelColours::lostStrip);
    g.setColour (juce::Colours::white);
    g.setFont (g.getCurrentFont().withHeight (15.0f));
    g.drawText (getText(), getLocalBounds().reduced (12, 0).withTrimmedRight (buttonWidth + margin), juce::Justification::centredLeft, true);
}

void ConnectionLostStrip::resized()
{
    sessionsButton.setBounds (getLocalBounds().reduced (margin).removeFromRight (buttonWidth));
}

void ConnectionLostStrip::setServerName (const juce::String& name)
{
    serverName = name;
    repaint();
}

juce::String ConnectionLostStrip::getText() const
{
    return "Connection to " + serverName + " lost. Reconnecting" + juce::String::fromUTF8 ("\xe2\x80\xa6");
}
