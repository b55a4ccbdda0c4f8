#pragma once

#include <juce_core/juce_core.h>

// Keeps the desktop from blanking and locking the screen while it lives. Desktops run their own
// idle timers besides the X server's screen saver, and programs hold them off through the session
// bus (org.freedesktop.ScreenSaver.Inhibit, which GNOME, KDE, Xfce and Cinnamon implement); the
// hold is released when this goes (or the program ends). Without a session bus, or a desktop
// that offers the interface, it does nothing.
class ScreenSaverInhibitor final
{
public:
    ScreenSaverInhibitor (const juce::String& applicationName, const juce::String& reason);
    ~ScreenSaverInhibitor();

    bool isHoldingOff() const noexcept { return cookie != 0; }

    ScreenSaverInhibitor (const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator= (const ScreenSaverInhibitor&) = delete;

private:
    struct Bus;
    std::unique_ptr<Bus> bus;
    juce::uint32 cookie = 0;
};
