#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Asks the user for a server address in a small dialog: the message, one text field with the
// placeholder "0.0.0.0" and the buttons "OK" and "Cancel". Exactly one of the callbacks runs, at
// most once and on the message thread: onAddress with the text as typed when the dialog ends with
// "OK", onCancel in every other case; an empty callback is skipped. The dialog is attached to the
// window of peer where there is one. May be called from any thread; a call off the message thread
// is posted to it, and the caller keeps peer alive until then.
void ShowNativeDialogAndReturnIpOrCancel (const juce::String& message,
                                          std::function<void (const juce::String&)> onAddress,
                                          std::function<void()> onCancel,
                                          juce::ComponentPeer* peer);
