#pragma once

#include "ChildProcess.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

// A virtual X display of the test's own (Xvfb on a free display number), for what must start
// from a display on which nothing has run yet, and a window manager (openbox) on it when the
// test asks for one. Both end with the object, by their process ids.
class PrivateDisplay final
{
public:
    struct Setup
    {
        // The screen's size and depth, as Xvfb takes it.
        std::string screen = "1280x800x24";

        // More of Xvfb's options (for example "-extension NAME", a display without that extension).
        std::vector<std::string> serverOptions;

        // Monitors on the screen, as RandR has them ("xrandr --setmonitor", as a second screen
        // would add one), by name; they are there before the window manager starts.
        std::vector<std::pair<std::string, juce::Rectangle<int>>> monitors;

        // The screen's memory also in a file (Xvfb -fbdir), for what only it shows: the pointer.
        bool framebufferFile = false;
    };

    explicit PrivateDisplay (const std::string& screen = "1280x800x24", const std::vector<std::string>& serverOptions = {});
    explicit PrivateDisplay (const Setup& setup);
    ~PrivateDisplay();

    // ":N", or empty when Xvfb did not start.
    const std::string& name() const { return displayName; }

    // Starts openbox and waits until it manages the display; false if it did not.
    bool startWindowManager();

    // Runs a program on this display (wmctrl, xdotool, ...) and gives its exit status and output.
    struct Outcome
    {
        std::optional<int> status;
        std::vector<std::string> lines;
    };

    Outcome run (std::vector<std::string> arguments) const;

    // An area of the screen as the display's memory holds it, with the pointer drawn in: Xvfb
    // draws the pointer into the screen's memory, and takes it out for what a program reads of the
    // screen (X11Screen::capture). Only with Setup::framebufferFile; an invalid image without.
    juce::Image framebuffer (juce::Rectangle<int> area) const;

private:
    std::unique_ptr<ChildProcess> server, windowManager;
    std::string displayName;
    juce::File framebufferFolder;
};
