/*
 * Runs a thread that sends each started session's announcement to one UDP address when it falls
 * due, then sleeps until the next session is due or for at most a second. start and stop change
 * the shared session map under the mutex. start and setAnnouncing call notify so that a new
 * session or a resume goes out without waiting out the current sleep; stop does not, and a removed
 * session is simply absent on the next pass.
 */
#include "Announcer.h"

Announcer::Announcer (EventLog* announcementLogToUse, EventLog& logToUse, juce::String addressToUse, int portToUse, bool broadcast, const juce::String& from)
    : juce::Thread ("announcer"), announcementLog (announcementLogToUse), log (logToUse), address (std::move (addressToUse)), port (portToUse), socket (broadcast)
{
    // With an empty from, the socket stays unbound and ready stays true.
    if (from.isNotEmpty())
        ready = socket.bindToPort (0, from);

    startThread();
}

void Announcer::setAnnouncing (bool shouldAnnounce)
{
    announcing = shouldAnnounce;
    log.write (shouldAnnounce ? "announcing-resumed" : "announcing-paused");
    notify();
}

Announcer::~Announcer()
{
    stopThread (2000);
}

void Announcer::start (const DirectorSession& session, int delayMs)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        sessions[session.id] = { session, juce::Time::getMillisecondCounter() + (juce::uint32) delayMs };
    }

    log.write ("session-started", { { "id", juce::String (session.id) }, { "name", juce::String (session.name) }, { "version", juce::String (session.version) } });
    notify();
}

bool Announcer::stop (const std::string& id)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto stopped = sessions.erase (id) > 0;

    if (stopped)
        log.write ("session-stopped", { { "id", juce::String (id) } });

    return stopped;
}

void Announcer::run()
{
    while (! threadShouldExit())
    {
        auto now = juce::Time::getMillisecondCounter();
        auto sleepMs = 1000;

        {
            const std::lock_guard<std::mutex> guard (lock);

            for (auto& [id, running] : sessions)
            {
                // While paused, every session is skipped, so sleepMs stays at a full second and
                // the loop checks again.
                if (! announcing)
                    continue;

                // A signed difference keeps due times working across the wrap of the 32-bit
                // counter: now 5 against nextDue 0xfffffffe gives 7, so the session is due.
                if ((juce::int32) (now - running.nextDue) >= 0)
                {
                    const auto block = encodeAnnouncement (running.session);
                    const auto sent = socket.write (address, port, block.data(), (int) block.size());
                    running.nextDue = now + (juce::uint32) running.session.intervalMs;

                    if (announcementLog != nullptr)
                        announcementLog->write ("announced", { { "id", juce::String (id) }, { "to", address + ":" + juce::String (port) }, { "ok", sent == (int) block.size() } });
                }

                // For a session not yet due this is the time left; for one just sent it is its
                // interval.
                sleepMs = juce::jmin (sleepMs, (int) (running.nextDue - now));
            }
        }

        // At least 1 ms, so the loop never waits for zero or a negative time.
        wait (juce::jmax (1, sleepMs));
    }
}
