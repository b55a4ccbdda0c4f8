/*
 * Checks CommandLine::parse against a table of argument lists. Each row gives the arguments after
 * the program's name and the action, connect address, verbosity, session, show flag and screen it
 * expects. Rows that must be refused check only that a problem is described.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    std::vector<const char*> arguments; // after the program's name
    CommandLine::Action action;
    std::optional<juce::String> connectAddress;
    bool verbose;
    // Defaults let the rows about --connect and --help leave out the show-mode fields.
    std::optional<juce::String> session = {};
    bool show = false;
    std::optional<juce::String> screen = {};
};

TEST (CommandLine, ReadsWhatTheUserAsksFor)
{
    using Action = CommandLine::Action;

    const Case cases[] = {
        { {}, Action::run, std::nullopt, false },
        { { "--help" }, Action::help, std::nullopt, false },
        { { "--version", "--help" }, Action::help, std::nullopt, false },
        { { "--version" }, Action::version, std::nullopt, false },
        { { "--connect", "10.0.0.5", "--verbose" }, Action::run, juce::String ("10.0.0.5"), true },
        { { "--connect=10.0.0.5" }, Action::run, juce::String ("10.0.0.5"), false },
        // The address is checked later, as "Manual IP" checks it, with its message.
        { { "--connect", "not an address" }, Action::run, juce::String ("not an address"), false },
        { { "--connect" }, Action::refuse, std::nullopt, false },
        { { "--colour" }, Action::refuse, std::nullopt, false },
        { { "10.0.0.5" }, Action::refuse, std::nullopt, false },
        // Show mode, the session to wait for and the monitor, in either form.
        { { "--show", "--session", "Main Stage", "--screen", "HDMI-1" }, Action::run, std::nullopt, false, juce::String ("Main Stage"), true, juce::String ("HDMI-1") },
        { { "--session=stage-7", "--screen=1", "--show" }, Action::run, std::nullopt, false, juce::String ("stage-7"), true, juce::String ("1") },
        { { "--screen", "0" }, Action::run, std::nullopt, false, std::nullopt, false, juce::String ("0") },
        { { "--session" }, Action::refuse, std::nullopt, false },
        { { "--session=" }, Action::refuse, std::nullopt, false },
        { { "--screen", " " }, Action::refuse, std::nullopt, false },
        { { "--show", "--screen" }, Action::refuse, std::nullopt, false },
        { { "--show=yes" }, Action::refuse, std::nullopt, false },
        // Two ways to the page at start: neither is taken.
        { { "--connect", "10.0.0.5", "--session", "Main Stage" }, Action::refuse, std::nullopt, false },
    };

    for (const auto& c : cases)
    {
        // parse takes a full argv, so the program's name goes first as argv[0].
        std::vector<const char*> argv { "quorel-client" };
        argv.insert (argv.end(), c.arguments.begin(), c.arguments.end());
        // The trace shows the whole command line of a failing row.
        SCOPED_TRACE (juce::StringArray (argv.data(), (int) argv.size()).joinIntoString (" "));

        const auto parsed = CommandLine::parse ((int) argv.size(), argv.data());
        EXPECT_EQ (parsed.action, c.action);

        // A refusal must carry a message; its other fields are not checked.
        if (c.action == Action::refuse)
        {
            EXPECT_TRUE (parsed.problem.isNotEmpty());
            continue;
        }

        // For any other action all five results must match, an absent option as nullopt.
        EXPECT_EQ (parsed.connectAddress, c.connectAddress);
        EXPECT_EQ (parsed.verbose, c.verbose);
        EXPECT_EQ (parsed.session, c.session);
        EXPECT_EQ (parsed.show, c.show);
        EXPECT_EQ (parsed.screen, c.screen);
    }
}
} // namespace
