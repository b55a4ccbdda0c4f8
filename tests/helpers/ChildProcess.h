#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// A program that a test starts, in a process group of its own, with its standard output read
// line by line. Whatever of the group is still running when the object goes is killed and
// reaped, so no test leaves a process behind.
class ChildProcess final
{
public:
    struct Options
    {
        Options (std::vector<std::string> argumentsToUse = {},
                 std::map<std::string, std::string> environmentToUse = {},
                 bool shouldPipeInput = false,
                 std::string workingDirectoryToUse = {},
                 bool shouldReadErrors = false)
            : arguments (std::move (argumentsToUse)), environment (std::move (environmentToUse)),
              pipeInput (shouldPipeInput), workingDirectory (std::move (workingDirectoryToUse)),
              readErrors (shouldReadErrors)
        {
        }

        // The program first: a path, or a bare name looked up in the PATH of the program's
        // environment and passed on as it is, as a shell or a desktop entry would start it.
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment; // added to or replacing the test's own
        std::vector<std::string> unsetEnvironment; // of the test's own, left out
        bool pipeInput = false;
        std::string workingDirectory; // the test's own when empty
        bool readErrors = false; // standard error comes with the output lines (else it is the test's)
    };

    explicit ChildProcess (const Options& options);
    ~ChildProcess();

    pid_t pid() const { return processId; }
    void signal (int signalNumber) const;

    // Asks the program to quit as the system does (SIGTERM) and gives its exit status.
    std::optional<int> quit (std::chrono::milliseconds timeout = std::chrono::seconds (10));

    // The exit status (128 + the signal for a process ended by a signal), or nothing if it is
    // still running when the time is up. Once it has exited, its output has been read to the end
    // (unless a process it left behind holds the pipe for more than two seconds).
    std::optional<int> waitForExit (std::chrono::milliseconds timeout);
    bool hasExited();

    void writeLine (const std::string& line);

    // Waits for a line of output, from the first one not yet matched, that satisfies matches.
    std::optional<std::string> waitForLine (const std::function<bool (const std::string&)>& matches,
                                            std::chrono::milliseconds timeout);
    std::vector<std::string> outputLines();

    // Waits until everything the program (and whatever it started) wrote has been read: after
    // its exit, its last lines may still be on their way.
    bool waitForEndOfOutput (std::chrono::milliseconds timeout);

    // Processes that are still alive (not zombies) and belong to this one: its process group,
    // and whatever carries the client's mark of its web child processes.
    std::vector<pid_t> livingProcesses() const;

    // What /proc says of any process, empty once it is gone: a file of its folder as text, its
    // command line (the arguments separated by spaces), and whether it is the client's web child
    // or WebKit's process that runs the page.
    static std::string readProcFile (pid_t pid, const std::string& file);

    // Ends every program the tests started and have not ended yet, with whatever they started:
    // for a test program that ends abruptly (a hang), whose objects are never destroyed.
    static void endEveryOne();

    static std::string commandLineOf (pid_t pid);
    static bool isWebChild (pid_t pid);
    static bool isWebContentProcess (pid_t pid);

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

private:
    void readOutput (int fd);

    pid_t processId = -1;
    std::optional<int> exitStatus;
    int inputFd = -1;
    std::thread reader;
    std::mutex lock;
    std::condition_variable linesChanged;
    std::vector<std::string> lines;
    size_t firstUnmatched = 0;
    bool outputEnded = false;
};
