#pragma once

#include "../style/YubTextButton.h"

#include <functional>

// A line of the selector panel that says what the client is doing with a connection
// ("Connecting to Main Stage (10.0.0.5)…", "Waiting for 10.0.0.5…") with a "Cancel" control
// beside it that stops that, the two centred together.
class ConnectionStatusLine final : public juce::Component
{
public:
    ConnectionStatusLine();
    ~ConnectionStatusLine() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows the line with this text; onCancel runs when the user cancels.
    void show (const juce::String& text, std::function<void()> onCancel);
    void hide();

    // What a click on "Cancel" does.
    void cancel();

    const juce::String& getText() const noexcept { return text; }

    static constexpr int height = 26, gap = 12, cancelWidth = 70;

    YubTextButton cancelButton;

private:
    juce::Font getFont() const;

    juce::String text;
    juce::Rectangle<int> textArea;
    std::function<void()> onCancel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionStatusLine)
};
