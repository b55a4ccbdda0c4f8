#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Full screen as browsers mean it (F11, a page's requestFullscreen): the window covers the whole
// screen, without its frame and above the desktop's panels. The framework's full screen on Linux
// is a maximised window, frame and panels kept; so the window manager is asked for its
// full-screen state (_NET_WM_STATE_FULLSCREEN), and without a window manager that offers it the
// window takes the screen's area itself. Elsewhere it is the framework's full screen.
namespace FullScreenWindow
{
bool isOn (juce::ResizableWindow& window);
void set (juce::ResizableWindow& window, bool shouldBeOn);

// Full screen on one monitor (its area in logical pixels): the window is moved onto it first, so
// that the window manager fills that monitor with it; without a window manager that offers full
// screen, the window takes the monitor's area itself.
void setOn (juce::ResizableWindow& window, juce::Rectangle<int> monitorArea);

// Whether the window is full screen over that monitor's area.
bool fills (juce::ResizableWindow& window, juce::Rectangle<int> monitorArea);
} // namespace FullScreenWindow
