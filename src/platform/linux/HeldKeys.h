#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a key and its modifiers are held down on the keyboard now, whichever window has the
// keyboard: while the page is shown its keys go to the web child's window, and the client hears
// of a press but of no release. On X11 the X server's keyboard is asked (XQueryKeymap); elsewhere
// the framework's own record of the keys is.
namespace HeldKeys
{
bool areDown (const juce::KeyPress& key);
} // namespace HeldKeys
