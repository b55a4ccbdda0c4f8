#pragma once

#include <juce_core/juce_core.h>

// The box of every failure that the user is told of: the warning icon, a title, a message and
// one "OK" button. It belongs to no window, and nothing waits for the answer.
void ShowWarningBox (const juce::String& title, const juce::String& message);
