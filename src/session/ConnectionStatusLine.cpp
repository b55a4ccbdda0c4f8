#include "ConnectionStatusLine.h"

#include "../style/PanelColours.h"

ConnectionStatusLine::ConnectionStatusLine()
{
    cancelButton.setButtonText ("Cancel");
    PanelColours::applyTo (cancelButton);
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (cancelButton);
    setInterceptsMouseClicks (false, true);
}

ConnectionStatusLine::~ConnectionStatusLine() = default;

void ConnectionStatusLine::paint (juce::Graphics& g)
{
    g.setColour (PanelColours::brightText);
    g.setFont (g.getCurrentFont().withHeight (14.0f));
    g.drawText (text, getLocalBounds().removeFromTop (textHeight), juce::Justification::centred, true);
}

void ConnectionStatusLine::resized()
{
    cancelButton.setBounds (getLocalBounds().removeFromBottom (cancelHeight).withSizeKeepingCentre (cancelWidth, cancelHeight));
}

void ConnectionStatusLine::show (const juce::String& newText, std::function<void()> cancelled)
{
    text = newText;
    onCancel = std::move (cancelled);
    setVisible (true);
    repaint();
}

void ConnectionStatusLine::hide()
{
    onCancel = nullptr;
    setVisible (false);
}

void ConnectionStatusLine::cancel()
{
    // Hidden first: the cancellation may show the line again for something else.
    auto cancelled = std::exchange (onCancel, nullptr);
    setVisible (false);

    if (cancelled != nullptr)
        cancelled();
}
