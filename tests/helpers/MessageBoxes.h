#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The message boxes that are showing (on Linux the framework draws them as alert windows). Call
// on the message thread.
namespace MessageBoxes
{
struct Shown
{
    juce::String title, message;
};

std::vector<Shown> showing();

// Dismisses every box that is showing, as its "OK" button would.
void dismissAll();
} // namespace MessageBoxes
