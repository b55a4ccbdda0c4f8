#include "CommandLine.h"

CommandLine CommandLine::parse (int argc, const char* const* argv)
{
    CommandLine result;

    const auto refuse = [&result] (const juce::String& problem) {
        result.action = Action::refuse;
        result.problem = problem;
        return result;
    };

    for (int i = 1; i < argc; ++i)
    {
        const auto argument = juce::String::fromUTF8 (argv[i]);

        if (argument == "--help" || argument == "-h")
        {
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
        else if (argument == "--connect" || argument.startsWith ("--connect="))
        {
            const auto joined = argument.startsWith ("--connect=");

            if (! joined && i + 1 >= argc)
                return refuse ("--connect needs the server's IPv4 address");

            result.connectAddress = joined ? argument.fromFirstOccurrenceOf ("=", false, false) : juce::String::fromUTF8 (argv[++i]);
        }
        else
        {
            return refuse ("unknown option \"" + argument + "\"");
        }
    }

    return result;
}

juce::String CommandLine::usage()
{
    return "Usage: quorel-client [--connect ADDRESS] [--verbose]\n"
           "       quorel-client --help | --version\n"
           "\n"
           "Finds the sessions of Quorel Director servers on the local network (UDP port 51560)\n"
           "and opens the chosen session's web interface.\n"
           "\n"
           "  --connect ADDRESS  open the page of the server at this IPv4 address at start, as\n"
           "                     \"Manual IP\" does; it is stored for the next start only with\n"
           "                     \"Auto\" on\n"
           "  --verbose          log every announcement heard, besides the usual events\n"
           "  --help             show this and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Events are logged on standard error. The window size and, with \"Auto\", the session to\n"
           "reopen are stored in Documents/Quorel/Quorel Client/autosave.qrs.\n";
}
