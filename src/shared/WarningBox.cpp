/*
 * Shows the box asynchronously, with no parent window and no completion callback.
 */
#include "WarningBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

void ShowWarningBox (const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, nullptr, nullptr);
}
