#pragma once

#include <juce_core/juce_core.h>

// A fresh, empty home folder that stands in for the user's own while it exists: HOME points at
// it, so the client's state file goes to its Documents folder. The old HOME comes back and the
// folder is deleted at the end.
class TemporaryHome final
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File folder() const { return home; }
    juce::File stateFolder() const;
    juce::File stateFile() const;

    // Writes bytes as the state file, creating its folder.
    void writeStateFile (const juce::MemoryBlock& bytes) const;
    juce::MemoryBlock readStateFile() const;

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    juce::File home;
    juce::String previousHome;
};
