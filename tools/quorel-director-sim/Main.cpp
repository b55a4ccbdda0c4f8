// A stand-in for Quorel Director: announces sessions over UDP and serves their page over HTTP,
// reporting what happens as one JSON object per line on standard output. Announcements go to
// 127.0.0.1 unless another address (or broadcasting) is asked for explicitly.

#include "Announcer.h"
#include "FloodSender.h"
#include "SessionPageServer.h"
#include "StopPipe.h"
#include "WebSocketServer.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <unistd.h>

namespace
{
// Printed to standard output for a lone --help and to standard error, with exit code 2, when
// parsing fails.
const char* const usage = R"(usage: quorel-director-sim [options]

  --session S          announce a session; S is name=...,id=...,version=...,extra=...,interval=MS
                       (each key optional; repeatable). Without --session or --sessions one
                       session "Quorel Session" (id session-1, version 1.4.0) is announced every 1000 ms
  --sessions N         announce N sample sessions "Stage 1" ... "Stage N", spread over the interval
  --interval MS        interval of the sample sessions (default 1000)
  --to ADDRESS         send announcements to ADDRESS (default 127.0.0.1)
  --broadcast          allow sending to a broadcast address given with --to
  --from ADDRESS       send announcements from this local address (for example 127.0.0.2)
  --port PORT          UDP port of the announcements (default 51560)
  --http-address ADDR  address of the page server (default 127.0.0.1)
  --http-port PORT     TCP port of the page server (default 51561)
  --error-page         serve a page holding the element "quorel-error"
  --status CODE        serve the page with this HTTP status (default 200)
  --refuse             serve no page, so connections are refused
  --hang               accept connections to the page server and never answer them
  --back-after MS      the page calls backToSelectorFunction by itself after MS
  --site FOLDER        serve the files of FOLDER (its index.html at "/") in place of the page;
                       files under FOLDER/attachments are sent as attachments (downloads)
  --websocket PORT     also serve a WebSocket on PORT of the page server's address, which
                       answers every text message with the same text
  --redirect URL       answer "/" with a redirect to URL
  --login USER:PASS    ask for this user name and password (HTTP basic authentication) before
                       the page and the site's files
  --slow MS            send the page in pieces spread over MS milliseconds
  --junk N             also send N junk datagrams a second (every length from 0 to 2000 bytes)
  --flood N            also send N announcements a second, each of a new random session
  --quiet              do not report every announcement sent

Commands on standard input, one per line:
  start S | stop ID | announce off | announce on
  page session | page error | page status CODE
  http on | http off | http hang | websocket on | websocket off | quit
)";

// Holds the defaults listed in the usage text. parseArguments fills it, main reads it, and
// CommandReader keeps a reference, so it must outlive the reader, as it does in main.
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
    juce::String from;
    SessionPageServer::Page page = SessionPageServer::Page::session;
    int status = 200;
    bool serveHttp = true;
    SessionPageServer::Mode httpMode = SessionPageServer::Mode::serve;
    // A negative value leaves the page's script without an automatic call back.
    int backAfterMs = -1;
    // An empty File means no site; SessionPageServer compares the folder with juce::File() to
    // decide.
    juce::File site;
    std::string redirect, login;
    // Zero means no WebSocket server, and the "websocket on" command is then reported as
    // bad-command.
    int webSocketPort = 0;
    int slowMs = 0;
    int junkPerSecond = 0;
    int floodPerSecond = 0;
    bool quiet = false;
};

// Returns false on an unknown option, a missing or invalid value, or a zero or negative interval.
// Options that take a value consume the next argument by advancing i.
bool parseArguments (int argc, char* argv[], Settings& settings)
{
    // One table lets a single branch parse every numeric option straight into its field.
    const std::map<std::string, int*> numbers { { "--sessions", &settings.sampleSessions },
                                                { "--interval", &settings.sampleInterval },
                                                { "--port", &settings.port },
                                                { "--http-port", &settings.httpPort },
                                                { "--back-after", &settings.backAfterMs },
                                                { "--status", &settings.status },
                                                { "--junk", &settings.junkPerSecond },
                                                { "--websocket", &settings.webSocketPort },
                                                { "--slow", &settings.slowMs },
                                                { "--flood", &settings.floodPerSecond } };

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const auto hasValue = i + 1 < argc;
        // Empty when the option is the last argument, and hasValue then makes every value-taking
        // branch fail.
        const std::string value = hasValue ? argv[i + 1] : "";
        // Accepts digits only, so "--status -1" and "--port 80x" are rejected. The field is
        // written before the check, but a failed check ends parsing anyway.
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
        else if (option == "--from" && hasValue)
        {
            settings.from = value;
            ++i;
        }
        else if (option == "--site" && hasValue && juce::File::getCurrentWorkingDirectory().getChildFile (value).isDirectory())
        {
            settings.site = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            ++i;
        }
        else if (option == "--login" && hasValue && value.find (':') != std::string::npos)
        {
            settings.login = value;
            ++i;
        }
        else if (option == "--redirect" && hasValue)
        {
            settings.redirect = value;
            ++i;
        }
        else if (option == "--broadcast")
            settings.broadcast = true;
        else if (option == "--error-page")
            settings.page = SessionPageServer::Page::errorMarker;
        else if (option == "--refuse")
            settings.serveHttp = false;
        else if (option == "--hang")
            settings.httpMode = SessionPageServer::Mode::hang;
        else if (option == "--quiet")
            settings.quiet = true;
        else
            return false;
    }

    return settings.sampleInterval > 0;
}

// Reads commands from standard input on a thread of its own until "quit", the end of the input,
// or until it is stopped; "quit" raises SIGTERM so that the main thread ends the program the
// same way as when a signal arrives.
class CommandReader final
{
public:
    // thread is declared last, so it starts only after the references and stopPipe are
    // initialised.
    CommandReader (Announcer& announcerToUse, SessionPageServer& pagesToUse, WebSocketServer& webSocketToUse, EventLog& logToUse,
                   const Settings& settingsToUse)
        : announcer (announcerToUse), pages (pagesToUse), webSocket (webSocketToUse), log (logToUse), settings (settingsToUse),
          thread ([this] { run(); })
    {
    }

    // Writing to the stop pipe wakes run() from its wait on standard input; without it, join would
    // block until a line or end of input arrived.
    ~CommandReader()
    {
        stopPipe.stop();
        thread.join();
    }

private:
    void run()
    {
        std::string pending;

        while (stopPipe.waitForReadable (STDIN_FILENO))
        {
            char buffer[4096];
            const auto received = read (STDIN_FILENO, buffer, sizeof (buffer));

            // A read interrupted by a signal is retried, not taken as the end of input.
            if (received < 0 && errno == EINTR)
                continue;

            // At end of input or on an error the reader ends, but the program keeps running until
            // a signal arrives.
            if (received <= 0)
                return;

            pending.append (buffer, (size_t) received);

            // Handles each complete line. A partial line waits in pending for its newline, so a
            // last line without one is never handled.
            for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 1);

                if (line == "quit")
                {
                    // The signal is blocked in every thread, so it stays pending until the main
                    // thread's sigwait takes it.
                    kill (getpid(), SIGTERM);
                    return;
                }

                handle (line);
            }
        }
    }

    // Splits the line at its first space into command and argument and tries each command in turn;
    // anything unmatched is logged as bad-command. For example, "stop" with an unknown id
    // (announcer.stop returns false), "page status abc", or "websocket on" without --websocket all
    // end there.
    void handle (const std::string& line)
    {
        const auto space = line.find (' ');
        const auto command = line.substr (0, space);
        const auto argument = space == std::string::npos ? std::string() : line.substr (space + 1);
        // Declared outside the chain so the "start" branch can parse into it inside its condition.
        DirectorSession session;

        if (command == "start" && session.parse (argument))
            announcer.start (session);
        else if (command == "stop" && announcer.stop (argument))
            return;
        else if (command == "announce" && (argument == "on" || argument == "off"))
            announcer.setAnnouncing (argument == "on");
        else if (command == "page" && (argument == "session" || argument == "error"))
            pages.setPage (argument == "error" ? SessionPageServer::Page::errorMarker : SessionPageServer::Page::session);
        else if (command == "page" && argument.rfind ("status ", 0) == 0 && juce::String (argument.substr (7)).containsOnly ("0123456789"))
            pages.setStatus (juce::String (argument.substr (7)).getIntValue());
        else if (command == "http" && argument == "off")
            pages.stop();
        else if (command == "http" && (argument == "on" || argument == "hang"))
            startPages (argument == "hang" ? SessionPageServer::Mode::hang : SessionPageServer::Mode::serve);
        else if (command == "websocket" && argument == "off")
            webSocket.stop();
        else if (command == "websocket" && argument == "on" && settings.webSocketPort > 0)
        {
            if (! webSocket.start (settings.httpAddress, settings.webSocketPort))
                log.write ("websocket-failed", { { "port", settings.webSocketPort } });
        }
        else
            log.write ("bad-command", { { "line", juce::String (line) } });
    }

    // Restarts the page server with the address and port from the options. Unlike at startup, a
    // failure is only logged and the program goes on.
    void startPages (SessionPageServer::Mode mode)
    {
        if (! pages.start (settings.httpAddress, settings.httpPort, mode))
            log.write ("http-failed", { { "port", settings.httpPort } });
    }

    Announcer& announcer;
    SessionPageServer& pages;
    WebSocketServer& webSocket;
    EventLog& log;
    const Settings& settings;
    StopPipe stopPipe;
    std::thread thread;
};
} // namespace

int main (int argc, char* argv[])
{
    Settings settings;

    // --help counts only as the sole argument; combined with others it is an unknown option.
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
    // The mask is set before any thread is created so every thread inherits it and only sigwait
    // receives these signals.
    sigemptyset (&quitSignals);
    sigaddset (&quitSignals, SIGTERM);
    sigaddset (&quitSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &quitSignals, nullptr);
    // With SIGPIPE ignored, writing to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal (SIGPIPE, SIG_IGN);

    EventLog log;
    // The site, redirect and login are set before start() because the routes and their handlers
    // are set up when serving begins.
    SessionPageServer pages (log, settings.page, settings.backAfterMs);
    pages.setStatus (settings.status);
    pages.setSite (settings.site);
    pages.setRedirect (settings.redirect);
    pages.setLogin (settings.login);
    pages.setSlowness (settings.slowMs);

    // With --refuse no listener is opened, so connections to the port are refused.
    if (settings.serveHttp && ! pages.start (settings.httpAddress, settings.httpPort, settings.httpMode))
    {
        log.write ("http-failed", { { "port", settings.httpPort } });
        return 1;
    }

    WebSocketServer webSocket (log);

    if (settings.webSocketPort > 0 && ! webSocket.start (settings.httpAddress, settings.webSocketPort))
    {
        log.write ("websocket-failed", { { "port", settings.webSocketPort } });
        return 1;
    }

    // The first log pointer is null under --quiet; the second log is always passed.
    Announcer announcer (settings.quiet ? nullptr : &log, log, settings.to, settings.port, settings.broadcast, settings.from);

    if (! announcer.isReady())
    {
        log.write ("from-failed", { { "address", settings.from } });
        return 1;
    }

    // Spreads the sample sessions evenly over the interval: with interval 1000 and 4 sessions the
    // offsets are 0, 250, 500 and 750 ms.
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

    // A default session is started only when neither --session nor --sessions was given.
    if (settings.sessions.empty() && settings.sampleSessions == 0)
        announcer.start (DirectorSession {});

    // Held in a vector so each sender lives until main returns.
    std::vector<std::unique_ptr<FloodSender>> floods;

    if (settings.junkPerSecond > 0)
        floods.push_back (std::make_unique<FloodSender> (FloodSender::Kind::junk, settings.to, settings.port, settings.junkPerSecond));

    if (settings.floodPerSecond > 0)
        floods.push_back (std::make_unique<FloodSender> (FloodSender::Kind::announcements, settings.to, settings.port, settings.floodPerSecond));

    // Created last, so it is destroyed first: its thread is stopped and joined before the
    // announcer, servers and log it refers to are destroyed.
    CommandReader commands (announcer, pages, webSocket, log, settings);

    int received = 0;
    // Blocks until SIGTERM or SIGINT, whether sent from outside or raised by the "quit" command;
    // returning then destroys every object in reverse order.
    sigwait (&quitSignals, &received);
    log.write ("quitting");
    return 0;
}
