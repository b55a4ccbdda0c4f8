// The real client as a whole process tree (its web child and WebKit's processes included), side by
// side with Chromium showing the same page as an app window (Debian's chromium, --app=URL, a fresh
// profile, the flags that keep it off the network), under the same display, taking turns.
//
//   bench_client page <runs>        from start to the page's request at the simulator, and the
//                                   tree's peak memory, with where the client's goes
//   bench_client idle <seconds>     CPU time of the tree while nothing happens: the client with its
//                                   panel, then the client with a page and Chromium with the
//                                   page taking turns twice (means of the two)
//   bench_client reconnect <times>  from the page's server answering again to its page shown again
//   bench_client switchover <times> from a main's page server stopping to its backup's page shown,
//                                   with the client switching by itself at once
//   bench_client keys <presses>     a rich page (tests/pages/web-application) with a WebSocket:
//                                   from a key pressed in the X server to the page's WebSocket
//                                   message at the server, and the WebSocket round trip that the
//                                   page measures, side by side with Chromium
//
// Prints Markdown tables. Runs under the display given in DISPLAY.

#include "DirectorSimulator.h"
#include "TemporaryHome.h"
#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
const std::string pageUrl = "http://127.0.0.1:51561/";

long procValue (pid_t pid, const std::string& file, const std::string& key)
{
    std::istringstream in (ChildProcess::readProcFile (pid, file));
    std::string line;

    while (std::getline (in, line))
        if (line.rfind (key, 0) == 0)
            return std::atol (line.c_str() + key.size());

    return 0;
}

// User and system time of a process, in ticks (its exited threads included).
double ticksOf (pid_t pid)
{
    const auto stat = ChildProcess::readProcFile (pid, "stat");

    if (stat.empty())
        return 0;

    std::istringstream fields (stat.substr (stat.rfind (')') + 2));
    std::string skip;
    double user = 0, system = 0;

    for (int i = 0; i < 11; ++i)
        fields >> skip;

    fields >> user >> system;
    return user + system;
}

double cpuSecondsOf (const std::vector<pid_t>& processes)
{
    double ticks = 0;

    for (auto pid : processes)
        ticks += ticksOf (pid);

    return ticks / (double) sysconf (_SC_CLK_TCK);
}

// The CPU time of every thread of these processes, to the nanosecond, by process and thread, with
// the thread's name: a thread that wakes briefly every few seconds spends less than one tick of
// /proc's stat in a minute.
struct ThreadTime
{
    std::string name;
    double seconds = 0;
};

using ThreadTimes = std::map<std::pair<pid_t, std::string>, ThreadTime>;

ThreadTimes threadTimesOf (const std::vector<pid_t>& processes)
{
    ThreadTimes times;

    for (auto pid : processes)
    {
        const auto tasks = "/proc/" + std::to_string (pid) + "/task";

        if (auto* folder = opendir (tasks.c_str()))
        {
            while (auto* entry = readdir (folder))
            {
                const auto task = std::string ("task/") + entry->d_name + "/";

                if (entry->d_name[0] != '.')
                    times[{ pid, entry->d_name }] = { ChildProcess::readProcFile (pid, task + "comm"),
                                                      std::atof (ChildProcess::readProcFile (pid, task + "schedstat").c_str()) / 1.0e9 };
            }

            closedir (folder);
        }
    }

    return times;
}

// The CPU time spent between two readings by the threads of `process` (of every process where it
// is 0) whose name begins with `name`: in full for a thread that began in between; a thread that
// ended in between is not counted.
double cpuSecondsBetween (const ThreadTimes& before, const ThreadTimes& after, pid_t process = 0, const std::string& name = {})
{
    double seconds = 0;

    for (const auto& [thread, time] : after)
    {
        if ((process != 0 && thread.first != process) || time.name.rfind (name, 0) != 0)
            continue;

        const auto earlier = before.find (thread);
        seconds += time.seconds - (earlier != before.end() ? earlier->second.seconds : 0.0);
    }

    return seconds;
}

// What a process of the client's tree is: the client, its web child, or one of WebKit's.
std::string kindOf (pid_t pid)
{
    if (ChildProcess::isWebChild (pid))
        return "the web child (GTK, WebKit's UI side)";

    if (ChildProcess::isWebContentProcess (pid))
        return "WebKit's web process (the page)";

    if (ChildProcess::readProcFile (pid, "comm").rfind ("WebKitNetworkPr", 0) == 0)
        return "WebKit's network process";

    return "the client";
}

struct Memory
{
    long pssKb = 0, rssKb = 0;
    std::map<std::string, long> pssKbByKind;
};

Memory memoryOf (const std::vector<pid_t>& processes)
{
    Memory m;

    for (auto pid : processes)
    {
        const auto pss = procValue (pid, "smaps_rollup", "Pss:");
        m.pssKb += pss;
        m.rssKb += procValue (pid, "status", "VmRSS:");
        m.pssKbByKind[kindOf (pid)] += pss;
    }

    return m;
}

// Samples a process tree's memory until stopped; keeps the peak (and how it was shared out then).
struct PeakMemory
{
    explicit PeakMemory (ChildProcess& p) : process (p), sampler ([this] { sample(); }) {}
    ~PeakMemory() { stop(); }

    void stop()
    {
        running = false;

        if (sampler.joinable())
            sampler.join();
    }

    void sample()
    {
        while (running)
        {
            const auto m = memoryOf (process.livingProcesses());

            if (m.pssKb > peak.pssKb)
                peak = m;

            std::this_thread::sleep_for (50ms);
        }
    }

    ChildProcess& process;
    Memory peak;
    std::atomic<bool> running { true };
    std::thread sampler;
};

enum class Program
{
    client,
    chromium
};

ChildProcess::Options optionsFor (Program program, const TemporaryHome& home)
{
    std::vector<std::string> arguments { QUOREL_CLIENT_PATH };

    if (program == Program::chromium)
        arguments = { "/usr/bin/chromium", "--app=" + pageUrl, "--user-data-dir=" + home.folder().getChildFile ("chromium").getFullPathName().toStdString(),
                      "--no-sandbox", "--no-first-run", "--disable-gpu", "--disable-quic", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync", "--password-store=basic", "--window-size=1000,700" };

    return { arguments, { { "HOME", home.folder().getFullPathName().toStdString() } }, false, {}, program == Program::client };
}

template <typename T>
T quantile (std::vector<T> values, double q)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? T() : values[(size_t) std::min ((double) values.size() - 1, q * (double) values.size())];
}

template <typename T>
T median (std::vector<T> values)
{
    return quantile (std::move (values), 0.5);
}

std::string number (double value, int decimals)
{
    return juce::String (value, decimals).toStdString();
}

//==============================================================================
struct PageRun
{
    double msToRequest = 0;
    Memory peak;
};

// Reading the memory of a tree of processes every 50 ms takes CPU time, a good part of one core
// while a program starts: the time to the page is measured in runs of its own, where nothing is
// sampled, and the memory in others.
enum class Measure
{
    time,
    memory
};

PageRun openPage (Program program, Measure measure)
{
    DirectorSimulator director ({ "--quiet" });
    director.waitForEvent ("http-listening", 10s);

    TemporaryHome home;
    home.storePageToReopen (pageUrl);

    const auto started = juce::Time::currentTimeMillis();
    ChildProcess process (optionsFor (program, home));
    std::optional<PeakMemory> peak;

    if (measure == Measure::memory)
        peak.emplace (process);

    const auto request = director.waitForEvent ("page-requested", 60s);
    const auto requested = (juce::int64) request["time"];

    // The page has loaded and shows by the time it reports; memory settles a little later.
    director.waitForEvent ("page-report", 30s);
    PageRun run { request.isObject() ? (double) (requested - started) : -1.0, {} };

    if (peak.has_value())
    {
        std::this_thread::sleep_for (3s);
        peak->stop();
        run.peak = peak->peak;
    }

    process.quit();
    return run;
}

void page (int runs)
{
    std::vector<double> clientMs, chromiumMs;
    std::vector<long> clientPss, chromiumPss, clientRss, chromiumRss;
    std::map<std::string, std::vector<long>> clientPssByKind;

    // The two programs take turns, so that both see the same state of the machine.
    for (int i = 0; i < runs; ++i)
    {
        clientMs.push_back (openPage (Program::client, Measure::time).msToRequest);
        chromiumMs.push_back (openPage (Program::chromium, Measure::time).msToRequest);
        const auto c = openPage (Program::client, Measure::memory);
        const auto b = openPage (Program::chromium, Measure::memory);
        clientPss.push_back (c.peak.pssKb);
        chromiumPss.push_back (b.peak.pssKb);
        clientRss.push_back (c.peak.rssKb);
        chromiumRss.push_back (b.peak.rssKb);

        for (const auto& [kind, kb] : c.peak.pssKbByKind)
            clientPssByKind[kind].push_back (kb);
    }

    const auto mb = [] (long kb) { return number ((double) kb / 1024.0, 1); };
    const auto ratio = [] (double a, double b) { return number (a / b, 2); };

    std::cout << "| | quorel-client | Chromium --app | client / Chromium | better | target |\n|---|---|---|---|---|---|\n";
    std::cout << "| start to page request, ms (median of " << runs << ") | " << median (clientMs) << " | " << median (chromiumMs) << " | "
              << ratio (median (clientMs), median (chromiumMs)) << " | lower | at most 0.6 |\n";
    std::cout << "| peak memory of the process tree, PSS MB (median) | " << mb (median (clientPss)) << " | " << mb (median (chromiumPss)) << " | "
              << ratio ((double) median (clientPss), (double) median (chromiumPss)) << " | lower | at most 0.5 |\n";
    std::cout << "| peak memory of the process tree, RSS MB (median) | " << mb (median (clientRss)) << " | " << mb (median (chromiumRss)) << " | "
              << ratio ((double) median (clientRss), (double) median (chromiumRss)) << " | lower | |\n";

    std::cout << "\nWhere the client's peak PSS goes (median of each process over the runs):\n\n| process | PSS MB |\n|---|---|\n";

    for (const auto& [kind, values] : clientPssByKind)
        std::cout << "| " << kind << " | " << mb (median (values)) << " |\n";
}

//==============================================================================
// How many times the page's idle cost is measured on each side, in turns.
constexpr int idleRounds = 2;

// CPU time of a tree over `seconds`, from 5 s after its page (or panel) is up.
struct IdleRun
{
    double cpuSeconds = 0, tickSeconds = 0, probeSeconds = 0;
    size_t processes = 0;
};

IdleRun idleRun (Program program, bool withPage, int seconds)
{
    std::unique_ptr<DirectorSimulator> director;
    TemporaryHome home;

    if (withPage)
    {
        director = std::make_unique<DirectorSimulator> (std::vector<std::string> { "--quiet" });
        director->waitForEvent ("http-listening", 10s);
        home.storePageToReopen (pageUrl);
    }

    ChildProcess process (optionsFor (program, home));

    if (withPage)
        director->waitForEvent ("page-report", 30s);

    std::this_thread::sleep_for (5s);
    const auto living = process.livingProcesses();
    const auto threadsBefore = threadTimesOf (living);
    const auto before = cpuSecondsOf (living);
    std::this_thread::sleep_for (std::chrono::seconds (seconds));
    const auto processes = process.livingProcesses();
    const auto threadsAfter = threadTimesOf (processes);
    IdleRun run { cpuSecondsBetween (threadsBefore, threadsAfter), cpuSecondsOf (processes) - before,
                  cpuSecondsBetween (threadsBefore, threadsAfter, process.pid(), "serverProbe"), processes.size() };
    process.quit();
    return run;
}

void idle (int seconds)
{
    // The page's side takes turns with Chromium, twice: a resting Chromium varies from run to run.
    const auto client = idleRun (Program::client, false, seconds);
    IdleRun clientPage, chromium;

    for (int round = 0; round < idleRounds; ++round)
    {
        for (auto [program, total] : { std::pair { Program::client, &clientPage }, std::pair { Program::chromium, &chromium } })
        {
            const auto run = idleRun (program, true, seconds);
            total->cpuSeconds += run.cpuSeconds / idleRounds;
            total->tickSeconds += run.tickSeconds / idleRounds;
            total->probeSeconds += run.probeSeconds / idleRounds;
            total->processes = run.processes;
        }
    }

    const auto perMinute = [seconds] (double cpu) { return cpu * 60.0 / seconds; };

    const auto row = [&] (const std::string& shown, const IdleRun& run, const std::string& target) {
        std::cout << "| " << shown << " | " << number (perMinute (run.cpuSeconds), 3) << " | " << number (run.cpuSeconds / chromium.cpuSeconds, 2) << " | "
                  << number (perMinute (run.tickSeconds), 3) << " | " << run.processes << " | " << (target.empty() ? "" : "lower") << " | " << target << " |\n";
    };

    std::cout << "| shown | CPU seconds a minute | / Chromium | from /proc's ticks | processes | better | target |\n|---|---|---|---|---|---|---|\n";
    row ("quorel-client, the selector panel", client, "at most 1");
    row ("quorel-client, a session page", clientPage, "at most 0.5");
    row ("Chromium --app, the same page", chromium, "");
    std::cout << "\nWatching the shown page's server (a TCP connection every 2 s, the client's \"serverProbe\" thread) took "
              << number (perMinute (clientPage.probeSeconds), 3) << " CPU seconds a minute.\n";
}

//==============================================================================
juce::int64 microsecondsNow()
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now); // the simulator's clock for what it receives
    return (juce::int64) now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

struct KeyRun
{
    std::vector<double> keyToServerMs, roundTripMs;
};

// One program on the rich page: keys pressed through XTest into its focused window (as the
// keyboard would), each answered before the next.
void keyRun (Program program, int presses, KeyRun& run)
{
    DirectorSimulator director ({ "--quiet", "--site", QUOREL_TEST_PAGES "/web-application", "--websocket", "51562" });
    director.waitForEvent ("http-listening", 10s);
    TemporaryHome home;
    home.storePageToReopen (pageUrl);
    ChildProcess process (optionsFor (program, home));

    const auto opened = director.waitForEvent ("page-report", 60s, [] (const juce::var& e) { return e["report"]["what"] == "websocket open"; });
    X11Screen screen;
    const auto window = screen.waitForWindow (program == Program::client ? "Quorel Client" : "Show control", process.pid(), 20000);
    auto* display = XOpenDisplay (nullptr);

    if (! opened.isObject() || ! window.has_value() || display == nullptr)
    {
        std::cerr << "bench_client keys: the page or its window did not come\n";
        process.quit();
        return;
    }

    XSetInputFocus (display, (::Window) window->id, RevertToParent, CurrentTime);
    XSync (display, False);
    std::this_thread::sleep_for (1s);

    const auto press = [&] (KeySym key) {
        const auto code = XKeysymToKeycode (display, key);
        const auto at = microsecondsNow();
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
        return at;
    };

    for (int i = 0; i < presses; ++i)
    {
        const auto pressed = press (XK_a);
        const auto message = director.waitForEvent ("websocket-message", 5s, [] (const juce::var& e) { return e["text"].toString().contains ("\"key\":\"a\""); });

        if (message.isObject())
            run.keyToServerMs.push_back ((double) ((juce::int64) message["receivedUs"] - pressed) / 1000.0);

        std::this_thread::sleep_for (20ms);
    }

    for (int i = 0; i < presses; ++i)
    {
        press (XK_p);
        const auto echo = director.waitForEvent ("page-report", 5s, [] (const juce::var& e) { return e["report"]["what"] == "websocket echo"; });

        if (echo.isObject())
            run.roundTripMs.push_back ((double) echo["report"]["roundTripMs"]);

        std::this_thread::sleep_for (20ms);
    }

    XCloseDisplay (display);
    process.quit();
}

void keys (int presses)
{
    KeyRun client, chromium;

    // Two turns each, taken in turn, so that both see the same state of the machine.
    for (int turn = 0; turn < 2; ++turn)
    {
        keyRun (Program::client, presses / 2, client);
        keyRun (Program::chromium, presses / 2, chromium);
    }

    const auto row = [] (const char* what, const std::vector<double>& a, const std::vector<double>& b) {
        std::cout << "| " << what << " | " << a.size() << " / " << b.size() << " | " << number (median (a), 2) << " | " << number (quantile (a, 0.95), 2) << " | "
                  << number (median (b), 2) << " | " << number (quantile (b, 0.95), 2) << " | " << number (median (a) / median (b), 2) << " | "
                  << number (quantile (a, 0.95) / quantile (b, 0.95), 2) << " | lower | both at most 1.0 |\n";
    };

    std::cout << "| ms | measured (client / Chromium) | client median | client p95 | Chromium median | Chromium p95 | median ratio | p95 ratio | better | target |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n";
    row ("key pressed to the page's WebSocket message at the server", client.keyToServerMs, chromium.keyToServerMs);
    row ("WebSocket round trip, measured in the page", client.roundTripMs, chromium.roundTripMs);
}

//==============================================================================
// The page's server stops (its page server and its announcements) long enough for the client to
// notice, then comes back; measured from the moment it listens again to the page's report that
// it loaded again.
void reconnect (int times)
{
    DirectorSimulator director ({ "--quiet" });
    director.waitForEvent ("http-listening", 10s);
    TemporaryHome home;
    home.storePageToReopen (pageUrl);
    ChildProcess client (optionsFor (Program::client, home));
    const auto loaded = [] (const juce::var& e) { return e["report"]["what"] == "loaded"; };
    director.waitForEvent ("page-report", 30s, loaded);

    std::vector<double> seconds;

    for (int i = 0; i < times; ++i)
    {
        director.command ("http off");
        director.command ("announce off");

        if (! director.waitForEvent ("announcing-paused", 10s).isObject()
            || ! client.waitForLine ([] (const std::string& l) { return l.find ("stopped answering") != std::string::npos; }, 10s))
            continue;

        // The server comes back at a moment unrelated to the client's checks.
        std::this_thread::sleep_for (std::chrono::milliseconds (juce::Random::getSystemRandom().nextInt (2000)));
        director.command ("announce on");
        director.command ("http on");
        const auto listening = director.waitForEvent ("http-listening", 10s);
        const auto report = director.waitForEvent ("page-report", 30s, loaded);

        if (listening.isObject() && report.isObject())
            seconds.push_back ((double) ((juce::int64) report["time"] - (juce::int64) listening["time"]) / 1000.0);
    }

    client.quit();

    std::cout << "| restarts | page shown again | median s | p95 s | max s | better | target |\n|---|---|---|---|---|---|---|\n";
    std::cout << "| " << times << " | " << seconds.size() << " | " << number (median (seconds), 2) << " | " << number (quantile (seconds, 0.95), 2)
              << " | " << number (quantile (seconds, 1.0), 2) << " | lower | under 3 |\n";
}

//==============================================================================
// A session with a backup that the client switches to by itself at once: Main Stage at
// 127.0.0.2, Stage B at 127.0.0.3. Measured from the main's page server stopping to the
// backup's page reporting that it loaded, a fresh client each time.
void switchover (int times)
{
    const auto serving = [] (const char* address, const char* session) {
        return std::vector<std::string> { "--quiet", "--from", address, "--http-address", address, "--session", session };
    };

    DirectorSimulator main (serving ("127.0.0.2", "name=Main Stage,id=main"));
    DirectorSimulator backup (serving ("127.0.0.3", "name=Stage B,id=stage-b"));
    TemporaryHome home;
    const auto config = home.folder().getChildFile (".config");
    config.getChildFile ("quorel-client").createDirectory();
    config.getChildFile ("quorel-client/backup-pairs.json")
        .replaceWithText (R"({ "pairs": [ { "main": "main", "mainName": "Main Stage", "backup": "stage-b", "backupName": "Stage B", "switchByItself": true, "delayMs": 0 } ] })");

    const auto loaded = [] (const juce::var& e) { return e["report"]["what"] == "loaded"; };
    std::vector<double> seconds;

    for (int i = 0; i < times; ++i)
    {
        auto options = optionsFor (Program::client, home);
        options.arguments.insert (options.arguments.end(), { "--connect", "127.0.0.2" });
        options.environment["XDG_CONFIG_HOME"] = config.getFullPathName().toStdString();
        ChildProcess client (options);
        // The two are heard in either order; each line is read once.
        bool mainHeard = false, backupHeard = false;
        const auto bothHeard = [&] {
            return client
                .waitForLine (
                    [&] (const std::string& l) {
                        mainHeard = mainHeard || l.find ("session heard: \"Main Stage") != std::string::npos;
                        backupHeard = backupHeard || l.find ("session heard: \"Stage B") != std::string::npos;
                        return mainHeard && backupHeard;
                    },
                    10s)
                .has_value();
        };

        const auto mainLoaded = main.waitForEvent ("page-report", 30s, loaded).isObject();

        if (mainLoaded && bothHeard())
        {
            // The main stops at a moment unrelated to the client's checks.
            std::this_thread::sleep_for (std::chrono::milliseconds (500 + juce::Random::getSystemRandom().nextInt (1000)));
            main.command ("http off");
            const auto stopped = main.waitForEvent ("http-stopped", 10s);
            const auto report = backup.waitForEvent ("page-report", 30s, loaded);

            if (stopped.isObject() && report.isObject())
                seconds.push_back ((double) ((juce::int64) report["time"] - (juce::int64) stopped["time"]) / 1000.0);
            else
                std::cerr << "switchover " << i << ": " << (stopped.isObject() ? "the backup's page never loaded" : "the main's page server did not stop") << std::endl;
        }
        else
        {
            std::cerr << "switchover " << i << ": " << (! mainLoaded ? "the main's page never loaded" : ! mainHeard ? "the main was not heard"
                                                                                                                    : "the backup was not heard")
                      << std::endl;
        }

        client.quit();
        main.command ("http on");
        main.waitForEvent ("http-listening", 10s);
    }

    std::cout << "| switches | backup shown | median s | p95 s | max s | better | target |\n|---|---|---|---|---|---|---|\n";
    std::cout << "| " << times << " | " << seconds.size() << " | " << number (median (seconds), 2) << " | " << number (quantile (seconds, 0.95), 2)
              << " | " << number (quantile (seconds, 1.0), 2) << " | lower | at most 1.5 |\n";
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const std::string mode = argc > 1 ? argv[1] : "";
    const auto amount = argc > 2 ? std::atoi (argv[2]) : 0;

    if (mode == "page" && amount > 0)
        page (amount);
    else if (mode == "idle" && amount > 0)
        idle (amount);
    else if (mode == "reconnect" && amount > 0)
        reconnect (amount);
    else if (mode == "keys" && amount > 1)
        keys (amount);
    else if (mode == "switchover" && amount > 0)
        switchover (amount);
    else
    {
        std::cerr << "usage: bench_client page <runs> | idle <seconds> | reconnect <times> | keys <presses> | switchover <times>\n";
        return 2;
    }

    return 0;
}
