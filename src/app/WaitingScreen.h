#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a screen in show mode says in place of the list while no page can be shown: in large type,
// what the client waits for ("Waiting for Main Stage (10.0.0.5)…", "Connecting to…"), and below it,
// smaller, why ("Connection failed: … Trying again in 4 s."). Readable from across a room; there
// is nothing to click. It has the keyboard whenever it is shown, as the list has it, so that the
// client's keys reach the window and nothing of the list under it.
class WaitingScreen final : public juce::Component,
                            private juce::FocusChangeListener
{
public:
    WaitingScreen();
    ~WaitingScreen() override;

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    void show (const juce::String& headline, const juce::String& detail);

    const juce::String& getHeadline() const noexcept { return headline; }
    const juce::String& getDetail() const noexcept { return detail; }

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::String headline, detail;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaitingScreen)
};
