/*
 * Drops navigating items and the separators they leave dangling, and asks for Select All where
 * none was offered.
 */
#include "ContextMenuRule.h"

namespace ContextMenuRule
{
Outcome decide (const std::vector<Item>& offered)
{
    Outcome outcome;
    outcome.keep.assign (offered.size(), false);

    // Nothing offered: show stays false.
    if (offered.empty())
        return outcome;

    bool hasSelectAll = false;
    std::vector<size_t> kept;

    for (size_t i = 0; i < offered.size(); ++i)
    {
        if (offered[i] == Item::navigates)
            continue;

        hasSelectAll = hasSelectAll || offered[i] == Item::selectAll;
        kept.push_back (i);
    }

    // Separators that no longer separate anything go too.
    std::vector<size_t> shown;

    for (const auto i : kept)
    {
        // Leading and doubled separators are skipped, and a trailing one is popped below. Example:
        // other, navigates, separator, separator, other, separator keeps items 0, 2 and 4.
        if (offered[i] == Item::separator && (shown.empty() || offered[shown.back()] == Item::separator))
            continue;

        shown.push_back (i);
    }

    while (! shown.empty() && offered[shown.back()] == Item::separator)
        shown.pop_back();

    for (const auto i : shown)
        outcome.keep[i] = true;

    outcome.addSelectAll = ! hasSelectAll;
    outcome.show = true;
    return outcome;
}
} // namespace ContextMenuRule
