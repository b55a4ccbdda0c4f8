#include "platform/linux/webview/LoadTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The engine's reports and the client's requests, one step each, and what the tracker makes of
// them, one line each: which load a report belongs to, what is reported, what the engine is given.
std::vector<std::string> run (const std::vector<std::string>& steps)
{
    LoadTracker tracker;
    std::vector<std::string> said;

    for (const auto& step : steps)
    {
        const auto space = step.find (' ');
        const auto what = step.substr (0, space);

        if (what == "owner")
        {
            const auto number = std::stoll (step.substr (space + 1));
            said.push_back (tracker.ownerAsks (number) ? "engine loads " + std::to_string (number) : "stop; " + std::to_string (number) + " waits");
        }
        else if (what == "stop")
            tracker.ownerStopped();
        else if (what == "started")
            said.push_back ("started " + std::to_string (tracker.started()));
        else if (what == "committed")
            said.push_back ("committed " + std::to_string (tracker.committed()));
        else if (what == "failed" || what == "cancelled")
        {
            const auto failure = tracker.failed (what == "cancelled");
            said.push_back ((failure.report ? "failed " : "not reported: ") + std::to_string (failure.number));
        }
        else if (what == "finished")
        {
            const auto end = tracker.finished();
            said.push_back (end.finished.has_value() ? "finished " + std::to_string (*end.finished) : "no page");

            if (end.loadNow.has_value())
                said.push_back ("engine loads " + std::to_string (*end.loadNow));
        }
        else if (what == "waited")
        {
            const auto number = tracker.waitedTooLong();
            said.push_back (number.has_value() ? "engine loads " + std::to_string (*number) : "nothing waits");
        }
        else if (what == "lost")
        {
            const auto number = tracker.engineLost();
            said.push_back (number.has_value() ? "lost " + std::to_string (*number) : "nothing lost");
        }
        else
            ADD_FAILURE() << "no such step: " << step;
    }

    return said;
}

struct Case
{
    const char* what;
    std::vector<std::string> steps, said;
};

const Case cases[] = {
    { "the client's load, reported under its number",
      { "owner 1", "started", "committed", "finished" },
      { "engine loads 1", "started 1", "committed 1", "finished 1" } },

    { "a failed load is never also reported as finished",
      { "owner 1", "started", "failed", "finished" },
      { "engine loads 1", "started 1", "failed 1", "no page" } },

    // Connect to a server that hangs, Cancel, Connect again: the stopped load's late end once
    // came after the next load was asked for, and was taken for that load's end (a blank page).
    { "a load asked for while another is under way waits until the first has ended",
      { "owner 1", "started", "stop", "owner 2", "cancelled", "finished", "started", "committed", "finished" },
      { "engine loads 1", "started 1", "stop; 2 waits", "not reported: 1", "no page", "engine loads 2", "started 2", "committed 2", "finished 2" } },

    { "a stopped load that says nothing more does not hold the next one for ever",
      { "owner 1", "owner 2", "waited", "started", "finished" },
      { "engine loads 1", "stop; 2 waits", "engine loads 2", "started 2", "finished 2" } },

    { "a later request replaces the one that waits; a stop drops it",
      { "owner 1", "started", "owner 2", "owner 3", "cancelled", "finished", "finished", "owner 4", "owner 5", "stop", "finished", "waited" },
      { "engine loads 1", "started 1", "stop; 2 waits", "stop; 3 waits", "not reported: 1", "no page", "engine loads 3", "finished 3",
        "engine loads 4", "stop; 5 waits", "finished 4", "nothing waits" } },

    { "the page's own loads are numbered -1, -2, ...; a page that goes on elsewhere as it arrives keeps its load's number",
      { "started", "committed", "finished", "owner 1", "started", "committed", "started", "committed", "finished", "started", "failed", "finished" },
      { "started -1", "committed -1", "finished -1", "engine loads 1", "started 1", "committed 1", "started 1", "committed 1", "finished 1",
        "started -2", "failed -2", "no page" } },

    { "the page's process ends: its load goes with it, and a waiting load is given to the engine",
      { "owner 1", "started", "lost", "lost", "owner 2", "owner 3", "lost", "waited" },
      { "engine loads 1", "started 1", "lost 1", "nothing lost", "engine loads 2", "stop; 3 waits", "lost 2", "engine loads 3" } },
};
} // namespace

TEST (LoadTracker, EveryReportNamesItsLoad)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (run (c.steps), c.said);
    }
}
