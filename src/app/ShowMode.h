#pragma once

#include "../platform/linux/PointerHider.h"
#include "ShowModeSetting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The window's part of show mode, for a screen that shows one session all night with nobody at
// the keyboard: the window in the window manager's full-screen state on the operator's monitor
// (kept there: a window manager that drops it, or a monitor that comes back, gets it again), the
// pointer hidden while it rests over the window, and the keys of a show. F11 does nothing; a tap
// of Alt+Home does nothing either: holding it for 2 s is the operator's way back to the list.
// Ctrl+Shift+F12 turns show mode on, and off again from the list only, so that a passer-by at
// the page cannot. What the client does by itself for the session is the SessionKeeper's.
class ShowMode final : private juce::MultiTimer
{
public:
    // content: the window's content component; setting must outlive this.
    ShowMode (juce::Component& content, ShowModeSetting& setting);
    ~ShowMode() override;

    // At start: on where --show asked for it or the stored setting says so (--show stores
    // nothing); monitor: --screen's name or number, or empty for the monitor the window is on.
    void start (bool askedOn, const juce::String& monitor);

    bool isOn() const noexcept { return on; }

    // The operator's turn, stored for the next start.
    void setOn (bool shouldBeOn);

    // A key that the window heard, from the page too; true where it is show mode's. listShown:
    // the list is shown (the operator is there).
    bool keyPressed (const juce::KeyPress& key, bool listShown);

    std::function<void (bool isOn)> onChanged;
    std::function<void()> onWayBack; // the operator held Alt+Home

    static const juce::KeyPress wayBackKey, toggleKey;
    static constexpr int holdMs = 2000, holdPollMs = 50, placeCheckMs = 500;

private:
    enum TimerId
    {
        placeTimer,
        holdTimer
    };

    void timerCallback (int timerId) override;
    void apply();
    void keepFullScreen();
    void pollHold();

    juce::Component& content;
    ShowModeSetting& setting;
    PointerHider pointer;
    bool on = false;
    juce::String monitorName;

    // The chord held since holdBegan; the way back is taken once per hold.
    bool holding = false, tookWayBack = false;
    juce::uint32 holdBegan = 0;

    // What was last said of the window's place, so that the log says each change once.
    juce::String lastPlaceReport;
    juce::uint32 lastPlaceChange = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowMode)
};
