/*
 * Starts the simulator as a child process and reads its output one line at a time as a JSON event,
 * so that a test waits for a named event instead of sleeping.
 */
#include "DirectorSimulator.h"

namespace
{
ChildProcess::Options simulatorOptions (std::vector<std::string> options)
{
    // The simulator's path becomes the program to run, ahead of the test's own options.
    options.insert (options.begin(), QUOREL_SIMULATOR_PATH);
    return { options, {}, true };
}
} // namespace

DirectorSimulator::DirectorSimulator (std::vector<std::string> options)
    : process (simulatorOptions (std::move (options)))
{
}

bool DirectorSimulator::pageReported (const juce::String& what, std::chrono::milliseconds timeout)
{
    // isObject is false for the void var that a timeout gives.
    return waitForEvent ("page-report", timeout, [&] (const juce::var& e) { return e["report"]["what"] == what; }).isObject();
}

juce::var DirectorSimulator::waitForEvent (const juce::String& name,
                                           std::chrono::milliseconds timeout,
                                           const std::function<bool (const juce::var&)>& matches)
{
    juce::var found;

    process.waitForLine (
        [&] (const std::string& line) {
            const auto event = juce::JSON::parse (juce::String (line));

            // A line that is not JSON parses to a void var, whose "event" field reads as empty, so
            // it is passed over like an event of another name.
            if (event["event"].toString() != name || (matches != nullptr && ! matches (event)))
                return false;

            // Only the matching line is kept, and waitForLine's own result is ignored: if the time
            // runs out, found stays void.
            found = event;
            return true;
        },
        timeout);

    return found;
}
