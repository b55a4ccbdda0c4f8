#include "session/BackupPairs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
QuorelSession session (const char* id, const char* name, const char* address)
{
    QuorelSession s;
    s.id = id;
    s.name = name;
    s.ipAddress = address;
    return s;
}

const auto mainStage = session ("main", "Main Stage", "127.0.0.2");
const auto stageB = session ("stage-b", "Stage B", "127.0.0.3");
const auto sameServer = session ("other", "Other", "127.0.0.2");

// The pairs, with whether the client switches by itself and after how long, come back from the
// file at the next start; nothing else is written to it.
TEST (BackupPairs, AreKeptInTheirFileAcrossAStart)
{
    juce::TemporaryFile file (".json");

    {
        BackupPairs pairs (file.getFile());
        EXPECT_FALSE (pairs.backupOf ("main").has_value());
        EXPECT_TRUE (pairs.set (mainStage, stageB).isEmpty());
        pairs.setSwitchByItself ("main", true, 5000);
        EXPECT_TRUE (pairs.set (stageB, mainStage).isEmpty()) << "each may be the other's backup";
    }

    BackupPairs again (file.getFile());
    const auto pair = again.backupOf ("main");
    ASSERT_TRUE (pair.has_value());
    EXPECT_EQ (pair->backupId, "stage-b");
    EXPECT_EQ (pair->backupName, "Stage B");
    EXPECT_EQ (pair->mainName, "Main Stage");
    EXPECT_TRUE (pair->switchByItself);
    EXPECT_EQ (pair->delayMs, 5000);
    ASSERT_TRUE (again.mainOf ("stage-b").has_value());
    EXPECT_EQ (again.mainOf ("stage-b")->mainId, "main");
    EXPECT_FALSE (again.backupOf ("stage-b")->switchByItself);

    // Naming another backup keeps the way the client switches; "No backup" forgets the pair.
    const auto stageC = session ("stage-c", "Stage C", "127.0.0.4");
    EXPECT_TRUE (again.set (mainStage, stageC).isEmpty());
    EXPECT_EQ (again.backupOf ("main")->backupId, "stage-c");
    EXPECT_TRUE (again.backupOf ("main")->switchByItself);
    again.remove ("main");
    EXPECT_FALSE (BackupPairs (file.getFile()).backupOf ("main").has_value());
    EXPECT_TRUE (BackupPairs (file.getFile()).backupOf ("stage-b").has_value());
}

// Two sessions of one server go down together, and a session is no backup of its own: such a
// pair is refused with the reason, and nothing is stored.
TEST (BackupPairs, RefusesPairsThatCannotStandIn)
{
    juce::TemporaryFile file (".json");
    BackupPairs pairs (file.getFile());
    auto changes = 0;
    pairs.onChange = [&] { ++changes; };

    EXPECT_EQ (pairs.set (mainStage, sameServer), "announced from the same address as Main Stage");
    EXPECT_EQ (pairs.set (mainStage, mainStage), "a session is not its own backup");
    EXPECT_FALSE (pairs.backupOf ("main").has_value());
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (file.getFile().exists());
}

// Whatever stands in the file, the client starts with the pairs it can use: a damaged or huge
// file, or a named pipe, gives none; pairs no operator could make are left out, and the texts and
// delays are bounded.
TEST (BackupPairs, TakeOnlyWhatIsUsableFromTheirFile)
{
    const auto longName = juce::String::repeatedString ("x", 5000);
    const struct
    {
        const char* what;
        juce::String text;
        int pairs;
    } cases[] = {
        { "not JSON", "{ \"pairs\": [ {", 0 },
        { "no list", "{ \"pairs\": 3 }", 0 },
        { "a session its own backup, a main named twice, an empty id",
          R"({ "pairs": [ { "main": "a", "backup": "a" }, { "main": "b", "backup": "c" }, { "main": "b", "backup": "d" }, { "main": "", "backup": "e" } ] })", 1 },
        { "a delay beyond ten minutes, a long name", R"({ "pairs": [ { "main": "a", "backup": "b", "delayMs": 1e12, "switchByItself": true, "mainName": ")" + longName + R"(" } ] })", 1 },
        { "too large", "{ \"pairs\": [], \"x\": \"" + juce::String::repeatedString ("y", 300000) + "\" }", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TemporaryFile file (".json");
        ASSERT_TRUE (file.getFile().replaceWithText (c.text));
        BackupPairs pairs (file.getFile());
        EXPECT_EQ (pairs.backupOf ("b").has_value() + pairs.backupOf ("a").has_value(), c.pairs);

        if (const auto pair = pairs.backupOf ("a"); pair.has_value())
        {
            EXPECT_LE (pair->delayMs, BackupPairs::maxDelayMs);
            EXPECT_LE (pair->mainName.length(), 200);
        }
    }

    // A named pipe is not opened for reading (nothing would write to it).
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto pipe = folder.getFile().getChildFile ("backup-pairs.json");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (BackupPairs (pipe).backupOf ("a").has_value());
    folder.getFile().deleteRecursively();
}
} // namespace
