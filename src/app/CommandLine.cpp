/*
 * Turns argv into a CommandLine in one pass. Options that take a value are looked up in a table
 * and take it either after '=' or from the next argument. Flags set fields. The first bad argument
 * ends parsing with action refuse and a message. usage() gives the text printed for --help.
 */
#include "CommandLine.h"

CommandLine CommandLine::parse (int argc, const char* const* argv)
{
    CommandLine result;

    // Every refusal goes through this lambda. It marks the result refused, records the problem and
    // returns a copy for parse to return at once, so later arguments are never looked at.
    const auto refuse = [&result] (const juce::String& problem) {
        result.action = Action::refuse;
        result.problem = problem;
        return result;
    };

    // The options that take a value, as "--option VALUE" or "--option=VALUE", and what a missing
    // value is called.
    const std::pair<const char*, const char*> valued[] = { { "--connect", "the server's IPv4 address" },
                                                           { "--session", "the session's name or id" },
                                                           { "--screen", "the monitor's name or number" } };

    for (int i = 1; i < argc; ++i)
    {
        const auto argument = juce::String::fromUTF8 (argv[i]);
        // Only the part before any '=' is compared with the table, so "--session=x" and "--session
        // x" both match. An argument with no '=' is its own option name.
        const auto option = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto* takesValue = std::find_if (std::begin (valued), std::end (valued), [&] (const auto& v) { return option == v.first; });

        if (takesValue != std::end (valued))
        {
            const auto joined = argument.containsChar ('=');

            // Without '=', the value is the next argument, which must exist, so a trailing
            // "--screen" is refused. The next argument is taken even if it starts with "--":
            // "--session --show" names a session called "--show".
            if (! joined && i + 1 >= argc)
                return refuse (option + " needs " + takesValue->second);

            const auto value = joined ? argument.fromFirstOccurrenceOf ("=", false, false) : juce::String::fromUTF8 (argv[++i]);

            // --connect keeps its value as given, even empty or blank. The other two refuse a
            // blank value. --session keeps its text untrimmed, while --screen is trimmed, so
            // "--screen= 2 " gives screen "2".
            if (option == "--connect")
                result.connectAddress = value;
            else if (value.trim().isEmpty())
                return refuse (option + " needs " + takesValue->second);
            else if (option == "--session")
                result.session = value;
            else
                result.screen = value.trim();
        }
        else if (argument == "--help" || argument == "-h")
        {
            // --help wins over --version in either order: help is set unconditionally, and version
            // only when help is not already set.
            result.action = Action::help;
        }
        else if (argument == "--version")
        {
            if (result.action != Action::help)
                result.action = Action::version;
        }
        else if (argument == "--verbose")
        {
            result.verbose = true;
        }
        else if (argument == "--show")
        {
            result.show = true;
        }
        else
        {
            // Anything not matched, including a bare positional argument, ends parsing here.
            return refuse ("unknown option \"" + argument + "\"");
        }
    }

    // Both name the page to open at start: which one would win is no guess to leave to the client.
    if (result.connectAddress.has_value() && result.session.has_value())
        return refuse ("--connect and --session both name the page to open: give one of them");

    return result;
}

juce::String CommandLine::usage()
{
    return "Usage: quorel-client [--connect ADDRESS | --session NAME|ID] [--show [--screen NAME|N]] [--verbose]\n"
           "       quorel-client --help | --version\n"
           "\n"
           "Finds the sessions of Quorel Director servers on the local network (UDP port 51560)\n"
           "and opens the chosen session's web interface.\n"
           "\n"
           "  --connect ADDRESS  open the page of the server at this IPv4 address at start, as\n"
           "                     \"Manual IP\" does; it is stored for the next start only with\n"
           "                     \"Auto\" on\n"
           "  --session NAME|ID  wait until the session with this name or id is heard, and open\n"
           "                     its page wherever it is announced\n"
           "  --show             show mode, for a screen that nobody attends: full screen, no\n"
           "                     pointer, no way off the page but holding Alt+Home for 2 s, and\n"
           "                     what fails is tried again by itself (Ctrl+Shift+F12 turns show\n"
           "                     mode on in the running client, and off from the list)\n"
           "  --screen NAME|N    the monitor of show mode: its name or its number, as\n"
           "                     \"xrandr --listmonitors\" shows them\n"
           "  --verbose          log every announcement heard, besides the usual events\n"
           "  --help             show this and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Events are logged on standard error. The window size and, with \"Auto\", the session to\n"
           "reopen are stored in Documents/Quorel/Quorel Client/autosave.qrs.\n";
}
