#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The file that holds the client's stored-state tree between runs: one value tree in the
// framework's stream format, in "Quorel/Quorel Client/autosave.qrs" of the user's documents
// folder.
namespace AutosaveFile
{
// Files larger than this are not read: the real file is a few hundred bytes.
constexpr juce::int64 maxFileSize = 1 << 20;

// The type name of the stored-state tree.
inline const juce::Identifier treeType { "masterNode" };

// The folder "Quorel Client" in the user's documents folder, and the file in it.
juce::File folder();
juce::File location();

// The tree that the file holds, or an invalid tree when the file cannot be opened, is not a
// regular file (a named pipe, a device, a folder) or yields no tree; whyNone, where given, says
// why there is none. The framework's reader trusts the counts and sizes in the stream, so the
// bytes are first checked to be one well-formed tree (bounded size, counts and nesting, valid
// UTF-8 texts); a file that fails the check yields no tree. Bytes after the tree are ignored.
juce::ValueTree read (const juce::File& file, juce::String* whyNone = nullptr);

// Whether data begins with one well-formed tree; the check that read() applies.
bool holdsWellFormedTree (const void* data, size_t numBytes);

// Replaces the file with the tree (or, for an invalid tree, the framework's three-byte form of
// it); something else at the path is replaced too, but for a folder that holds anything. The
// tree is written to a temporary file in the same folder, flushed to disk and only then
// moved over the old file, so a failed save leaves the old file as it was. Returns whether the
// file now holds the tree.
bool write (const juce::ValueTree& tree, const juce::File& file);
} // namespace AutosaveFile
