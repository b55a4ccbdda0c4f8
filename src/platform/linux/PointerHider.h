#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hides the pointer once it has not moved for idleMs over a window, the page in it included, and
// shows it again as soon as it moves. The pointer's position is polled, since over the page it is
// in another program's window (the web child's), which also sets cursors of its own. On X11 it is
// hidden with XFixes, whatever cursor a window shows, and the X server shows it again by itself
// should the client end; elsewhere the framework hides it until it moves.
class PointerHider final : private juce::Timer
{
public:
    // window: the top-level component whose area counts.
    explicit PointerHider (juce::Component& window);
    ~PointerHider() override;

    void setActive (bool shouldBeActive);
    bool isHidden() const noexcept { return hidden; }

    static constexpr int idleMs = 3000, pollMs = 100;

private:
    void timerCallback() override;
    void setHidden (bool shouldBeHidden);

    juce::Component& window;
    juce::Point<int> lastPosition;
    juce::uint32 lastMotion = 0;
    bool hidden = false;
    unsigned long hiddenOver = 0; // the native window the X server hides it for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointerHider)
};
