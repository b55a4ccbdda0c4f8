#pragma once

#include <juce_data_structures/juce_data_structures.h>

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

    // The stored-state tree, as the client writes and reads it.
    void storeState (const juce::ValueTree& tree) const;
    juce::ValueTree storedState() const;

    // A stored state that makes the client reopen this page at start ("Auto" on).
    void storePageToReopen (const juce::String& url) const;

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    juce::File home;
    juce::String previousHome;
};

// A tree in the framework's stream format, as the state file holds it.
juce::MemoryBlock streamOf (const juce::ValueTree& tree);
