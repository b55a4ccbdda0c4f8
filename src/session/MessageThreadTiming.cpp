/*
 * Gives the connection its clock and one-shot alarms, each alarm backed by its own message-thread
 * timer that is created on first use and reused afterwards.
 */
#include "MessageThreadTiming.h"

MessageThreadTiming::MessageThreadTiming() = default;
MessageThreadTiming::~MessageThreadTiming() = default;

juce::uint32 MessageThreadTiming::now()
{
    return juce::Time::getMillisecondCounter();
}

void MessageThreadTiming::set (SessionConnection::Alarm alarm, int delayMs)
{
    auto& timer = alarms[alarm];

    // Setting an alarm that is already running restarts its timer with the new delay.
    if (timer == nullptr)
        timer = std::make_unique<juce::TimedCallback> ([this, alarm] {
            // Stopping first makes each set ring only once.
            alarms[alarm]->stopTimer();

            if (onAlarm != nullptr)
                onAlarm (alarm);
        });

    timer->startTimer (delayMs);
}

void MessageThreadTiming::cancel (SessionConnection::Alarm alarm)
{
    // An alarm that was never set has no timer, so cancelling it does nothing.
    if (const auto found = alarms.find (alarm); found != alarms.end())
        found->second->stopTimer();
}
