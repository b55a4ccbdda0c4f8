// Any bytes as the state file: the check never reads outside them, and whatever it lets through
// the framework's reader turns into a tree that is written back as a file that passes again.

#include "app/AutosaveFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (! AutosaveFile::holdsWellFormedTree (data, size))
        return 0;

    const auto tree = juce::ValueTree::readFromData (data, size);

    if (! tree.isValid())
        std::abort();

    juce::MemoryOutputStream written;
    tree.writeToStream (written);

    if (! AutosaveFile::holdsWellFormedTree (written.getData(), written.getDataSize()))
        std::abort();

    return 0;
}
