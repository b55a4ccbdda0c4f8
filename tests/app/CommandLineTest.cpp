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
    };

    for (const auto& c : cases)
    {
        std::vector<const char*> argv { "quorel-client" };
        argv.insert (argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE (juce::StringArray (argv.data(), (int) argv.size()).joinIntoString (" "));

        const auto parsed = CommandLine::parse ((int) argv.size(), argv.data());
        EXPECT_EQ (parsed.action, c.action);

        if (c.action == Action::refuse)
        {
            EXPECT_TRUE (parsed.problem.isNotEmpty());
            continue;
        }

        EXPECT_EQ (parsed.connectAddress, c.connectAddress);
        EXPECT_EQ (parsed.verbose, c.verbose);
    }
}
} // namespace
