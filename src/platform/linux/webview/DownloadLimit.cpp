/*
 * Keeps the start times of the last minute; a full minute refuses, and std::exchange tells only
 * the first refusal after a save.
 */
#include "DownloadLimit.h"

#include <utility>

DownloadLimit::Verdict DownloadLimit::ask (std::uint32_t now)
{
    while (! recent.empty() && now - recent.front() >= 60000)
        recent.pop_front();

    if ((int) recent.size() >= perMinute)
        return std::exchange (told, true) ? Verdict::refuseQuietly : Verdict::refuseAndTell;

    recent.push_back (now);
    told = false;
    return Verdict::save;
}
