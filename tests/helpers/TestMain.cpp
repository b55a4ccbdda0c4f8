// The test programs start like the client, through the framework's application start-up: the
// message loop runs on the main thread and the tests on a thread of their own. A program that
// hosts a web view is re-executed by the framework as the view's child process, which this entry
// point hands over to the framework. Failed framework assertions fail the test that caused them.

#include "../../src/web/WebChildProcess.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <thread>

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

class TestRunner final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Quorel Client tests"; }
    const juce::String getApplicationVersion() override { return "1.4.0"; }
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
        tests = std::thread ([this] {
                                 const auto failed = RUN_ALL_TESTS();
                                 juce::MessageManager::callAsync ([this, failed]
                                                                  {
                                                                      setApplicationReturnValue (failed);
                                                                      quit();
                                                                  }); });
    }

    void shutdown() override
    {
        tests.join();
    }

private:
    std::thread tests;
};

juce::JUCEApplicationBase* createRunner()
{
    return new TestRunner();
}
} // namespace

int main (int argc, char* argv[])
{
    WebChildProcess::tieToParent (argc, argv);

    const auto isWebChild = argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0;

    AssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    if (! isWebChild)
        ::testing::InitGoogleTest (&argc, argv);

    juce::JUCEApplicationBase::createInstance = &createRunner;
    const auto result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    juce::Logger::setCurrentLogger (nullptr);

    if (assertionsOutsideTests > 0)
    {
        std::cerr << assertionsOutsideTests << " framework assertion(s) failed outside the tests" << std::endl;
        return 1;
    }

    return result;
}
