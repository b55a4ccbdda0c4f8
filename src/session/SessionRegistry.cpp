#include "SessionRegistry.h"

SessionRegistry::SessionRegistry (size_t capacityToUse)
    : capacity (capacityToUse)
{
}

bool SessionRegistry::isAdmittedWhenFull (const QuorelSession& record) const
{
    // The kept sessions themselves are a few and always get in. Their servers' addresses (of a
    // page opened by address, before its session was heard) get in only within the reserve: a
    // flood can come from, or claim, the very address of the server in use.
    return keptIds.contains (record.id) || (keptAddresses.contains (record.ipAddress) && sessions.size() < capacity + keptReserve);
}

void SessionRegistry::keepListed (const juce::StringArray& ids, const juce::StringArray& addresses)
{
    keptIds = ids;
    keptAddresses = addresses;
}

SessionRegistry::Heard SessionRegistry::hear (const QuorelSession& record, juce::uint32 now)
{
    if (const auto known = sessions.find (record.id); known != sessions.end())
    {
        if (record.ipAddress == known->second.ipAddress)
        {
            known->second.lastSeen = (juce::int64) now;
            return Heard::refreshed;
        }

        auto [contender, isNew] = contenders.try_emplace (record.id, Contender { record.ipAddress, now });
        const auto newAddress = isNew || contender->second.address != record.ipAddress;
        contender->second = { record.ipAddress, now };
        return newAddress ? Heard::heardElsewhere : Heard::refreshedElsewhere;
    }

    if (isFull() && ! isAdmittedWhenFull (record))
        return Heard::refusedAsFull;

    sessions.emplace (record.id, record);
    return Heard::added;
}

SessionRegistry::Expired SessionRegistry::expire (juce::uint32 now)
{
    Expired expired;

    // Ages are taken modulo 2^32, so sessions still expire after the counter wraps (49.7 days).
    const auto isSilent = [now] (juce::uint32 lastSeen) { return now - lastSeen > expiryMs; };

    for (auto entry = sessions.begin(); entry != sessions.end();)
    {
        auto& session = entry->second;
        const auto contender = contenders.find (entry->first);

        if (contender != contenders.end() && isSilent (contender->second.lastSeen))
        {
            contenders.erase (contender);
            continue;
        }

        if (! isSilent ((juce::uint32) session.lastSeen))
        {
            ++entry;
            continue;
        }

        if (contender != contenders.end())
        {
            session.ipAddress = contender->second.address;
            session.lastSeen = (juce::int64) contender->second.lastSeen;
            contenders.erase (contender);
            expired.moved.push_back (session);
            ++entry;
            continue;
        }

        expired.gone.push_back (std::move (session));
        entry = sessions.erase (entry);
    }

    return expired;
}
