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
    EXPECT_EQ (registry.hear (record ("a", 1900, "Renamed"), 1900), SessionRegistry::Heard::refreshed);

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
        EXPECT_EQ (expired.gone.size(), c.expires ? 2u : 0u);
        EXPECT_EQ (registry.size(), c.expires ? 0u : 2u);
    }
}

TEST (SessionRegistry, ExpiryGivesBackTheEntriesAsKept)
{
    SessionRegistry registry;
    registry.hear (record ("old", 0, "Old Stage"), 0);
    registry.hear (record ("new", 2000), 2000);

    const auto expired = registry.expire (2600);
    ASSERT_EQ (expired.gone.size(), 1u);
    EXPECT_EQ (expired.gone[0].id, "old");
    EXPECT_EQ (expired.gone[0].name, "Old Stage");
    EXPECT_EQ (registry.count ("new"), 1u);
}

// The same id from a second address (a peer, or a second network card of the same server) never
// flips the entry: it keeps its first address while that is heard, and the other takes over only
// once the first has been silent for the expiry time.
TEST (SessionRegistry, ASessionKeepsItsAddressWhileThatIsHeard)
{
    using Heard = SessionRegistry::Heard;

    struct Step
    {
        juce::uint32 at;
        const char* from; // an announcement from this address, or an expiry tick where empty
        Heard heard; // what the announcement gives
    };

    const struct
    {
        const char* what;
        std::vector<Step> steps;
        const char* listedAt; // nullptr: gone
        size_t moved;
    } cases[] = {
        { "a second address while the first is heard",
          { { 0, "10.0.0.1", Heard::added }, { 500, "10.0.0.9", Heard::heardElsewhere }, { 1000, "10.0.0.1", Heard::refreshed }, { 1500, "10.0.0.9", Heard::refreshedElsewhere }, { 3000, "10.0.0.1", Heard::refreshed }, { 3400, "", {} } },
          "10.0.0.1",
          0 },
        { "the first falls silent: the second takes over",
          { { 0, "10.0.0.1", Heard::added }, { 2000, "10.0.0.9", Heard::heardElsewhere }, { 2600, "", {} } },
          "10.0.0.9",
          1 },
        { "both fall silent", { { 0, "10.0.0.1", Heard::added }, { 100, "10.0.0.9", Heard::heardElsewhere }, { 2700, "", {} } }, nullptr, 0 },
        { "the second falls silent and comes back: said again",
          { { 0, "10.0.0.1", Heard::added }, { 100, "10.0.0.9", Heard::heardElsewhere }, { 2000, "10.0.0.1", Heard::refreshed }, { 2700, "", {} }, { 2800, "10.0.0.9", Heard::heardElsewhere } },
          "10.0.0.1",
          0 },
        { "a third address replaces the second as the contender",
          { { 0, "10.0.0.1", Heard::added }, { 100, "10.0.0.9", Heard::heardElsewhere }, { 200, "10.0.0.8", Heard::heardElsewhere }, { 2600, "", {} } },
          "10.0.0.8",
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SessionRegistry registry;
        size_t moved = 0;

        for (const auto& step : c.steps)
        {
            SCOPED_TRACE (step.at);

            if (juce::String (step.from).isEmpty())
                moved += registry.expire (step.at).moved.size();
            else
                EXPECT_EQ (registry.hear (record ("a", step.at, "Main Stage", step.from), step.at), step.heard);
        }

        EXPECT_EQ (moved, c.moved);
        ASSERT_EQ (registry.count ("a"), c.listedAt != nullptr ? 1u : 0u);

        if (c.listedAt != nullptr)
        {
            EXPECT_EQ (registry.at ("a").ipAddress, c.listedAt);
        }
    }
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

// A flood of made-up sessions fills the list; the sessions the client must not lose are taken
// in all the same: by their ids always, by their server's address within a small reserve that a
// flood from that address cannot outgrow, and which does not keep out the kept ids.
TEST (SessionRegistry, TheSessionsItMustKeepGetInWhenFull)
{
    SessionRegistry registry (3);

    for (auto id : { "x", "y", "z" })
        registry.hear (record (id, 0, "Made up", "10.0.0.66"), 0);

    registry.keepListed ({ "main-stage" }, { "10.0.0.5" });
    EXPECT_EQ (registry.hear (record ("main-stage", 10, "Main Stage", "10.0.0.7"), 10), SessionRegistry::Heard::added) << "by its id";
    EXPECT_EQ (registry.hear (record ("stored", 10, "Stored", "10.0.0.5"), 10), SessionRegistry::Heard::added) << "by its address";
    EXPECT_EQ (registry.hear (record ("other", 10, "Other", "10.0.0.6"), 10), SessionRegistry::Heard::refusedAsFull);

    for (int i = 0; i < 40; ++i)
        registry.hear (record ("flood-" + juce::String (i), 20, "Made up", "10.0.0.5"), 20);

    EXPECT_EQ (registry.size(), 3 + SessionRegistry::keptReserve);

    // The shown session falls silent while the flood from its server's address goes on, and
    // fills the reserve; it is taken in again when it comes back.
    for (auto id : { "x", "y", "z" })
        registry.hear (record (id, 2600, "Made up", "10.0.0.66"), 2600);

    registry.expire (2600);

    for (int i = 0; i < 40; ++i)
        registry.hear (record ("flood-again-" + juce::String (i), 2600, "Made up", "10.0.0.5"), 2600);

    ASSERT_EQ (registry.size(), 3 + SessionRegistry::keptReserve);
    EXPECT_EQ (registry.hear (record ("main-stage", 2600, "Main Stage", "10.0.0.5"), 2600), SessionRegistry::Heard::added);
}
} // namespace
