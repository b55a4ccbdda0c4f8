/*
 * Polls a condition on the message thread every 5 ms, and lets the message loop run for a while.
 */
#include "MessageThread.h"

#include <thread>

namespace MessageThread
{
bool waitUntil (std::function<bool()> condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (;;)
    {
        // The condition is checked before the deadline is, so even a zero timeout tries it once.
        if (run (condition))
            return true;

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void idle (std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for (duration);
    // The empty call returns only after the loop has handled what was queued before it.
    run ([] {});
}
} // namespace MessageThread
