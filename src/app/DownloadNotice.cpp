/*
 * Shows a timed notice about one download's result. show() builds the text from the file and
 * error, restarts the timer and reports becoming visible. The timer or the close button then hides
 * it through close(), which always reports the change.
 */
#include "DownloadNotice.h"

#include "../shared/DesktopLauncher.h"
#include "../style/PanelColours.h"

namespace
{
constexpr int margin = 5;
constexpr int openWidth = 110;
constexpr int closeWidth = 30;
} // namespace

DownloadNotice::DownloadNotice()
{
    for (auto* button : { &openFolderButton, &closeButton })
    {
        PanelColours::applyTo (*button);
        addAndMakeVisible (*button);
    }

    openFolderButton.setButtonText ("Open folder");
    closeButton.setButtonText (juce::String::fromUTF8 ("\xc3\x97"));
    openFolderButton.onClick = [this] { DesktopLauncher::openFolder (folder); };
    closeButton.onClick = [this] { close(); };
}

DownloadNotice::~DownloadNotice() = default;

void DownloadNotice::paint (juce::Graphics& g)
{
    g.fillAll (PanelColours::notice);
    g.setColour (PanelColours::stripText);
    g.setFont (g.getCurrentFont().withHeight (14.0f));
    // The text stops short of both buttons and their three margins (110 + 30 + 15 = 155 pixels),
    // even when Open folder is hidden.
    g.drawText (text, getLocalBounds().reduced (12, 0).withTrimmedRight (openWidth + closeWidth + 3 * margin), juce::Justification::centredLeft, true);
}

void DownloadNotice::resized()
{
    auto row = getLocalBounds().reduced (margin);
    closeButton.setBounds (row.removeFromRight (closeWidth));
    row.removeFromRight (margin);
    openFolderButton.setBounds (row.removeFromRight (openWidth));
}

void DownloadNotice::show (const juce::File& file, const juce::String& error)
{
    folder = file.getParentDirectory();
    text = error.isEmpty() ? "Saved \"" + file.getFileName() + "\" in " + folder.getFullPathName()
                           : "\"" + file.getFileName() + "\" could not be saved in " + folder.getFullPathName() + ": " + error;
    // Open folder is offered only when the parent folder exists as a directory.
    openFolderButton.setVisible (folder.isDirectory());
    repaint();
    // Each call restarts the 15-second countdown, so a second download keeps the notice up for its
    // full time.
    startTimer (shownForMs);

    // onVisibilityChange fires here only when the notice becomes visible, not when a notice
    // already shown just changes its text.
    if (! isVisible())
    {
        setVisible (true);

        if (onVisibilityChange != nullptr)
            onVisibilityChange();
    }
}

void DownloadNotice::timerCallback()
{
    close();
}

void DownloadNotice::close()
{
    stopTimer();
    setVisible (false);

    if (onVisibilityChange != nullptr)
        onVisibilityChange();
}
