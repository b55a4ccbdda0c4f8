#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the client is asked to do by its command line:
//   --help            print the usage and exit
//   --version         print the version and exit
//   --connect ADDRESS open that server's page at start, as "Manual IP" would
//   --verbose         also log every announcement heard
// Anything else is refused with a message and status 2.
struct CommandLine
{
    enum class Action
    {
        run,
        help,
        version,
        refuse
    };

    Action action = Action::run;
    std::optional<juce::String> connectAddress;
    bool verbose = false;
    juce::String problem; // why the command line was refused

    static CommandLine parse (int argc, const char* const* argv);

    static juce::String usage();
};
