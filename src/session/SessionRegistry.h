#pragma once

#include "QuorelSession.h"

#include <unordered_map>
#include <vector>

// The sessions that the client hears, keyed by id. An entry keeps what was first heard of its
// session; only the time it was last heard changes. A session not heard for more than expiryMs
// goes, also after the millisecond counter wraps. At most `capacity` sessions are kept, so a
// flood of made-up ids can fill the list but not the memory. The registry knows nothing of the
// user interface: the selector panel keeps one and gives each entry its button.
class SessionRegistry final
{
public:
    using Map = std::unordered_map<juce::String, QuorelSession>;

    static constexpr juce::uint32 expiryMs = 2500;
    static constexpr size_t defaultCapacity = 2500;

    explicit SessionRegistry (size_t capacity = defaultCapacity);

    enum class Heard
    {
        added,
        refreshed,
        refusedAsFull
    };

    // Takes in a record heard at `now`: a new id is added as it was heard (while there is room),
    // a known one is only marked as heard at `now`.
    Heard hear (const QuorelSession& record, juce::uint32 now);

    // Removes the entries not heard for more than expiryMs before `now` and gives them back, in
    // the map's order.
    std::vector<QuorelSession> expire (juce::uint32 now);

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
    Map sessions;
    size_t capacity;
};
