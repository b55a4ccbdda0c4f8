// A stand-in for Quorel Director: announces sessions over UDP and serves their page over HTTP,
// reporting what happens as one JSON object per line on standard output. Announcements go to
// 127.0.0.1 unless another address (or broadcasting) is asked for explicitly.

#include "Announcer.h"
#include "JunkSender.h"
#include "SessionPageServer.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

namespace
{
const char* const usage = R"(usage: quorel-director-sim [options]

  --session S          announce a session; S is name=...,id=...,version=...,extra=...,interval=MS
                       (each key optional; repeatable). Without --session or --sessions one
                       session "Quorel Session" (id session-1, version 1.4.0) is announced every 1000 ms
  --sessions N         announce N sample sessions "Stage 1" ... "Stage N", spread over the interval
  --interval MS        interval of the sample sessions (default 1000)
  --to ADDRESS         send announcements to ADDRESS (default 127.0.0.1)
  --broadcast          allow sending to a broadcast address given with --to
  --port PORT          UDP port of the announcements (default 51560)
  --http-address ADDR  address of the page server (default 127.0.0.1)
  --http-port PORT     TCP port of the page server (default 51561)
  --error-page         serve a page holding the element "quorel-error"
  --refuse             serve no page, so connections are refused
  --back-after MS      the page calls backToSelectorFunction by itself after MS
  --junk N             also send N junk datagrams a second (every length from 0 to 2000 bytes)
  --quiet              do not report every announcement sent

Commands on standard input, one per line:
  start S | stop ID | page session | page error | http on | http off | quit
)";

struct Settings
{
    std::vector<DirectorSession> sessions;
    int sampleSessions = 0;
    int sampleInterval = 1000;
    juce::String to = "127.0.0.1";
    bool broadcast = false;
    int port = 51560;
    std::string httpAddress = "127.0.0.1";
    int httpPort = 51561;
    SessionPageServer::Page page = SessionPageServer::Page::session;
    bool serveHttp = true;
    int backAfterMs = -1;
    int junkPerSecond = 0;
    bool quiet = false;
};

bool parseArguments (int argc, char* argv[], Settings& settings)
{
    const std::map<std::string, int*> numbers { { "--sessions", &settings.sampleSessions },
                                                { "--interval", &settings.sampleInterval },
                                                { "--port", &settings.port },
                                                { "--http-port", &settings.httpPort },
                                                { "--back-after", &settings.backAfterMs },
                                                { "--junk", &settings.junkPerSecond } };

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const auto hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        const auto number = [&] (int& result) {
            result = juce::String (value).getIntValue();
            return hasValue && juce::String (value).containsOnly ("0123456789");
        };

        if (option == "--session")
        {
            DirectorSession session;

            if (! hasValue || ! session.parse (value))
                return false;

            settings.sessions.push_back (session);
            ++i;
        }
        else if (const auto numeric = numbers.find (option); numeric != numbers.end())
        {
            if (! number (*numeric->second))
                return false;
            ++i;
        }
        else if (option == "--to" && hasValue)
        {
            settings.to = value;
            ++i;
        }
        else if (option == "--http-address" && hasValue)
        {
            settings.httpAddress = value;
            ++i;
        }
        else if (option == "--broadcast")
            settings.broadcast = true;
        else if (option == "--error-page")
            settings.page = SessionPageServer::Page::errorMarker;
        else if (option == "--refuse")
            settings.serveHttp = false;
        else if (option == "--quiet")
            settings.quiet = true;
        else
            return false;
    }

    return settings.sampleInterval > 0;
}

// Reads commands until "quit" or the end of the input; quitting raises SIGTERM so that the main
// thread ends the program the same way as when a signal arrives.
void readCommands (Announcer& announcer, SessionPageServer& pages, EventLog& log, const Settings& settings)
{
    std::string line;

    while (std::getline (std::cin, line))
    {
        const auto space = line.find (' ');
        const auto command = line.substr (0, space);
        const auto argument = space == std::string::npos ? std::string() : line.substr (space + 1);
        DirectorSession session;

        if (command == "start" && session.parse (argument))
            announcer.start (session);
        else if (command == "stop" && announcer.stop (argument))
            continue;
        else if (command == "page" && (argument == "session" || argument == "error"))
            pages.setPage (argument == "error" ? SessionPageServer::Page::errorMarker : SessionPageServer::Page::session);
        else if (command == "http" && argument == "off")
            pages.stop();
        else if (command == "http" && argument == "on")
            pages.start (settings.httpAddress, settings.httpPort);
        else if (command == "quit")
            break;
        else
            log.write ("bad-command", { { "line", juce::String (line) } });
    }

    if (line == "quit")
        kill (getpid(), SIGTERM);
}
} // namespace

int main (int argc, char* argv[])
{
    Settings settings;

    if (argc == 2 && std::string (argv[1]) == "--help")
    {
        std::cout << usage;
        return 0;
    }

    if (! parseArguments (argc, argv, settings))
    {
        std::cerr << usage;
        return 2;
    }

    // Every thread leaves SIGTERM and SIGINT to the main thread, which waits for them below.
    sigset_t quitSignals;
    sigemptyset (&quitSignals);
    sigaddset (&quitSignals, SIGTERM);
    sigaddset (&quitSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &quitSignals, nullptr);
    std::signal (SIGPIPE, SIG_IGN);

    EventLog log;
    SessionPageServer pages (log, settings.page, settings.backAfterMs);

    if (settings.serveHttp && ! pages.start (settings.httpAddress, settings.httpPort))
    {
        log.write ("http-failed", { { "port", settings.httpPort } });
        return 1;
    }

    Announcer announcer (settings.quiet ? nullptr : &log, log, settings.to, settings.port, settings.broadcast);

    for (int i = 0; i < settings.sampleSessions; ++i)
    {
        DirectorSession session;
        session.name = "Stage " + std::to_string (i + 1);
        session.id = "session-" + std::to_string (i + 1);
        session.intervalMs = settings.sampleInterval;
        announcer.start (session, settings.sampleInterval * i / settings.sampleSessions);
    }

    for (const auto& session : settings.sessions)
        announcer.start (session);

    if (settings.sessions.empty() && settings.sampleSessions == 0)
        announcer.start (DirectorSession {});

    std::unique_ptr<JunkSender> junk;

    if (settings.junkPerSecond > 0)
        junk = std::make_unique<JunkSender> (settings.to, settings.port, settings.junkPerSecond);

    std::thread commands (readCommands, std::ref (announcer), std::ref (pages), std::ref (log), std::cref (settings));
    commands.detach();

    int received = 0;
    sigwait (&quitSignals, &received);
    log.write ("quitting");
    return 0;
}
