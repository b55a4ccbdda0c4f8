#pragma once

#include "../session/SessionConnection.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// The client's stored state: the tree (the main component's masterNode) and its file
// (autosaveFile), read once at start and written whole at every save, each read and write
// logged. It keeps the window's size and, for the connection, the page of the "Auto" toggle.
class StoredState final : public SessionConnection::StoredPage
{
public:
    // tree and file are the main component's; both must outlive this.
    StoredState (juce::ValueTree& tree, juce::File& file);
    ~StoredState() override;

    // Sets the file's place, creates its folder and reads it. A file that yields no tree leaves
    // the fresh tree in place, so that the size and the page are remembered again from now on.
    void load();

    // Writes the tree to the file.
    void save();

    // The stored size, 1000 x 700 where none is stored, and storing the size at quit.
    juce::Point<int> size() const;
    void setSize (juce::Point<int>);

    // Whether the "Auto" toggle is on; set by the owner, who keeps the toggle.
    std::function<bool()> isAutoToggleOn;

    bool isAutoOn() override;
    bool hasStoredPage() override;
    juce::String storedUrl() override;
    void store (const juce::String& url) override;
    void forget() override;

private:
    juce::ValueTree& tree;
    juce::File& file;

    JUCE_DECLARE_NON_COPYABLE (StoredState)
};
