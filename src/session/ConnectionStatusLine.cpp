/*
 * Draws the status text and its Cancel button as one centred row, and holds the callback that a
 * cancel runs once. show sets the text and the callback and lays the row out again at once,
 * because the row's width follows the text. Both hide and cancel drop the callback.
 */
#include "ConnectionStatusLine.h"

#include "../style/PanelColours.h"

ConnectionStatusLine::ConnectionStatusLine()
{
    cancelButton.setButtonText ("Cancel");
    PanelColours::applyTo (cancelButton);
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (cancelButton);
    // The line itself lets clicks through, while its children still get them, so only the button
    // takes clicks.
    setInterceptsMouseClicks (false, true);
}

ConnectionStatusLine::~ConnectionStatusLine() = default;

void ConnectionStatusLine::paint (juce::Graphics& g)
{
    g.setColour (PanelColours::brightText);
    g.setFont (getFont());
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

void ConnectionStatusLine::resized()
{
    // A text too long for the panel is cut short; the control always keeps its room.
    const auto textWidth = juce::jmin ((int) std::ceil (juce::GlyphArrangement::getStringWidth (getFont(), text)),
                                       juce::jmax (0, getWidth() - gap - cancelWidth));
    auto row = getLocalBounds().withSizeKeepingCentre (textWidth + gap + cancelWidth, height);
    textArea = row.removeFromLeft (textWidth);
    cancelButton.setBounds (row.removeFromRight (cancelWidth));
}

juce::Font ConnectionStatusLine::getFont() const
{
    return juce::FontOptions (14.0f);
}

void ConnectionStatusLine::show (const juce::String& newText, std::function<void()> cancelled)
{
    text = newText;
    onCancel = std::move (cancelled);
    resized();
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
