/*
 * Pins down three checks the client makes before connecting, each against a table of cases: which
 * server version texts it accepts, which typed texts pass as IPv4 addresses, and which sender
 * addresses of an announcement can be connected to. The first two are parameterized suites fed the
 * same Check record. The third walks 32-bit addresses against a set of local broadcast addresses.
 */
#include "session/ConnectionChecks.h"

#include <gtest/gtest.h>

namespace
{
// One case shared by both suites: the text to check and whether it must be accepted.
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

// The cases fix where the line falls: a version needs a third part ("1.2" and "2.0" are refused),
// the first two parts compare as numbers ("1.10.0" passes, "1.1.9" does not), and what follows the
// second dot is not looked at ("1.2.x" and "1.2." pass).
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

// A sender that nothing can connect to is no session's: the announcement was forged.
TEST (ConnectionChecks, OnlyASenderThatCanBeConnectedToAnnounces)
{
    // Holds one local network's broadcast address, which the table below expects refused, just as
    // it expects the limited broadcast refused.
    const std::set<std::uint32_t> broadcast { 0xc0a801ffu }; // 192.168.1.255
    const struct
    {
        std::uint32_t address;
        bool connectable;
    } senders[] = {
        { 0x7f000001u, true }, // 127.0.0.1
        { 0xc0a80105u, true }, // 192.168.1.5
        { 0x0a000005u, true }, // 10.0.0.5
        { 0x00000000u, false }, // 0.0.0.0
        { 0x00000001u, false }, // 0.0.0.1
        { 0xffffffffu, false }, // the limited broadcast
        { 0xc0a801ffu, false }, // a local network's broadcast
        { 0xe0000001u, false }, // multicast
        { 0xf0000001u, false }, // reserved
    };

    // The address is printed in hex so that a failure names the sender it was about.
    for (const auto& sender : senders)
        EXPECT_EQ (isConnectableSender (sender.address, broadcast), sender.connectable) << std::hex << sender.address;
}
