// The test programs start like the client (see WorkerApplication): the tests run on a thread of
// their own beside the framework's message loop. Failed framework assertions fail the test that
// caused them.

#include "WorkerApplication.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <iostream>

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
} // namespace

int main (int argc, char* argv[])
{
    AssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    ::testing::InitGoogleTest (&argc, argv);

    const auto result = WorkerApplication::main (argc, argv, [] { return RUN_ALL_TESTS(); });
    juce::Logger::setCurrentLogger (nullptr);

    if (assertionsOutsideTests > 0)
    {
        std::cerr << assertionsOutsideTests << " framework assertion(s) failed outside the tests" << std::endl;
        return 1;
    }

    return result;
}
