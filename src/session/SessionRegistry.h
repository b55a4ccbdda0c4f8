#pragma once

#include "QuorelSession.h"

#include <unordered_map>
#include <vector>

// The sessions that the client hears, keyed by id. An entry keeps what was first heard of its
// session; only the time it was last heard changes. A session not heard for more than expiryMs
// goes, also after the millisecond counter wraps.
//
// A session keeps the address it was first heard from while that address is still heard: the
// same id announced from another address (a peer that takes a session over, a computer with two
// network cards) only refreshes a contender, and that address takes the entry over once the
// first has gone silent for expiryMs.
//
// At most `capacity` sessions are kept, so a flood of made-up ids can fill the list but not the
// memory; the sessions that the client must not lose (the shown page's, the stored page's) are
// taken in beyond it, within a small reserve. The entries carry their buttons for the selector
// panel that keeps the registry; the registry itself never touches them.
class SessionRegistry final
{
public:
    using Map = std::unordered_map<juce::String, QuorelSession>;

    static constexpr juce::uint32 expiryMs = 2500;
    static constexpr size_t defaultCapacity = 2500;
    static constexpr size_t keptReserve = 16;

    explicit SessionRegistry (size_t capacity = defaultCapacity);

    enum class Heard
    {
        added,
        refreshed,
        heardElsewhere, // the first time that a listed session is heard from another address
        refreshedElsewhere,
        refusedAsFull
    };

    // Takes in a record heard at `now`: a new id is added as it was heard (while there is room),
    // a known one is marked as heard at `now`, from its own address or from a contender's.
    Heard hear (const QuorelSession& record, juce::uint32 now);

    struct Expired
    {
        std::vector<QuorelSession> gone; // as they were kept
        std::vector<QuorelSession> moved; // with the address that took them over
    };

    // Removes the entries not heard for more than expiryMs before `now` (or moves them to the
    // address that is still heard), in the map's order.
    Expired expire (juce::uint32 now);

    // The sessions taken in when the list is full: these ids always, sessions announced from
    // these addresses within a small reserve.
    void keepListed (const juce::StringArray& ids, const juce::StringArray& addresses);
    bool isAdmittedWhenFull (const QuorelSession& record) const;

    bool isFull() const noexcept { return sessions.size() >= capacity; }
    size_t getCapacity() const noexcept { return capacity; }

    size_t size() const noexcept { return sessions.size(); }
    bool empty() const noexcept { return sessions.empty(); }
    size_t count (const juce::String& id) const { return sessions.count (id); }
    const QuorelSession& at (const juce::String& id) const { return sessions.at (id); }
    QuorelSession& at (const juce::String& id) { return sessions.at (id); }
    Map::const_iterator begin() const noexcept { return sessions.begin(); }
    Map::const_iterator end() const noexcept { return sessions.end(); }
    Map::iterator begin() noexcept { return sessions.begin(); }
    Map::iterator end() noexcept { return sessions.end(); }

private:
    // Another address that a listed session is heard from, and when it was last heard there.
    struct Contender
    {
        juce::String address;
        juce::uint32 lastSeen = 0;
    };

    Map sessions;
    std::unordered_map<juce::String, Contender> contenders;
    size_t capacity;
    juce::StringArray keptIds, keptAddresses;
};
