#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

// A virtual X display of the test's own (Xvfb on a free display number), for what must start
// from a display on which nothing has run yet, and a window manager (openbox) on it when the
// test asks for one. Both end with the object, by their process ids.
class PrivateDisplay final
{
public:
    // screen: the screen's size and depth, as Xvfb takes it; serverOptions: more of Xvfb's
    // options (for example "-extension NAME", a display without that extension).
    explicit PrivateDisplay (const std::string& screen = "1280x800x24", const std::vector<std::string>& serverOptions = {});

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

private:
    std::unique_ptr<ChildProcess> server, windowManager;
    std::string displayName;
};
