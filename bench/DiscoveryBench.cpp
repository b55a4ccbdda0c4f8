// Discovery inside the process: the client's own main component listens on UDP 51560 and the
// panel's list is watched for rows that come and go. Prints one Markdown table row.
//
//   bench_discovery latency <sessions>
//   bench_discovery capacity <sessions> <seconds> as-built|one-block-per-turn
//   bench_discovery junk <junk per second> <seconds> as-built|one-block-per-turn
//   bench_discovery made-up <announcements per second> <seconds> as-built|one-block-per-turn

#include "Datagrams.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "WorkerApplication.h"
#include "app/MainComponent.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Watches the rows of the panel's list: when each one appeared, and how many went again.
struct ListWatch final : juce::ComponentListener
{
    void componentChildrenChanged (juce::Component& content) override
    {
        const auto rows = content.getNumChildComponents() - 1; // "Manual IP" is always there
        const std::lock_guard<std::mutex> guard (lock);

        if (rows < shown)
            vanished += shown - rows;

        if (recordAppearances)
            for (auto* child : content.getChildren())
                if (auto* row = dynamic_cast<juce::Button*> (child))
                    appeared.emplace (row->getButtonText(), nowMs());

        shown = rows;
        mostShown = juce::jmax (mostShown, rows);
    }

    std::mutex lock;
    bool recordAppearances = false;
    std::map<juce::String, double> appeared;
    int shown = 0, mostShown = 0, vanished = 0;
};

// The listener loop as it was first designed, kept here only to compare with: a wait of at most
// 500 ms, one 170-byte block read with the framework's blocking read, its record posted to the
// panel on its own, then a sleep of 100 ms, whatever happened. It takes in about ten
// announcements a second.
class FirstDesign final : private juce::Thread
{
public:
    FirstDesign() : juce::Thread ("firstDesign")
    {
        DiscoveryListener::prepareSocket (socket);
        socket.bindToPort (51560);
        startThread();
    }

    ~FirstDesign() override
    {
        signalThreadShouldExit();
        socket.shutdown();
        stopThread (2000);
    }

    SessionControlComponent panel { nullptr };

private:
    void run() override
    {
        juce::uint8 block[announcementSize];

        while (! threadShouldExit())
        {
            if (socket.waitUntilReady (true, 500) == 1)
            {
                juce::String sender;
                int senderPort = 0;

                if (socket.read (block, announcementSize, true, sender, senderPort) == announcementSize)
                    if (auto record = decodeAnnouncement (block, sender, juce::Time::getMillisecondCounter()))
                        juce::MessageManager::callAsync ([safePanel = juce::Component::SafePointer<SessionControlComponent> (&panel), record = *record] {
                            if (safePanel != nullptr)
                                safePanel->updateSession (record.id, record);
                        });
            }

            sleep (100);
        }
    }

    juce::DatagramSocket socket { true };
};

// The client's own main component, or the first design of its listener beside a panel.
struct Client
{
    explicit Client (const std::string& loop)
    {
        if (loop == "one-block-per-turn")
            first = std::make_unique<FirstDesign>();
        else
            main = std::make_unique<MainComponent>();

        panel().sessionListContent.addComponentListener (&watch);
    }

    ~Client() { panel().sessionListContent.removeComponentListener (&watch); }

    SessionControlComponent& panel() { return main != nullptr ? main->sessionControl : first->panel; }

    ListWatch watch;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<FirstDesign> first;
};

std::string latency (int sessions)
{
    OnMessageThread<Client> client ("as-built");
    client ([] (Client& c) { c.watch.recordAppearances = true; });
    std::map<juce::String, double> sent;
    DatagramSender sender;
    juce::Random random (1);

    for (int i = 0; i < sessions; ++i)
    {
        const auto name = "s" + std::to_string (i);
        sent[name] = nowMs();
        sender.announce (51560, testSession (name, name));
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt ({ 2000, 12000 })));
    }

    MessageThread::waitUntil ([&] { return client ([&] (Client& c) { const std::lock_guard<std::mutex> g (c.watch.lock); return (int) c.watch.appeared.size() >= sessions; }); }, 10s);

    std::vector<double> delays;
    client ([&] (Client& c) {
                const std::lock_guard<std::mutex> g (c.watch.lock);
                for (const auto& [name, at] : c.watch.appeared)
                    if (const auto sending = sent.find (name); sending != sent.end())
                        delays.push_back (at - sending->second); });

    std::sort (delays.begin(), delays.end());
    const auto at = [&] (double q) { return delays.empty() ? 0.0 : delays[(size_t) std::min ((double) delays.size() - 1, q * (double) delays.size())]; };

    return "| " + std::to_string (sessions) + " | " + std::to_string (delays.size()) + " | " + juce::String (at (0.5), 3).toStdString() + " | "
           + juce::String (at (0.99), 3).toStdString() + " | " + juce::String (delays.empty() ? 0.0 : delays.back(), 3).toStdString() + " |";
}

std::string flood (const std::string& what, int amount, int seconds, const std::string& pacing)
{
    const auto capacity = what == "capacity";
    const auto sessions = capacity ? amount : 5;

    OnMessageThread<Client> client (pacing);
    const auto cpuBefore = cpuSeconds();

    std::vector<std::string> options { "--quiet", "--refuse", "--sessions", std::to_string (sessions), "--interval", "1000" };

    if (! capacity)
        options.insert (options.end(), { "--junk", std::to_string (amount) });

    {
        DirectorSimulator director (options);
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
    }

    const auto cpu = cpuSeconds() - cpuBefore;
    const auto [mostShown, vanished] = client ([] (Client& c) { const std::lock_guard<std::mutex> g (c.watch.lock); return std::pair<int, int> { c.watch.mostShown, c.watch.vanished }; });

    // Rows still there after the announcements stopped have not vanished while announcing; the
    // ones that go during the last 3.5 seconds could have, and are counted (an upper bound).
    return "| " + pacing + " | " + std::to_string (amount) + " | " + std::to_string (seconds) + " | " + std::to_string (mostShown) + " | "
           + std::to_string (sessions - mostShown) + " | " + std::to_string (vanished) + " | " + juce::String (cpu, 2).toStdString() + " |";
}

double residentMb()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;

    return 0.0;
}

// How long calls posted to the message thread wait there, which is how long a click waits.
class MessageDelays final : private juce::Thread
{
public:
    MessageDelays() : juce::Thread ("delays") { startThread(); }
    ~MessageDelays() override { stopThread (2000); }

    std::vector<double> taken()
    {
        const std::lock_guard<std::mutex> g (lock);
        return std::exchange (delays, {});
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            const auto answered = std::make_shared<juce::WaitableEvent>();
            const auto posted = nowMs();
            juce::MessageManager::callAsync ([answered] { answered->signal(); });

            while (! answered->wait (100))
                if (threadShouldExit())
                    return;

            {
                const std::lock_guard<std::mutex> g (lock);
                delays.push_back (nowMs() - posted);
            }

            wait (50);
        }
    }

    std::mutex lock;
    std::vector<double> delays;
};

// Five real sessions are listed first; then another program floods the port with well-formed
// announcements, each of a new made-up session, and then stops.
std::string madeUp (int perSecond, int seconds, const std::string& pacing)
{
    OnMessageThread<Client> client (pacing);
    DirectorSimulator real ({ "--quiet", "--refuse", "--sessions", "5", "--interval", "1000" });
    MessageThread::waitUntil ([&] { return client ([] (Client& c) { const std::lock_guard<std::mutex> g (c.watch.lock); return c.watch.shown >= 5; }); }, 10s);
    std::this_thread::sleep_for (1s);

    const auto memoryBefore = residentMb();
    auto memoryPeak = memoryBefore;
    const auto cpuBefore = cpuSeconds();
    std::vector<double> during, after;

    {
        MessageDelays delays;

        {
            DirectorSimulator flood ({ "--quiet", "--refuse", "--flood", std::to_string (perSecond), "--session", "name=Stage 1,id=session-1" });

            for (int second = 0; second < seconds; ++second)
            {
                std::this_thread::sleep_for (1s);
                memoryPeak = std::max (memoryPeak, residentMb());
            }

            during = delays.taken();
        }

        std::this_thread::sleep_for (5s);
        after = delays.taken();
    }

    const auto cpu = cpuSeconds() - cpuBefore;
    const auto realListed = client ([] (Client& c) {
        int listed = 0;

        for (int i = 1; i <= 5; ++i)
            listed += (int) c.panel().sessions.count ("session-" + juce::String (i));

        return listed;
    });

    const auto quantile = [] (std::vector<double> values, double q) {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[(size_t) std::min ((double) values.size() - 1, q * (double) values.size())];
    };

    return "| " + pacing + " | " + std::to_string (perSecond) + " | " + std::to_string (seconds) + " | " + std::to_string (realListed) + " of 5 | "
           + juce::String (quantile (during, 0.99), 1).toStdString() + " | " + juce::String (quantile (during, 1.0), 1).toStdString() + " | "
           + juce::String (quantile (after, 1.0), 1).toStdString() + " | " + juce::String (memoryPeak - memoryBefore, 1).toStdString() + " | "
           + juce::String (cpu, 2).toStdString() + " |";
}
} // namespace

int main (int argc, char* argv[])
{
    return WorkerApplication::main (argc, argv, [argc, argv] {
                                        const std::vector<std::string> arguments (argv + 1, argv + argc);
                                        std::string row;

                                        if (arguments.size() == 2 && arguments[0] == "latency")
                                            row = latency (std::stoi (arguments[1]));
                                        else if (arguments.size() == 4 && (arguments[0] == "capacity" || arguments[0] == "junk"))
                                            row = flood (arguments[0], std::stoi (arguments[1]), std::stoi (arguments[2]), arguments[3]);
                                        else if (arguments.size() == 4 && arguments[0] == "made-up")
                                            row = madeUp (std::stoi (arguments[1]), std::stoi (arguments[2]), arguments[3]);

                                        std::cout << row << std::endl;
                                        return row.empty() ? 2 : 0; });
}
