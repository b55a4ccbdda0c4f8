#pragma once

#include "../style/YubTextButton.h"

// The line across the bottom of the window that says what a download of the page saved, and
// where, or why it could not be saved, with "Open folder" and a button that closes it. It goes
// by itself after a while; the page, if shown, moves up to make room for it (nothing can be
// drawn over the page).
class DownloadNotice final : public juce::Component,
                             private juce::Timer
{
public:
    DownloadNotice();
    ~DownloadNotice() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows the notice for a download saved as file, or, with an error, one that failed.
    void show (const juce::File& file, const juce::String& error);
    juce::String getText() const { return text; }

    // Called when the notice shows or goes, so that the owner lays the window out again.
    std::function<void()> onVisibilityChange;

    static constexpr int height = 36;
    static constexpr int shownForMs = 15000;

    YubTextButton openFolderButton;
    YubTextButton closeButton;

private:
    void timerCallback() override;
    void close();

    juce::String text;
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadNotice)
};
