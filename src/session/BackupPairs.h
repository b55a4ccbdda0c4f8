#pragma once

#include "QuorelSession.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Which session stands in for which: for a session (the main), the operator names another
// session, heard on the network, as its backup, whose page the client switches to when the main's
// server is lost; asked each time, or by itself after a delay. Sessions are named by their ids (a
// server that restarts elsewhere keeps its session's id), with the names they had when the pair
// was made, for the words shown while one is not heard. The pairs are kept in a file of their own
// ("backup-pairs.json" in the client's settings folder; the state file is not touched) and read at
// start. A file that is damaged, too large or not a file at all gives no pairs, and is replaced at
// the next change.
class BackupPairs final
{
public:
    struct Pair
    {
        juce::String mainId, mainName, backupId, backupName;
        bool switchByItself = false;
        int delayMs = defaultDelayMs; // of loss, before a switch by itself
    };

    static constexpr int defaultDelayMs = 3000;
    static constexpr int maxDelayMs = 600000;
    static constexpr size_t maxPairs = 256;

    explicit BackupPairs (juce::File file = defaultFile());

    static juce::File defaultFile();

    // The pair of which this session is the main, and the first of which it is the backup.
    std::optional<Pair> backupOf (const juce::String& mainId) const;
    std::optional<Pair> mainOf (const juce::String& backupId) const;

    // Why a session cannot be another's backup, in a few words for the operator; empty where it
    // can. Two sessions of one server (one address) go down together, so one is no backup of the
    // other, and a session is none of its own.
    static juce::String whyNotABackup (const QuorelSession& main, const QuorelSession& backup);

    // Names backup as main's backup (a switch by itself and its delay stay as they were for the
    // main), stored at once. A pair refused by whyNotABackup is not made: its reason is returned.
    juce::String set (const QuorelSession& main, const QuorelSession& backup);
    void remove (const juce::String& mainId);
    void setSwitchByItself (const juce::String& mainId, bool byItself, int delayMs);

    // Called after every change.
    std::function<void()> onChange;

private:
    void save() const;
    void changed();

    const juce::File file;
    std::vector<Pair> pairs;

    JUCE_DECLARE_NON_COPYABLE (BackupPairs)
};
