// The test programs start like the client (see WorkerApplication): the tests run on a thread of
// their own beside the framework's message loop. Failed framework assertions fail the test that
// caused them. A test that hangs prints every thread's stack before the program ends, so that a
// hang seen once on a busy machine can be read afterwards.

#include "ChildProcess.h"
#include "WorkerApplication.h"

#if QUOREL_TEST_OWN_DISPLAY
#    include "PrivateDisplay.h"
#endif

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace
{
std::atomic<int> assertionsOutsideTests { 0 };

class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << message;
        else
            ++assertionsOutsideTests;
    }
};

// Longer than any test takes on a busy machine, shorter than CTest's limit.
constexpr auto hangAfter = std::chrono::seconds (300);

std::atomic<std::chrono::steady_clock::rep> testStarted { 0 };

class HangWatch final : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override { testStarted = std::chrono::steady_clock::now().time_since_epoch().count(); }
    void OnTestEnd (const ::testing::TestInfo&) override { testStarted = 0; }
};

void watchForHangs()
{
    // The debugger below is a child of this program: it may look at its parent.
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);

    std::thread ([] {
        for (;;)
        {
            std::this_thread::sleep_for (std::chrono::seconds (1));
            const auto started = testStarted.load();

            if (started == 0 || std::chrono::steady_clock::now().time_since_epoch() - std::chrono::steady_clock::duration (started) < hangAfter)
                continue;

            std::cerr << "the test has run for " << hangAfter.count() << " s: every thread's stack follows" << std::endl;
            const auto command = "gdb -p " + std::to_string (getpid()) + " -batch -nx -ex 'thread apply all bt' 1>&2 2>/dev/null";
            [[maybe_unused]] const auto status = std::system (command.c_str());

            // What the test started would hold its output open, and its ports, for the next test.
            ChildProcess::endEveryOne();
            std::abort();
        }
    }).detach();
}
} // namespace

int main (int argc, char* argv[])
{
    AssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    ::testing::InitGoogleTest (&argc, argv);

#if QUOREL_TEST_OWN_DISPLAY
    // Each test program that shows windows has an X server of its own, of the suite display's
    // size: on the one display that a whole suite shared, a new connection was now and then never
    // served (Xvfb accepted it and never read its first request) while the server's other clients
    // came and went.
    std::optional<PrivateDisplay> ownDisplay;

    if (const auto* shared = std::getenv ("DISPLAY"); shared != nullptr && *shared != 0)
    {
        ownDisplay.emplace ("1920x1080x24");

        if (! ownDisplay->name().empty())
            setenv ("DISPLAY", ownDisplay->name().c_str(), 1);
    }
#endif

    ::testing::UnitTest::GetInstance()->listeners().Append (new HangWatch());
    watchForHangs();

    const auto result = WorkerApplication::main (argc, argv, [] { return RUN_ALL_TESTS(); });
    juce::Logger::setCurrentLogger (nullptr);

    if (assertionsOutsideTests > 0)
    {
        std::cerr << assertionsOutsideTests << " framework assertion(s) failed outside the tests" << std::endl;
        return 1;
    }

    return result;
}
