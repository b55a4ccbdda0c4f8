#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the client is asked to do by its command line:
//   --help            print the usage and exit
//   --version         print the version and exit
//   --connect ADDRESS open that server's page at start, as "Manual IP" would
//   --session NAME|ID wait until that session is heard, and open its page wherever it is announced
//   --show            start in show mode (full screen, nobody at the keyboard)
//   --screen NAME|N   the monitor of show mode, by its RandR name or its number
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
    std::optional<juce::String> session;
    std::optional<juce::String> screen;
    bool show = false;
    bool verbose = false;
    juce::String problem; // why the command line was refused

    static CommandLine parse (int argc, const char* const* argv);

    static juce::String usage();
};
