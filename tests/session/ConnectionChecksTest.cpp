#include "session/ConnectionChecks.h"

#include <gtest/gtest.h>

namespace
{
struct Check
{
    const char* text;
    bool accepted;
};

void PrintTo (const Check& c, std::ostream* os)
{
    *os << '"' << juce::String::fromUTF8 (c.text).replace ("\n", "\\n") << '"';
}

class ServerVersion : public ::testing::TestWithParam<Check>
{
};

TEST_P (ServerVersion, OnlyOneDotTwoAndNewerConnect)
{
    EXPECT_EQ (isAcceptedServerVersion (GetParam().text), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P (Cases, ServerVersion,
                          ::testing::Values (Check { "1.2.0", true }, Check { "1.10.0", true }, Check { "2.0.0", true },
                                             Check { "1.2.x", true }, Check { "1.2.", true }, Check { "3.0.0.1", true },
                                             Check { "99999999999", false }, Check { "99999999999.0.0", true },
                                             Check { "1.1.9", false }, Check { "0.9.0", false }, Check { "1.2", false },
                                             Check { "2.0", false }, Check { "-1.5.0", false }, Check { "v1.2.0", false },
                                             Check { "", false }, Check { "1..0", false }, Check { " 1.2.0", true }));

class TypedAddress : public ::testing::TestWithParam<Check>
{
};

TEST_P (TypedAddress, PassesAsIPv4TheWayItIsRead)
{
    EXPECT_EQ (isValidIPv4Address (juce::String::fromUTF8 (GetParam().text)), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P (Cases, TypedAddress,
                          ::testing::Values (Check { "192.168.0.10", true }, Check { "0.0.0.0", true },
                                             Check { "255.255.255.255", true }, Check { "256.1.1.1", false },
                                             Check { "1.2.3", false }, Check { "1..2.3", false },
                                             Check { "1.2.3.4\n", false }, Check { "1.2.3.-1", false },
                                             Check { "1234.1.1.1", false }, Check { "", false },
                                             Check { "1a.2.3.4", true }, Check { "+1.2.3.4", true },
                                             Check { "1.2.3.4x", true }, Check { "1.2.3.4.5", true },
                                             Check { " 1.2.3.4", true }, Check { "a.2.3.4", false },
                                             Check { "1.2.3.4\n5", false }, Check { "\xc3\xa4.2.3.4", false },
                                             Check { "1.2.3.", false }));
} // namespace
