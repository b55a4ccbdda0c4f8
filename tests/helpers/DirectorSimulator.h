#pragma once

#include "ChildProcess.h"

#include <juce_core/juce_core.h>

// The Quorel Director simulator, started for one test: it announces sessions to 127.0.0.1 and
// serves their page, and the test waits for what it reports instead of sleeping.
class DirectorSimulator final
{
public:
    // Extra command-line options for the simulator, for example { "--error-page" }.
    explicit DirectorSimulator (std::vector<std::string> options = {});

    // Waits for the next event of this name (after the ones already waited for) that satisfies
    // matches; gives the event, or a void var when the time runs out.
    juce::var waitForEvent (const juce::String& name,
                            std::chrono::milliseconds timeout,
                            const std::function<bool (const juce::var&)>& matches = {});

    // Waits for the page to report this ("loaded", "back", or what a test's own page reports)
    // to the simulator's /report.
    bool pageReported (const juce::String& what, std::chrono::milliseconds timeout = std::chrono::seconds (15));

    void command (const std::string& line) { process.writeLine (line); }
    ChildProcess& childProcess() { return process; }

private:
    ChildProcess process;
};
