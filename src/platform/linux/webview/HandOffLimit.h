#pragma once

#include <cstdint>
#include <deque>

// When a page of another server may be handed to the desktop's browser. A browser opens nothing
// that the user did not ask for with a click or a key, and one window for one click: a page that
// opens windows or goes elsewhere from a timer, or a thousand times from one click, must not start
// a thousand browsers (nor the programs that start them). So a hand-over needs the engine to say
// that the user's gesture led to it, and a click or key of the user's that no hand-over has taken
// yet; at most perMinute go a minute, and at most maxRunning openers are starting at once.
class HandOffLimit final
{
public:
    static constexpr int perMinute = 6;
    static constexpr int maxRunning = 2;

    enum class Verdict
    {
        handOver,
        noGesture,
        tooMany
    };

    // The user clicked or pressed a key in the page or one of its windows.
    void userActed() noexcept { unusedGesture = true; }

    Verdict ask (bool byUserGesture, std::uint32_t now);

    // An opener that was started has ended, or has run long enough to be a browser of its own
    // (xdg-open runs the browser in its own process where none ran).
    void openerEnded();

private:
    std::deque<std::uint32_t> recent;
    int running = 0;
    bool unusedGesture = false;
};
