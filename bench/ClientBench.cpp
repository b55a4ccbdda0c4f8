// The real client as a whole process tree (its web child and WebKit's processes included).
//
//   bench_client page <runs>      from start to the page's request at the simulator, and the
//                                 tree's peak memory, for quorel-client and for Chromium opening
//                                 the same page as an app window
//   bench_client idle <seconds>   CPU time and memory with the panel shown and with a page shown
//
// Prints Markdown tables. Runs under the display given in DISPLAY.

#include "DirectorSimulator.h"
#include "TemporaryHome.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
const std::string pageUrl = "http://127.0.0.1:51561/";

long procValue (pid_t pid, const std::string& file, const std::string& key)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/" + file);
    std::string line;

    while (std::getline (in, line))
        if (line.rfind (key, 0) == 0)
            return std::atol (line.c_str() + key.size());

    return 0;
}

struct Memory
{
    long pssKb = 0, rssKb = 0;
};

Memory memoryOf (const std::vector<pid_t>& processes)
{
    Memory m;

    for (auto pid : processes)
    {
        m.pssKb += procValue (pid, "smaps_rollup", "Pss:");
        m.rssKb += procValue (pid, "status", "VmRSS:");
    }

    return m;
}

double cpuSecondsOf (const std::vector<pid_t>& processes)
{
    double ticks = 0;

    for (auto pid : processes)
    {
        std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
        std::string stat ((std::istreambuf_iterator<char> (in)), {});
        std::istringstream fields (stat.substr (stat.rfind (')') + 2));
        std::string skip;
        double user = 0, system = 0;

        for (int i = 0; i < 11; ++i)
            fields >> skip;

        fields >> user >> system;
        ticks += user + system;
    }

    return ticks / (double) sysconf (_SC_CLK_TCK);
}

// Samples a process tree's memory until stopped; keeps the peak.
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
            peak.pssKb = std::max (peak.pssKb, m.pssKb);
            peak.rssKb = std::max (peak.rssKb, m.rssKb);
            std::this_thread::sleep_for (50ms);
        }
    }

    ChildProcess& process;
    Memory peak;
    std::atomic<bool> running { true };
    std::thread sampler;
};

struct PageRun
{
    double msToRequest = 0;
    Memory peak;
};

std::vector<std::string> chromium (const std::string& profile)
{
    return { "/usr/bin/chromium", "--app=" + pageUrl, "--user-data-dir=" + profile, "--no-sandbox", "--no-first-run",
             "--disable-gpu", "--disable-quic", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--password-store=basic", "--window-size=1000,700" };
}

PageRun openPage (bool client)
{
    DirectorSimulator director ({ "--quiet" });
    director.waitForEvent ("http-listening", 10s);

    TemporaryHome home;
    home.storePageToReopen (pageUrl);

    const auto program = client ? std::vector<std::string> { QUOREL_CLIENT_PATH }
                                : chromium (home.folder().getChildFile ("chromium").getFullPathName().toStdString());
    const auto started = juce::Time::currentTimeMillis();
    ChildProcess process ({ program, { { "HOME", home.folder().getFullPathName().toStdString() } }, false });
    PeakMemory peak (process);

    const auto request = director.waitForEvent ("page-requested", 60s);
    const auto requested = (juce::int64) request["time"];

    // The page has loaded and shows by the time it reports; memory settles a little later.
    director.waitForEvent ("page-report", 30s);
    std::this_thread::sleep_for (3s);
    peak.stop();

    process.quit();
    return { request.isObject() ? (double) (requested - started) : -1.0, peak.peak };
}

template <typename T>
T median (std::vector<T> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? T() : values[values.size() / 2];
}

void page (int runs)
{
    std::vector<double> clientMs, chromiumMs;
    std::vector<long> clientPss, chromiumPss, clientRss, chromiumRss;

    // The two programs take turns, so that both see the same state of the machine.
    for (int i = 0; i < runs; ++i)
    {
        const auto c = openPage (true);
        const auto b = openPage (false);
        clientMs.push_back (c.msToRequest);
        chromiumMs.push_back (b.msToRequest);
        clientPss.push_back (c.peak.pssKb);
        chromiumPss.push_back (b.peak.pssKb);
        clientRss.push_back (c.peak.rssKb);
        chromiumRss.push_back (b.peak.rssKb);
    }

    const auto mb = [] (long kb) { return juce::String ((double) kb / 1024.0, 1).toStdString(); };
    std::cout << "| | quorel-client | Chromium --app | client / Chromium |\n|---|---|---|---|\n";
    std::cout << "| start to page request, ms (median of " << runs << ") | " << median (clientMs) << " | " << median (chromiumMs)
              << " | " << juce::String (median (clientMs) / median (chromiumMs), 2) << " |\n";
    std::cout << "| peak memory of the process tree, PSS MB | " << mb (median (clientPss)) << " | " << mb (median (chromiumPss))
              << " | " << juce::String ((double) median (clientPss) / (double) median (chromiumPss), 2) << " |\n";
    std::cout << "| peak memory of the process tree, RSS MB | " << mb (median (clientRss)) << " | " << mb (median (chromiumRss))
              << " | " << juce::String ((double) median (clientRss) / (double) median (chromiumRss), 2) << " |\n";
}

void idle (int seconds)
{
    std::cout << "| shown | CPU seconds over " << seconds << " s | PSS MB at the end | processes |\n|---|---|---|---|\n";

    for (const auto withPage : { false, true })
    {
        std::unique_ptr<DirectorSimulator> director;
        TemporaryHome home;

        if (withPage)
        {
            director = std::make_unique<DirectorSimulator> (std::vector<std::string> { "--quiet" });
            director->waitForEvent ("http-listening", 10s);
            home.storePageToReopen (pageUrl);
        }

        ChildProcess client ({ { QUOREL_CLIENT_PATH }, { { "HOME", home.folder().getFullPathName().toStdString() } }, false });

        if (withPage)
            director->waitForEvent ("page-report", 30s);

        std::this_thread::sleep_for (5s);
        const auto before = cpuSecondsOf (client.livingProcesses());
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
        const auto processes = client.livingProcesses();
        const auto cpu = cpuSecondsOf (processes) - before;

        std::cout << "| " << (withPage ? "a session page" : "the selector panel") << " | " << juce::String (cpu, 2) << " | "
                  << juce::String ((double) memoryOf (processes).pssKb / 1024.0, 1) << " | " << processes.size() << " |\n";

        client.quit();
    }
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
    else
    {
        std::cerr << "usage: bench_client page <runs> | idle <seconds>\n";
        return 2;
    }

    return 0;
}
