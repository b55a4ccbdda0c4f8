#pragma once

#include "SessionConnection.h"

#include <map>

// The connection's clock (the framework's millisecond counter) and its alarms, as timers of the
// message thread: a ringing alarm calls onAlarm there.
class MessageThreadTiming final : public SessionConnection::Timing
{
public:
    MessageThreadTiming();
    ~MessageThreadTiming() override;

    juce::uint32 now() override;
    void set (SessionConnection::Alarm, int delayMs) override;
    void cancel (SessionConnection::Alarm) override;

    std::function<void (SessionConnection::Alarm)> onAlarm;

private:
    std::map<SessionConnection::Alarm, std::unique_ptr<juce::TimedCallback>> alarms;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadTiming)
};
