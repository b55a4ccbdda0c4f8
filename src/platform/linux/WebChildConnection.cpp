/*
 * Runs the web child as a separate process joined by two pipes, which the child sees as
 * descriptors 3 and 4. Each child gets its own thread, which polls a wake pipe, the child's output
 * and, while anything is queued, its input. The thread decodes frames with MessageReader, filters
 * page messages by PageMessageRule and posts kept messages to the message thread. There they count
 * only if the object still exists and their generation number still matches, since each end of a
 * child raises the generation. Starts are limited by the times kept in starts, with a timer
 * waiting for the next allowed one.
 */
#include "WebChildConnection.h"

#include "webview/PageMessageRule.h"

#if JUCE_LINUX || JUCE_BSD
#    include <cerrno>
#    include <cstring>
#    include <fcntl.h>
#    include <poll.h>
#    include <signal.h>
#    include <spawn.h>
#    include <sys/wait.h>
#    include <unistd.h>

extern char** environ;
#endif

// What the thread and the message thread share for one child.
struct WebChildConnection::Pipes
{
    int input = -1, output = -1; // from the child, to the child
    int wake[2] = { -1, -1 }; // wakes the thread: something to send, or the end

    std::mutex lock;
    std::string outgoing;
    bool finishing = false;

    // Counts page messages posted to the message thread but not yet handled there. The thread
    // raises it and the posted call lowers it, even for a stale generation, so the count stays
    // balanced.
    std::atomic<int> waitingPageMessages { 0 };
    // Holds one flag per kind of drop (size, depth, waiting), so each kind is reported once per
    // child.
    std::atomic<bool> dropped[3] {};

    ~Pipes()
    {
        for (auto fd : { input, output, wake[0], wake[1] })
            if (fd >= 0)
                close (fd);
    }

    void poke()
    {
        const char byte = 0;
        while (write (wake[1], &byte, 1) < 0 && errno == EINTR)
        {}
    }
};

WebChildConnection::WebChildConnection() = default;

WebChildConnection::~WebChildConnection()
{
    stopTimer();
    stop();
}

juce::File WebChildConnection::program()
{
    // The running program's own file, whatever name or link started it.
    const auto self = juce::File ("/proc/self/exe").getLinkedTarget();
    // A program built beside the running one is preferred over the installed layout.
    const auto beside = self.getSiblingFile ("quorel-client-web");

    if (beside.existsAsFile())
        return beside;

    // Installed: /usr/bin/quorel-client and /usr/lib/quorel-client/quorel-client-web (or the same
    // under another prefix).
    return self.getParentDirectory().getSiblingFile ("lib").getChildFile ("quorel-client").getChildFile ("quorel-client-web");
}

void WebChildConnection::startIfAllowed()
{
    if (isRunning())
        return;

    const auto now = juce::Time::getMillisecondCounter();
    starts.removeIf ([now] (juce::uint32 started) { return now - started >= 60000; });

    if (starts.size() < maxStartsPerMinute)
    {
        stopTimer();
        start();
        return;
    }

    // For example, with starts at 1000, 20000 and 40000 ms and now at 50000, none is 60 s old and
    // three fill the limit. The timer then waits 60000 − 49000 = 11000 ms, until the oldest drops
    // out. jmax keeps the wait at least 1 ms.
    if (! isTimerRunning())
        startTimer ((int) juce::jmax ((juce::uint32) 1, 60000 - (now - starts.getFirst())));
}

void WebChildConnection::timerCallback()
{
    // The timer is stopped first so it fires once; startIfAllowed arms it again if the limit still
    // holds.
    stopTimer();
    startIfAllowed();
}

#if JUCE_LINUX || JUCE_BSD
std::optional<WebChildConnection::Spawned>& WebChildConnection::ahead()
{
    // This is one slot for the whole process: startAhead fills it, and the first start takes it.
    static std::optional<Spawned> spawned;
    return spawned;
}

std::optional<WebChildConnection::Spawned> WebChildConnection::spawn (juce::String& problem)
{
    int toChild[2], fromChild[2];

    // Both pipes close on exec, so the child receives only the copies that the file actions place
    // on 3 and 4.
    if (pipe2 (toChild, O_CLOEXEC) != 0)
    {
        problem = "no pipe for the web view";
        return std::nullopt;
    }

    if (pipe2 (fromChild, O_CLOEXEC) != 0)
    {
        close (toChild[0]);
        close (toChild[1]);
        problem = "no pipe for the web view";
        return std::nullopt;
    }

    // The child reads on descriptor 3 and writes on 4; nothing else of the client's reaches it.
    const auto path = program().getFullPathName().toStdString();
    std::string three = "3", four = "4";
    char* const argv[] = { const_cast<char*> (path.c_str()), three.data(), four.data(), nullptr };

    std::vector<std::string> environment;
    const std::string mark = "QUOREL_WEB_PARENT_PID=";

    // A parent id inherited from further up is left out and replaced by this process's own.
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::string (*variable).rfind (mark, 0) != 0)
            environment.emplace_back (*variable);

    environment.push_back (mark + std::to_string ((long) getpid()));
    std::vector<char*> envp;

    for (auto& variable : environment)
        envp.push_back (variable.data());

    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, toChild[0], 3);
    posix_spawn_file_actions_adddup2 (&actions, fromChild[1], 4);

    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno, hence strerror
    // (failed).
    const auto failed = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy (&actions);
    // The parent closes the child's ends at once, so its read sees end of file when the child
    // exits.
    close (toChild[0]);
    close (fromChild[1]);

    if (failed != 0)
    {
        close (toChild[1]);
        close (fromChild[0]);
        problem = "the web view could not start: " + juce::String (std::strerror (failed)) + " (" + juce::String (path) + ")";
        return std::nullopt;
    }

    fcntl (fromChild[0], F_SETFL, fcntl (fromChild[0], F_GETFL) | O_NONBLOCK);
    fcntl (toChild[1], F_SETFL, fcntl (toChild[1], F_GETFL) | O_NONBLOCK);
    return Spawned { (int) pid, fromChild[0], toChild[1] };
}
#endif

void WebChildConnection::startAhead()
{
#if JUCE_LINUX || JUCE_BSD
    if (ahead().has_value())
        return;

    // One that cannot start is told when the web view asks for a child, which tries once more.
    juce::String problem;
    // A failed spawn leaves the slot empty and its problem unused, so start spawns again and
    // reports its own problem.
    ahead() = spawn (problem);
#endif
}

void WebChildConnection::start()
{
#if JUCE_LINUX || JUCE_BSD
    // The start time is recorded before anything can fail, so failed starts count against the
    // limit too.
    starts.add (juce::Time::getMillisecondCounter());

    auto shared = std::make_shared<Pipes>();

    if (pipe2 (shared->wake, O_CLOEXEC) != 0)
        return endedLater ("no pipe for the web view");

    fcntl (shared->wake[0], F_SETFL, fcntl (shared->wake[0], F_GETFL) | O_NONBLOCK);

    // A child started ahead is taken over (one that ended meanwhile is told as ended, and replaced
    // as any other).
    auto spawned = std::exchange (ahead(), std::nullopt);

    if (! spawned.has_value())
    {
        juce::String problem;
        spawned = spawn (problem);

        if (! spawned.has_value())
            return endedLater (problem);
    }

    const auto pid = spawned->pid;
    shared->input = spawned->input;
    shared->output = spawned->output;

    child = pid;
    pipes = shared;
    // The thread keeps this number; any later end or start raises generation and makes the
    // thread's posts stale.
    const auto number = ++generation;

    io = std::thread ([shared, number, alive = std::weak_ptr<bool> (alive), this] {
        const auto post = [&] (std::function<void()> call) {
            // A post runs only while alive still exists, so calls queued before the object was
            // destroyed do nothing.
            juce::MessageManager::callAsync ([alive, call = std::move (call)] {
                if (alive.lock() != nullptr)
                    call();
            });
        };

        const auto drop = [&] (int kind, const juce::String& reason) {
            if (! shared->dropped[kind].exchange (true))
                post ([this, number, reason] {
                    if (number == generation && onPageMessageDropped != nullptr)
                        onPageMessageDropped (reason);
                });
        };

        MessageReader reader;
        juce::String why = "the web view's process ended";

        for (;;)
        {
            bool sending = false;
            {
                const std::lock_guard<std::mutex> hold (shared->lock);
                sending = ! shared->outgoing.empty();

                // A child being ended ends the thread only once the queue is empty, so a queued
                // quit still goes out. This return posts no end.
                if (shared->finishing && ! sending)
                    return;
            }

            // The pipe to the child is watched for writing only while something waits to be sent;
            // otherwise poll would return at once every time. The timeout of -1 waits
            // indefinitely.
            pollfd fds[] = { { shared->wake[0], POLLIN, 0 }, { shared->input, POLLIN, 0 }, { shared->output, (short) (sending ? POLLOUT : 0), 0 } };

            if (poll (fds, 3, -1) < 0)
            {
                if (errno == EINTR)
                    continue;

                break;
            }

            if (fds[0].revents != 0)
            {
                char bytes[64];
                while (read (shared->wake[0], bytes, sizeof (bytes)) > 0)
                {}
            }

            if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))
            {
                const std::lock_guard<std::mutex> hold (shared->lock);
                // A partial write removes only the bytes that went. An error other than EAGAIN or
                // EINTR drops the whole queue.
                const auto count = write (shared->output, shared->outgoing.data(), shared->outgoing.size());

                if (count > 0)
                    shared->outgoing.erase (0, (size_t) count);
                else if (count < 0 && errno != EAGAIN && errno != EINTR)
                    shared->outgoing.clear();
            }

            if (fds[1].revents == 0)
                continue;

            char buffer[65536];
            const auto count = read (shared->input, buffer, sizeof (buffer));

            if (count < 0 && (errno == EAGAIN || errno == EINTR))
                continue;

            // End of file (0) or a read error ends the loop, and the child is then reported as
            // ended.
            if (count <= 0)
                break;

            if (! reader.add (buffer, (size_t) count))
            {
                why = "the web view said something that is not a message";
                break;
            }

            while (auto message = reader.next())
            {
                // Page messages are checked in order for size, nesting depth and how many already
                // wait. A dropped message is not posted, and its kind is reported once.
                if (message->kind == WebViewKind::pageMessage)
                {
                    const auto& text = message->field (0);

                    if (text.size() > PageMessageRule::maxBytes)
                    {
                        drop (0, "a message larger than " + juce::String ((int) (PageMessageRule::maxBytes / 1024)) + " KiB");
                        continue;
                    }

                    if (PageMessageRule::isNestedDeeperThan (text, PageMessageRule::maxDepth))
                    {
                        drop (1, "a message nested deeper than " + juce::String (PageMessageRule::maxDepth) + " levels");
                        continue;
                    }

                    if (shared->waitingPageMessages >= PageMessageRule::maxWaiting)
                    {
                        drop (2, "a message sent while " + juce::String (PageMessageRule::maxWaiting) + " others still waited");
                        continue;
                    }

                    ++shared->waitingPageMessages;
                }

                // Kept messages are posted in the order they were read; the generation check
                // ignores those from a child already ended.
                post ([this, number, shared, message = std::move (*message)] {
                    if (message.kind == WebViewKind::pageMessage)
                        --shared->waitingPageMessages;

                    if (number == generation && onMessage != nullptr)
                        onMessage (message);
                });
            }
        }

        // This is reached only by leaving the loop, not by the finishing return, so an end the
        // message thread asked for is not reported back to it.
        post ([this, number, why] { ended (number, why); });
    });

    // onStarted is called directly, before any of the child's messages can reach the message
    // thread.
    if (onStarted != nullptr)
        onStarted();
#endif
}

void WebChildConnection::endedLater (const juce::String& why)
{
    // Told as a child's end is told: never within the call that asked for a child.
    juce::MessageManager::callAsync ([this, alive = std::weak_ptr<bool> (alive), number = generation, why] {
        if (alive.lock() != nullptr)
            ended (number, why);
    });
}

void WebChildConnection::send (const WebViewMessage& message)
{
    if (pipes == nullptr)
        return;

    const auto frame = message.encode();

    if (frame.empty())
        return;

    {
        const std::lock_guard<std::mutex> hold (pipes->lock);
        pipes->outgoing += frame;
    }

    pipes->poke();
}

void WebChildConnection::ended (int endedGeneration, const juce::String& why)
{
    if (endedGeneration != generation)
        return;

    // The finished thread is joined and the process reaped before onEnded runs, so a handler may
    // start a new child.
    endChild (false);

    if (onEnded != nullptr)
        onEnded (why);
}

void WebChildConnection::stop()
{
    if (isRunning())
        send ({ WebViewKind::quit, {} });

    endChild (true);
}

void WebChildConnection::endChild (bool askedToQuit)
{
#if JUCE_LINUX || JUCE_BSD
    // Generation is raised first, so every call the old thread has already posted is ignored.
    ++generation;

    if (pipes != nullptr)
    {
        {
            const std::lock_guard<std::mutex> hold (pipes->lock);
            pipes->finishing = true;

            // A child that is not asked to quit has nothing more to hear.
            if (! askedToQuit)
                pipes->outgoing.clear();
        }

        // Wakes a thread blocked in poll so it sees finishing; a queued quit then gets up to 100 ×
        // 5 ms = 500 ms to go out.
        pipes->poke();

        // What is still to be said (quit) gets a moment to go; the thread ends once nothing is
        // left to send.
        for (int i = 0; i < 100; ++i)
        {
            {
                const std::lock_guard<std::mutex> hold (pipes->lock);

                if (pipes->outgoing.empty())
                    break;
            }

            juce::Thread::sleep (5);
        }

        {
            const std::lock_guard<std::mutex> hold (pipes->lock);
            // Anything still unsent is dropped and the thread is woken again, so it returns and
            // the join does not wait on a child that stopped reading.
            pipes->outgoing.clear();
        }

        pipes->poke();
    }

    if (io.joinable())
        io.join();

    pipes.reset();

    if (child > 0)
    {
        int status = 0;
        // A child asked to quit gets up to 150 × 10 ms = 1.5 s to exit; otherwise only one check
        // is made. A child still running is killed and then reaped.
        auto result = waitpid (child, &status, WNOHANG);

        for (int i = 0; askedToQuit && i < 150 && result == 0; ++i)
        {
            juce::Thread::sleep (10);
            result = waitpid (child, &status, WNOHANG);
        }

        if (result == 0)
        {
            kill (child, SIGKILL);
            while (waitpid (child, &status, 0) < 0 && errno == EINTR)
            {}
        }

        child = 0;
    }
#else
    juce::ignoreUnused (askedToQuit);
#endif
}
