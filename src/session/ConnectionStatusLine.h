#pragma once

#include "../style/YubTextButton.h"

#include <functional>

// A line of the selector panel that says what the client is doing with a connection
// ("Connecting to Main Stage (10.0.0.5)…", "Waiting for 10.0.0.5…"), centred, with a "Cancel"
// control under it that stops that.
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

    static constexpr int textHeight = 20, gap = 6, cancelWidth = 70, cancelHeight = 26;
    static constexpr int height = textHeight + gap + cancelHeight;

    YubTextButton cancelButton;

private:
    juce::String text;
    std::function<void()> onCancel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionStatusLine)
};
