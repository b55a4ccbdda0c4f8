/*
 * A hand-over spends the user's one unused gesture; running counts openers started and not yet
 * ended, and recent holds the hand-over times of the last minute.
 */
#include "HandOffLimit.h"

HandOffLimit::Verdict HandOffLimit::ask (bool byUserGesture, std::uint32_t now)
{
    if (! byUserGesture)
        return Verdict::noGesture;

    while (! recent.empty() && now - recent.front() >= 60000)
        recent.pop_front();

    // Any of the three refuses without spending the gesture.
    if (! unusedGesture || running >= maxRunning || (int) recent.size() >= perMinute)
        return Verdict::tooMany;

    unusedGesture = false;
    recent.push_back (now);
    ++running;
    return Verdict::handOver;
}

void HandOffLimit::openerEnded()
{
    if (running > 0)
        --running;
}
