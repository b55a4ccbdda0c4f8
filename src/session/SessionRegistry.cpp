#include "SessionRegistry.h"

SessionRegistry::SessionRegistry (size_t capacityToUse)
    : capacity (capacityToUse)
{
}

SessionRegistry::Heard SessionRegistry::hear (const QuorelSession& record, juce::uint32 now)
{
    if (const auto known = sessions.find (record.id); known != sessions.end())
    {
        known->second.lastSeen = (juce::int64) now;
        return Heard::refreshed;
    }

    if (isFull())
        return Heard::refusedAsFull;

    sessions.emplace (record.id, record);
    return Heard::added;
}

std::vector<QuorelSession> SessionRegistry::expire (juce::uint32 now)
{
    std::vector<QuorelSession> expired;

    // Ages are taken modulo 2^32, so sessions still expire after the counter wraps (49.7 days).
    for (auto entry = sessions.begin(); entry != sessions.end();)
    {
        if (now - (juce::uint32) entry->second.lastSeen > expiryMs)
        {
            expired.push_back (std::move (entry->second));
            entry = sessions.erase (entry);
        }
        else
        {
            ++entry;
        }
    }

    return expired;
}
