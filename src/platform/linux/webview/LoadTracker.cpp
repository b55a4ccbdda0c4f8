/*
 * Matches every engine report to one load by keeping the number under way and at most one waiting
 * number. Started, committed and failed take a fresh negative page number when nothing is under
 * way. Finished and waitedTooLong move the waiting number to under way. A failure marks the load,
 * so its later end does not count as a finish.
 */
#include "LoadTracker.h"

#include <utility>

bool LoadTracker::ownerAsks (Number number)
{
    if (underWay.has_value())
    {
        // A second ask while one already waits replaces it: only the latest waiting number is
        // kept.
        waiting = number;
        return false;
    }

    underWay = number;
    underWayFailed = false;
    return true;
}

void LoadTracker::ownerStopped()
{
    waiting.reset();
}

LoadTracker::Number LoadTracker::underWayOrPageLoad()
{
    if (! underWay.has_value())
    {
        // Post-decrement: the first load a page starts itself gets -1, the next -2.
        underWay = nextPageLoad--;
        underWayFailed = false;
    }

    return *underWay;
}

LoadTracker::Number LoadTracker::started()
{
    return underWayOrPageLoad();
}

LoadTracker::Number LoadTracker::committed()
{
    return underWayOrPageLoad();
}

LoadTracker::Failure LoadTracker::failed (bool cancelled)
{
    const auto number = underWayOrPageLoad();
    underWayFailed = true;
    return { number, ! cancelled };
}

LoadTracker::End LoadTracker::finished()
{
    End end;

    if (underWay.has_value() && ! underWayFailed)
        end.finished = underWay;

    underWay.reset();
    underWayFailed = false;

    if (waiting.has_value())
    {
        underWay = std::exchange (waiting, std::nullopt);
        end.loadNow = underWay;
    }

    return end;
}

std::optional<LoadTracker::Number> LoadTracker::waitedTooLong()
{
    if (! waiting.has_value())
        return std::nullopt;

    underWay = std::exchange (waiting, std::nullopt);
    underWayFailed = false;
    return underWay;
}

std::optional<LoadTracker::Number> LoadTracker::engineLost()
{
    const auto lost = underWay;
    underWay.reset();
    underWayFailed = false;
    return lost;
}
