#pragma once

#include <cstdint>

// How many messages of one kind a page may send: a budget that fills up over time (perSecond, and
// at most a quarter of a second's worth at once) and that each message takes one from. A page can
// send far more than the client could take in; what goes beyond the budget is dropped.
class MessageBudget final
{
public:
    MessageBudget (double perSecond, std::uint32_t now);

    // Whether a message sent at this time (milliseconds) may go on.
    bool take (std::uint32_t now);

private:
    double burst() const noexcept { return perSecond / 4.0; }

    double perSecond, tokens;
    std::uint32_t last;
};
