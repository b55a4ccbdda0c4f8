#include "session/SessionRegistry.h"

#include <gtest/gtest.h>

namespace
{
QuorelSession record (const juce::String& id, juce::uint32 heardAt, const juce::String& name = "Main Stage", const juce::String& address = "10.0.0.1")
{
    QuorelSession session;
    session.id = id;
    session.name = name;
    session.ipAddress = address;
    session.lastSeen = (juce::int64) heardAt;
    return session;
}

TEST (SessionRegistry, ARefreshKeepsWhatWasFirstHeardAndMarksTheTime)
{
    SessionRegistry registry;
    EXPECT_EQ (registry.hear (record ("a", 1000), 1000), SessionRegistry::Heard::added);
    EXPECT_EQ (registry.hear (record ("a", 1900, "Renamed", "10.0.0.2"), 1900), SessionRegistry::Heard::refreshed);

    const auto& entry = registry.at ("a");
    EXPECT_EQ (entry.name, "Main Stage");
    EXPECT_EQ (entry.ipAddress, "10.0.0.1");
    EXPECT_EQ (entry.lastSeen, 1900);
    EXPECT_EQ (registry.size(), 1u);
}

TEST (SessionRegistry, ExpiresWhatWentUnheardForMoreThan2500ms)
{
    struct Case
    {
        const char* what;
        juce::uint32 heardAt, now;
        bool expires;
    };

    const Case cases[] = {
        { "exactly 2500 ms", 100000, 102500, false },
        { "2501 ms", 100000, 102501, true },
        // Heard 256 ms before the millisecond counter wraps to 0.
        { "512 ms, across the counter's wrap", 0xffffff00u, 0x00000100u, false },
        { "2816 ms, across the counter's wrap", 0xffffff00u, 0x00000a00u, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SessionRegistry registry;
        registry.hear (record ("a", c.heardAt), c.heardAt);
        registry.hear (record ("b", c.heardAt), c.heardAt);

        const auto expired = registry.expire (c.now);
        EXPECT_EQ (expired.size(), c.expires ? 2u : 0u);
        EXPECT_EQ (registry.size(), c.expires ? 0u : 2u);
    }
}

TEST (SessionRegistry, ExpiryGivesBackTheEntriesAsKept)
{
    SessionRegistry registry;
    registry.hear (record ("old", 0, "Old Stage"), 0);
    registry.hear (record ("new", 2000), 2000);

    const auto expired = registry.expire (2600);
    ASSERT_EQ (expired.size(), 1u);
    EXPECT_EQ (expired[0].id, "old");
    EXPECT_EQ (expired[0].name, "Old Stage");
    EXPECT_EQ (registry.count ("new"), 1u);
}

TEST (SessionRegistry, AFullRegistryStillRefreshesWhatItKeeps)
{
    SessionRegistry registry (3);

    for (auto id : { "a", "b", "c" })
        EXPECT_EQ (registry.hear (record (id, 0), 0), SessionRegistry::Heard::added);

    EXPECT_TRUE (registry.isFull());
    EXPECT_EQ (registry.hear (record ("d", 100), 100), SessionRegistry::Heard::refusedAsFull);
    EXPECT_EQ (registry.count ("d"), 0u);

    // Known sessions are refreshed and outlive the ones that fell silent.
    EXPECT_EQ (registry.hear (record ("a", 2000), 2000), SessionRegistry::Heard::refreshed);
    registry.expire (2600);
    EXPECT_EQ (registry.size(), 1u);
    EXPECT_EQ (registry.hear (record ("d", 2600), 2600), SessionRegistry::Heard::added);
}
} // namespace
