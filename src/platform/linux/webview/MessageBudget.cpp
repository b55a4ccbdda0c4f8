/*
 * A token bucket that starts full at a quarter second's worth and refills by the milliseconds
 * elapsed.
 */
#include "MessageBudget.h"

#include <algorithm>

MessageBudget::MessageBudget (double perSecondToUse, std::uint32_t now)
    : perSecond (perSecondToUse), tokens (perSecondToUse / 4.0), last (now)
{
}

bool MessageBudget::take (std::uint32_t now)
{
    // The unsigned subtraction stays correct across the clock's wrap.
    tokens = std::min (burst(), tokens + (double) (std::uint32_t) (now - last) * perSecond / 1000.0);
    last = now;

    if (tokens < 1.0)
        return false;

    tokens -= 1.0;
    return true;
}
