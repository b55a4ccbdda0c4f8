/*
 * Runs the given work through the framework's application start-up. main stores the work in a
 * global, registers Worker as the application, and enters the framework's main, which runs the
 * message loop. Worker's initialise starts a thread for the work. When the work returns, its
 * result is posted to the message thread, set as the program's return value, and the application
 * quits; shutdown then joins the thread.
 */
#include "WorkerApplication.h"

#include "platform/linux/WebChildProcess.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <thread>

namespace
{
std::function<int()> pendingWork;

class Worker final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Quorel Client worker"; }
    const juce::String getApplicationVersion() override { return QUOREL_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    void initialise (const juce::String&) override
    {
        thread = std::thread ([this] {
                                  const auto result = pendingWork();
                                  // The return value and quit are applied on the message thread,
                                  // where the loop that quit ends runs.
                                  juce::MessageManager::callAsync ([this, result]
                                                                   {
                                                                       setApplicationReturnValue (result);
                                                                       quit();
                                                                   }); });
    }

    void shutdown() override { thread.join(); }

private:
    std::thread thread;
};

juce::JUCEApplicationBase* createWorker()
{
    return new Worker();
}
} // namespace

namespace WorkerApplication
{
int main (int argc, char* argv[], std::function<int()> work)
{
    // Called before the framework's main, ahead of any web view the work might create.
    WebChildProcess::setEngineEnvironment();

    // As in the client: writing to a web child that has just ended must not end the program.
    std::signal (SIGPIPE, SIG_IGN);

    pendingWork = std::move (work);
    juce::JUCEApplicationBase::createInstance = &createWorker;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
} // namespace WorkerApplication
