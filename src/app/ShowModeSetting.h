#pragma once

#include <juce_core/juce_core.h>

// Whether the client starts in show mode, as the operator last turned it on or off in the running
// client: kept in a file of its own ("show-mode.json" in the client's settings folder), never in
// the state file. A file that is missing, damaged or not one at all says off; --show turns show
// mode on for one run without storing it.
class ShowModeSetting final
{
public:
    explicit ShowModeSetting (juce::File file = defaultFile());

    static juce::File defaultFile();

    bool isOn() const noexcept { return on; }

    // Stores the setting; false where the file could not be written (the setting then lasts
    // until the client quits).
    bool store (bool shouldBeOn);

private:
    const juce::File file;
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE (ShowModeSetting)
};
