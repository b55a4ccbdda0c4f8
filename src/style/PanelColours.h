#pragma once

#include "../shared/PropertyIDs.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The colours of the selector panel and of what the client shows around a session's page, named
// once. The toggled-on fill, toggleOnColour, is also the look-and-feel's accent.
namespace PanelColours
{
// The main window's background, and the main component's, where no child paints.
inline const juce::Colour window { 0xff0f0f0f };
inline const juce::Colour content { 0xff1e1e1e };

inline const juce::Colour button { 0xff3c3c3c };
inline const juce::Colour list { 0xff282828 };
inline const juce::Colour dimText { 0xff646464 };
inline const juce::Colour brightText { 0xffc8c8c8 };

// The strip that says that the shown page's server has stopped answering.
inline const juce::Colour lostStrip { 0xff8a5300 };

// The same strip while a backup's page stands in for its main's.
inline const juce::Colour standInStrip { 0xff1d4f91 };

// The line that says what a download saved.
inline const juce::Colour notice { 0xff2a3346 };

// The text on the strip and on the download line.
inline const juce::Colour stripText = juce::Colours::white;

// Every button of the panel and around the page: its two fills, and the keyboard focus by Tab
// but not by a click, which leaves the keys where they were (with the page, or with the list,
// where Return connects, whatever was clicked last).
inline void applyTo (juce::Button& b)
{
    b.setColour (juce::TextButton::buttonColourId, button);
    b.setColour (juce::TextButton::buttonOnColourId, toggleOnColour);
    b.setWantsKeyboardFocus (true);
    b.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace PanelColours
