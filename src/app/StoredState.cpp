/*
 * Keeps the window size and the Auto toggle's page in a value tree shared with the owner. load
 * reads the tree once, and save writes it whole. store and forget save at once; setSize only
 * changes the tree, so a new size reaches the file at the next save.
 */
#include "StoredState.h"

#include "../shared/Log.h"
#include "../shared/PropertyIDs.h"
#include "AutosaveFile.h"

StoredState::StoredState (juce::ValueTree& treeToUse, juce::File& fileToUse)
    : tree (treeToUse), file (fileToUse)
{
}

StoredState::~StoredState() = default;

void StoredState::load()
{
    AutosaveFile::folder().createDirectory();
    // The owner's file is pointed at the autosave location here, and every later save writes
    // there.
    file = AutosaveFile::location();

    juce::String whyNotRead;

    if (auto stored = AutosaveFile::read (file, &whyNotRead); stored.isValid())
        tree = stored;

    // An empty reason means a tree was read. A missing file that is not a symbolic link is a first
    // run; anything else, a dangling link too, is warned of.
    if (whyNotRead.isEmpty())
        Log::info ("state file read: " + file.getFullPathName());
    else if (! file.exists() && ! file.isSymbolicLink())
        Log::info ("no state file yet: " + file.getFullPathName() + " (written at quit)");
    else
        Log::warning ("state file ignored, as " + whyNotRead + ": " + file.getFullPathName() + " (replaced at quit)");
}

void StoredState::save()
{
    if (AutosaveFile::write (tree, file))
        Log::info ("state file written: " + file.getFullPathName());
    else
        Log::warning ("state file not written: " + file.getFullPathName());
}

juce::Point<int> StoredState::size() const
{
    return { tree.getProperty (PropertyIDs::windowWidth, 1000), tree.getProperty (PropertyIDs::windowHeight, 700) };
}

void StoredState::setSize (juce::Point<int> newSize)
{
    tree.setProperty (PropertyIDs::windowWidth, newSize.x, nullptr);
    tree.setProperty (PropertyIDs::windowHeight, newSize.y, nullptr);
}

bool StoredState::isAutoOn()
{
    return isAutoToggleOn != nullptr && isAutoToggleOn();
}

bool StoredState::hasStoredPage()
{
    return tree.hasProperty (PropertyIDs::autoConnectionUrl);
}

juce::String StoredState::storedUrl()
{
    return tree.getProperty (PropertyIDs::autoConnectionUrl).toString();
}

void StoredState::store (const juce::String& url)
{
    // Saved whether or not the page changed.
    tree.setProperty (PropertyIDs::autoConnectionUrl, url, nullptr);
    save();
}

void StoredState::forget()
{
    tree.removeProperty (PropertyIDs::autoConnectionUrl, nullptr);
    save();
}
