#include "EventLog.h"

#include <iostream>

// Extra fields are set after event and time, so one with either name replaces it.
void EventLog::write (const juce::String& event, juce::NamedValueSet fields)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("event", event);
    object->setProperty ("time", juce::Time::currentTimeMillis());

    for (const auto& field : fields)
        object->setProperty (field.name, field.value);

    const auto line = juce::JSON::toString (juce::var (object.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));

    // Only the output is locked, so lines from different threads never interleave.
    const std::lock_guard<std::mutex> guard (lock);
    std::cout << line << std::endl;
}
