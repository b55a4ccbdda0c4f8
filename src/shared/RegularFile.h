#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace RegularFile
{
// The bytes of a regular file of at most maxBytes bytes (a link to one counts). Whatever else
// stands at the path (a named pipe, a device, a socket, a folder) yields nothing, and nothing here
// waits: an ordinary open of a named pipe without a writer blocks for good. whyNot says why
// there is nothing.
std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes, juce::String& whyNot);
} // namespace RegularFile
