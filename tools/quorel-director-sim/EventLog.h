#pragma once

#include <juce_core/juce_core.h>

// Writes what the simulator does to standard output, one JSON object per line, so that tests
// and scripts can wait for events instead of sleeping. Safe to use from any thread.
class EventLog final
{
public:
    void write (const juce::String& event, juce::NamedValueSet fields = {});

private:
    std::mutex lock;
};
