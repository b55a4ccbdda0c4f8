#pragma once

#include "BackupPairs.h"
#include "SessionRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The menu in which the operator names a listed session's backup (right-click on its entry, or
// Shift+F10 or B in the list): "No backup", then every other session heard, by name and address,
// those that cannot be its backup greyed with the reason; then whether the client switches by
// itself, and after how long. It is built from what is heard and paired when it opens, and a
// choice is made through apply().
class BackupMenu final
{
public:
    BackupMenu (const BackupPairs& pairs, const SessionRegistry& heard, const QuorelSession& main);

    juce::PopupMenu build() const;

    // Makes the choice that build()'s menu returned (0 for none).
    void apply (int result, BackupPairs& pairs) const;

    // So many sessions are offered at most, for a list that a flood has filled.
    static constexpr int maxOffered = 100;

    static constexpr int delaysInSeconds[] = { 0, 1, 3, 5, 10, 30 };

private:
    enum ItemId
    {
        noBackup = 1,
        switchByItself = 2,
        firstDelay = 10,
        firstSession = 100
    };

    const QuorelSession main;
    std::optional<BackupPairs::Pair> current;
    std::vector<QuorelSession> offered;
};
