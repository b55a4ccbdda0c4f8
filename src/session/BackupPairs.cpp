/*
 * Keeps the main-to-backup pairs in memory and mirrors them to a JSON file. The constructor reads
 * the file once and never writes it. Each later change goes through set, remove or
 * setSwitchByItself, and each of those calls changed(), which rewrites the whole list and then
 * runs onChange. Both the loader and set keep one pair per main and at most maxPairs pairs.
 */
#include "BackupPairs.h"

#include "../shared/ClientFolders.h"
#include "../shared/Log.h"
#include "../shared/RegularFile.h"

#include <cmath>

namespace
{
// The size cap passed to RegularFile::read, 262144 bytes.
constexpr auto maxFileSize = 1 << 18;
constexpr const char* fileName = "backup-pairs.json";
constexpr int maxTextLength = 200;

juce::String textOf (const juce::var& value)
{
    // A value that is not a string gives empty text, which for an id gets its entry skipped; texts
    // are cut to 200 characters.
    return value.isString() ? value.toString().substring (0, maxTextLength) : juce::String();
}
} // namespace

BackupPairs::BackupPairs (juce::File fileToUse)
    : file (std::move (fileToUse))
{
    juce::String whyNot;
    const auto bytes = RegularFile::read (file, maxFileSize, whyNot);

    if (! bytes.has_value())
    {
        // A missing file is the normal first start, so only a file that exists but cannot be read
        // is reported.
        if (file.exists())
            Log::warning ("the backup pairs in " + file.getFullPathName() + " cannot be read (" + whyNot + "); none are used");

        return;
    }

    const auto stored = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()));
    // Text that is not JSON, or JSON without an array under "pairs", gives a null list.
    const auto* list = stored["pairs"].getArray();

    if (list == nullptr)
    {
        Log::warning ("the backup pairs in " + file.getFullPathName() + " are damaged; none are used");
        return;
    }

    // Pairs that no operator could have made (a session its own backup, a main named twice) are
    // left out.
    for (const auto& entry : *list)
    {
        Pair pair { textOf (entry["main"]), textOf (entry["mainName"]), textOf (entry["backup"]), textOf (entry["backupName"]),
                    entry["switchByItself"].isBool() && (bool) entry["switchByItself"], defaultDelayMs };

        if (const auto& delay = entry["delayMs"]; delay.isInt() || delay.isInt64() || delay.isDouble())
            pair.delayMs = (int) juce::jlimit (0.0, (double) maxDelayMs, std::isfinite ((double) delay) ? (double) delay : (double) defaultDelayMs);

        // backupOf searches only the pairs kept so far, so the first entry for a main wins.
        if (pair.mainId.isEmpty() || pair.backupId.isEmpty() || pair.mainId == pair.backupId || backupOf (pair.mainId).has_value())
            continue;

        // Valid entries past maxPairs are dropped; the file keeps them until the next save
        // rewrites it.
        if (pairs.size() >= maxPairs)
            break;

        pairs.push_back (pair);
    }
}

juce::File BackupPairs::defaultFile()
{
    return ClientFolders::config().getChildFile (fileName);
}

std::optional<BackupPairs::Pair> BackupPairs::backupOf (const juce::String& mainId) const
{
    for (const auto& pair : pairs)
        if (pair.mainId == mainId)
            return pair;

    return {};
}

// A backup may serve several mains; the first in list order is returned.
std::optional<BackupPairs::Pair> BackupPairs::mainOf (const juce::String& backupId) const
{
    for (const auto& pair : pairs)
        if (pair.backupId == backupId)
            return pair;

    return {};
}

juce::String BackupPairs::whyNotABackup (const QuorelSession& main, const QuorelSession& backup)
{
    if (main.id == backup.id)
        return "a session is not its own backup";

    if (main.ipAddress == backup.ipAddress)
        return "announced from the same address as " + main.name;

    return {};
}

juce::String BackupPairs::set (const QuorelSession& main, const QuorelSession& backup)
{
    if (const auto why = whyNotABackup (main, backup); why.isNotEmpty())
    {
        Log::warning (backup.name + " (id " + backup.id + ") cannot be the backup of " + main.name + " (id " + main.id + "): " + why);
        return why;
    }

    // An existing pair lends its switchByItself and delayMs, and a new one starts from false and
    // 3000 ms. remove runs first, so the pair being replaced does not count against maxPairs.
    auto pair = backupOf (main.id).value_or (Pair {});
    remove (main.id);

    if (pairs.size() >= maxPairs)
        return "there are " + juce::String ((int) maxPairs) + " pairs already";

    pair.mainId = main.id;
    pair.mainName = main.name.substring (0, maxTextLength);
    pair.backupId = backup.id;
    pair.backupName = backup.name.substring (0, maxTextLength);
    pairs.push_back (pair);
    Log::info (backup.name + " (id " + backup.id + ") is the backup of " + main.name + " (id " + main.id + ") now");
    changed();
    return {};
}

void BackupPairs::remove (const juce::String& mainId)
{
    const auto before = pairs.size();
    pairs.erase (std::remove_if (pairs.begin(), pairs.end(), [&] (const Pair& pair) { return pair.mainId == mainId; }), pairs.end());

    if (pairs.size() != before)
        changed();
}

void BackupPairs::setSwitchByItself (const juce::String& mainId, bool byItself, int delayMs)
{
    for (auto& pair : pairs)
    {
        if (pair.mainId == mainId)
        {
            pair.switchByItself = byItself;
            // The delay is bounded to 0 to 600000 ms. A main without a pair changes nothing and
            // saves nothing.
            pair.delayMs = juce::jlimit (0, maxDelayMs, delayMs);
            Log::info (byItself ? "the client switches by itself to the backup of " + pair.mainName + " after " + juce::String (pair.delayMs) + " ms of loss"
                                : "the client asks before it switches to the backup of " + pair.mainName);
            changed();
            return;
        }
    }
}

void BackupPairs::changed()
{
    // Stored first, so the file already holds the change when onChange runs.
    save();

    if (onChange != nullptr)
        onChange();
}

void BackupPairs::save() const
{
    juce::Array<juce::var> list;

    for (const auto& pair : pairs)
    {
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("main", pair.mainId);
        entry->setProperty ("mainName", pair.mainName);
        entry->setProperty ("backup", pair.backupId);
        entry->setProperty ("backupName", pair.backupName);
        entry->setProperty ("switchByItself", pair.switchByItself);
        entry->setProperty ("delayMs", pair.delayMs);
        list.add (juce::var (entry.release()));
    }

    auto stored = std::make_unique<juce::DynamicObject>();
    stored->setProperty ("pairs", list);

    // createDirectory also succeeds where the folder exists. A failed write is only logged, and
    // the list in memory stays as changed.
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithText (juce::JSON::toString (juce::var (stored.release()))))
        Log::warning ("the backup pairs could not be stored: " + file.getFullPathName());
}
