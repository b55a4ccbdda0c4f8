/*
 * Creates a uniquely named folder under the temp directory and points HOME at it on the message
 * thread. The destructor restores the previous HOME and deletes the folder. The state file,
 * Documents/Quorel/Quorel Client/autosave.qrs under it, is written and read as raw bytes or as a
 * ValueTree in the framework's binary stream format.
 */
#include "TemporaryHome.h"

#include "MessageThread.h"

#include "shared/PropertyIDs.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
    : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorel-home", {}, false))
{
    home.createDirectory();

    // The message thread reads the environment, so it also changes it.
    MessageThread::run ([this] {
                            // An unset HOME reads as an empty string, so the destructor then sets
                            // HOME to empty instead of unsetting it.
                            previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
                            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); });
}

TemporaryHome::~TemporaryHome()
{
    MessageThread::run ([this] { setenv ("HOME", previousHome.toRawUTF8(), 1); });
    // Read-only files or folders inside would otherwise keep deleteRecursively from removing
    // everything.
    home.setReadOnly (false, true);
    home.deleteRecursively();
}

juce::File TemporaryHome::stateFolder() const
{
    return home.getChildFile ("Documents").getChildFile ("Quorel").getChildFile ("Quorel Client");
}

juce::File TemporaryHome::stateFile() const
{
    return stateFolder().getChildFile ("autosave.qrs");
}

void TemporaryHome::writeStateFile (const juce::MemoryBlock& bytes) const
{
    stateFolder().createDirectory();
    // Deleting first makes the appended bytes replace the old content instead of following it.
    stateFile().deleteFile();
    stateFile().create(); // an empty file stays a file
    stateFile().appendData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock TemporaryHome::readStateFile() const
{
    juce::MemoryBlock bytes;
    stateFile().loadFileAsData (bytes);
    return bytes;
}

void TemporaryHome::storeState (const juce::ValueTree& tree) const
{
    writeStateFile (streamOf (tree));
}

juce::ValueTree TemporaryHome::storedState() const
{
    const auto bytes = readStateFile();
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

void TemporaryHome::storePageToReopen (const juce::String& url) const
{
    storeState (juce::ValueTree ("masterNode", { { PropertyIDs::autoConnectionUrl, url } }));
}

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}
