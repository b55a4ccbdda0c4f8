/*
 * Builds the backup menu for one main session from a snapshot taken at construction, and turns the
 * chosen item id back into a change of BackupPairs. The constructor fixes which sessions are
 * offered and in what order, so the index behind each session item in build() is the one apply()
 * decodes. current is the main's pair as it was then, and apply toggles or sets from it.
 */
#include "BackupMenu.h"

BackupMenu::BackupMenu (const BackupPairs& pairs, const SessionRegistry& heard, const QuorelSession& mainSession)
    : main (mainSession), current (pairs.backupOf (mainSession.id))
{
    for (const auto& [id, session] : heard)
        if (id != main.id)
            offered.push_back (session);

    // By name, then address: the order in which an operator looks for one.
    std::sort (offered.begin(), offered.end(), [] (const QuorelSession& a, const QuorelSession& b) {
        const auto byName = a.name.compareNatural (b.name);
        return byName != 0 ? byName < 0 : a.ipAddress.compareNatural (b.ipAddress) < 0;
    });

    // Cut after sorting, so the first 100 by name are kept; their item ids then run from 100 to
    // 199, clear of the delay ids.
    if (offered.size() > (size_t) maxOffered)
        offered.resize ((size_t) maxOffered);
}

juce::PopupMenu BackupMenu::build() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Backup of " + main.name);
    menu.addItem (noBackup, "No backup", true, ! current.has_value());

    auto currentListed = false;

    for (size_t i = 0; i < offered.size(); ++i)
    {
        const auto& session = offered[i];
        const auto why = BackupPairs::whyNotABackup (main, session);
        const auto isCurrent = current.has_value() && current->backupId == session.id;
        currentListed = currentListed || isCurrent;
        // A refused session is still listed, disabled, with the reason after its name.
        menu.addItem (firstSession + (int) i, session.name + " (" + session.ipAddress + ")" + (why.isNotEmpty() ? juce::String::fromUTF8 (" \xe2\x80\x94 ") + why : juce::String()),
                      why.isEmpty(), isCurrent);
    }

    // The backup named earlier, not heard now, is still the backup.
    if (current.has_value() && ! currentListed)
        menu.addItem (-1, current->backupName + " (not heard now)", false, true);

    menu.addSeparator();
    const auto byItself = current.has_value() && current->switchByItself;
    menu.addItem (switchByItself, "Switch to it by itself", current.has_value(), byItself);

    juce::PopupMenu delays;

    for (size_t i = 0; i < std::size (delaysInSeconds); ++i)
        delays.addItem (firstDelay + (int) i, juce::String (delaysInSeconds[i]) + " s of loss", current.has_value(),
                        current.has_value() && current->delayMs == delaysInSeconds[i] * 1000);

    menu.addSubMenu ("Switch after", delays, current.has_value());
    return menu;
}

void BackupMenu::apply (int result, BackupPairs& pairs) const
{
    // A dismissed menu gives 0, which matches no branch. A delay item turns switching on: result
    // 12 gives delaysInSeconds[2], so 3000 ms.
    if (result == noBackup)
        pairs.remove (main.id);
    else if (result == switchByItself && current.has_value())
        pairs.setSwitchByItself (main.id, ! current->switchByItself, current->delayMs);
    else if (result >= firstDelay && result < firstDelay + (int) std::size (delaysInSeconds) && current.has_value())
        pairs.setSwitchByItself (main.id, true, delaysInSeconds[result - firstDelay] * 1000);
    else if (result >= firstSession && result < firstSession + (int) offered.size())
        pairs.set (main, offered[(size_t) (result - firstSession)]);
}
