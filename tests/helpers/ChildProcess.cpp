/*
 * Starts a test's programs with fork and execve, each in a process group of its own, and reads
 * their standard output on a background thread into lines. That thread and the test's own calls
 * share lines, firstUnmatched and outputEnded under lock, with linesChanged waking waitForLine and
 * waitForEndOfOutput. waitForExit reaps the process and then waits briefly for its last output.
 * The destructor kills the group and every process carrying the mark, reaps the program and joins
 * the reader; the file-wide set of groups lets endEveryOne kill them all when the test program
 * cannot run its destructors.
 */
#include "ChildProcess.h"

#include "platform/linux/WebChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The constructor adds each new group to started and the destructor removes it, both under this
// lock, so endEveryOne signals only groups not yet ended.
std::mutex startedLock;
std::set<pid_t> started; // process groups of the programs not yet ended
} // namespace

ChildProcess::ChildProcess (const Options& options)
{
    // A map keyed by name: option entries replace the test's own of the same name,
    // unsetEnvironment removes them, and an entry without '=' becomes a name with an empty value.
    std::map<std::string, std::string> environment;

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto equals = text.find ('=');
        environment[text.substr (0, equals)] = equals == std::string::npos ? "" : text.substr (equals + 1);
    }

    for (const auto& [name, value] : options.environment)
        environment[name] = value;

    for (const auto& name : options.unsetEnvironment)
        environment.erase (name);

    auto program = options.arguments.at (0);

    // A bare name is looked up in the PATH of the program's environment, not the test's: with PATH
    // "/build/bin:/usr/bin", "quorel-client" becomes "/build/bin/quorel-client" if that file is
    // executable. argv[0] stays the bare name; if no folder has it, execve fails and the status is
    // 127.
    if (program.find ('/') == std::string::npos)
    {
        std::istringstream path (environment["PATH"]);

        for (std::string folder; std::getline (path, folder, ':');)
        {
            if (const auto candidate = folder + "/" + program; access (candidate.c_str(), X_OK) == 0)
            {
                program = candidate;
                break;
            }
        }
    }

    // Everything the new process needs is prepared before fork: only exec follows it there.
    std::vector<std::string> environmentText;

    for (const auto& [name, value] : environment)
        environmentText.push_back (name + "=" + value);

    // argv and envp point into options.arguments and environmentText, which stay unchanged until
    // execve has copied them.
    std::vector<char*> argv, envp;

    for (const auto& argument : options.arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    for (const auto& entry : environmentText)
        envp.push_back (const_cast<char*> (entry.c_str()));

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    int output[2], input[2] = { -1, -1 };
    // dup2 clears close-on-exec on the copies, so the program receives the pipe only as its
    // standard descriptors; the original ends close at execve.
    pipe2 (output, O_CLOEXEC);

    // Without input of its own the program reads nothing, never the test's terminal.
    if (options.pipeInput)
        pipe2 (input, O_CLOEXEC);
    else
        input[0] = open ("/dev/null", O_RDONLY | O_CLOEXEC);

    processId = fork();

    if (processId == 0)
    {
        // The group is set in both processes so it exists whichever runs first, before a later
        // kill of -processId or endEveryOne reaches it.
        setpgid (0, 0);
        dup2 (output[1], STDOUT_FILENO);

        if (options.readErrors)
            dup2 (output[1], STDERR_FILENO);

        dup2 (input[0], STDIN_FILENO);

        // 127 for a failed chdir or execve, which waitForExit reports as the exit status.
        if (! options.workingDirectory.empty() && chdir (options.workingDirectory.c_str()) != 0)
            _exit (127);

        execve (program.c_str(), argv.data(), envp.data());
        _exit (127);
    }

    setpgid (processId, processId);
    // The write end left open here would keep the reader from ever seeing end of file.
    close (output[1]);

    {
        const std::lock_guard<std::mutex> guard (startedLock);
        started.insert (processId);
    }

    close (input[0]);
    inputFd = input[1];

    // The reader thread owns output[0] and closes it when the output ends.
    reader = std::thread ([this, fd = output[0]] { readOutput (fd); });
}

ChildProcess::~ChildProcess()
{
    if (processId > 0)
    {
        // Marked web child processes may sit outside the group, so they are killed one by one
        // before the group itself.
        for (auto other : livingProcesses())
            kill (other, SIGKILL);

        kill (-processId, SIGKILL);
        waitForExit (std::chrono::seconds (5));

        const std::lock_guard<std::mutex> guard (startedLock);
        started.erase (processId);
    }

    if (inputFd >= 0)
        close (inputFd);

    // readOutput returns only at end of file, which comes once every holder of the pipe's write
    // end has ended.
    if (reader.joinable())
        reader.join();
}

void ChildProcess::endEveryOne()
{
    const std::lock_guard<std::mutex> guard (startedLock);

    // A negative pid sends the signal to the whole process group.
    for (auto group : started)
        kill (-group, SIGKILL);
}

void ChildProcess::signal (int signalNumber) const
{
    kill (processId, signalNumber);
}

std::optional<int> ChildProcess::quit (std::chrono::milliseconds timeout)
{
    signal (SIGTERM);
    return waitForExit (timeout);
}

std::optional<int> ChildProcess::waitForExit (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    // Polls every 10 ms; once exitStatus is set, later calls return it without calling waitpid for
    // a process that is already reaped.
    while (! exitStatus.has_value())
    {
        int status = 0;
        const auto result = waitpid (processId, &status, WNOHANG);

        if (result == processId)
        {
            // exit (3) gives 3; ended by SIGKILL (9) gives 137.
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

            // Its last lines may still be on their way through the pipe: a test that reads the
            // output after the exit must find them.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
            // With a 10-second timeout and an exit after 1 second, this waits at most 2 seconds;
            // past the deadline, it only checks once.
            waitForEndOfOutput (std::clamp (left, std::chrono::milliseconds (0), std::chrono::milliseconds (2000)));
        }
        else if (std::chrono::steady_clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return exitStatus;
}

bool ChildProcess::hasExited()
{
    return waitForExit (std::chrono::milliseconds (0)).has_value();
}

void ChildProcess::writeLine (const std::string& line)
{
    const auto text = line + "\n";
    // A failed or short write is not reported to the caller.
    [[maybe_unused]] const auto written = write (inputFd, text.data(), text.size());
}

// Reads what the descriptor has next onto text; false at its end or on an error.
static bool appendNextChunk (int fd, std::string& text)
{
    char buffer[4096];

    for (;;)
    {
        // A read interrupted by a signal is retried; end of file (0) and any other error both end
        // the reading.
        const auto received = read (fd, buffer, sizeof (buffer));

        if (received < 0 && errno == EINTR)
            continue;

        if (received <= 0)
            return false;

        text.append (buffer, (size_t) received);
        return true;
    }
}

void ChildProcess::readOutput (int fd)
{
    std::string pending;

    while (appendNextChunk (fd, pending))
    {
        // A chunk may hold several lines or part of one: "a\nb" pushes "a" and keeps "b" until its
        // newline or the end of the output.
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                lines.push_back (pending.substr (0, end));
            }

            pending.erase (0, end + 1);
            linesChanged.notify_all();
        }
    }

    close (fd);

    {
        const std::lock_guard<std::mutex> guard (lock);

        // Text after the last newline becomes the final line.
        if (! pending.empty())
            lines.push_back (pending);

        outputEnded = true;
    }

    linesChanged.notify_all();
}

bool ChildProcess::waitForEndOfOutput (std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard (lock);
    // Returns true at once if the output has already ended; the predicate covers spurious
    // wake-ups.
    return linesChanged.wait_for (guard, timeout, [this] { return outputEnded; });
}

std::optional<std::string> ChildProcess::waitForLine (const std::function<bool (const std::string&)>& matches,
                                                      std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (;;)
    {
        // Every line up to the match is used up: with lines "x", "ready", "y", a match on "y" sets
        // firstUnmatched to 3, and a later wait for "ready" no longer finds it.
        for (auto i = firstUnmatched; i < lines.size(); ++i)
        {
            if (matches (lines[i]))
            {
                firstUnmatched = i + 1;
                return lines[i];
            }
        }

        // Each new line and the end of the output wake this wait, and the loop searches again from
        // firstUnmatched.
        if (linesChanged.wait_until (guard, deadline) == std::cv_status::timeout)
            return std::nullopt;
    }
}

std::vector<std::string> ChildProcess::outputLines()
{
    const std::lock_guard<std::mutex> guard (lock);
    return lines;
}

std::vector<pid_t> ChildProcess::livingProcesses() const
{
    std::vector<pid_t> found;
    // The entries in environ end with a 0 byte, so searching for the mark followed by one keeps a
    // parent 12 from matching 123.
    const auto mark = std::string (WebChildProcess::parentVariable) + "=" + std::to_string (processId);

    if (auto* proc = opendir ("/proc"))
    {
        while (auto* entry = readdir (proc))
        {
            const auto other = (pid_t) std::atoi (entry->d_name);

            if (other <= 0)
                continue;

            const auto stat = readProcFile (other, "stat");
            // The name in parentheses may itself hold spaces or ')', so the fields are read after
            // the last ')', skipping ") " to reach state, parent and group.
            const auto afterName = stat.rfind (')');

            if (afterName == std::string::npos)
                continue;

            std::istringstream fields (stat.substr (afterName + 2));
            char state = 0;
            pid_t parent = 0, group = 0;
            fields >> state >> parent >> group;

            if (state == 'Z' || state == 'X')
                continue;

            // A process whose environ cannot be read yields empty text and counts as unmarked.
            const auto marked = readProcFile (other, "environ").find (mark + '\0') != std::string::npos;

            if (group == processId || marked)
                found.push_back (other);
        }

        closedir (proc);
    }

    return found;
}

std::string ChildProcess::readProcFile (pid_t pid, const std::string& file)
{
    // The process may end while its file is read: what was read by then is all there is. (A
    // stream's iterator throws when the read fails with ESRCH, and ended the test program.)
    std::string text;
    const auto fd = open (("/proc/" + std::to_string (pid) + "/" + file).c_str(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return text;

    // Reads to the end; the text is empty when the file cannot be opened.
    while (appendNextChunk (fd, text))
    {
    }

    close (fd);
    return text;
}

std::string ChildProcess::commandLineOf (pid_t pid)
{
    auto commandLine = readProcFile (pid, "cmdline");
    // The arguments are separated by 0 bytes, the last one included, so the result ends with a
    // space.
    std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');
    return commandLine;
}

bool ChildProcess::isWebChild (pid_t pid)
{
    // The kernel keeps 15 characters of "quorel-client-web".
    return readProcFile (pid, "comm").rfind ("quorel-client-w", 0) == 0;
}

bool ChildProcess::isWebContentProcess (pid_t pid)
{
    // The kernel keeps 15 characters of "WebKitWebProcess".
    return readProcFile (pid, "comm").rfind ("WebKitWebProces", 0) == 0;
}
