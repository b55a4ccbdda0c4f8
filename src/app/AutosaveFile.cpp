#include "AutosaveFile.h"

#include "../shared/RegularFile.h"
#include "../shared/Utf8.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Walks the framework's value-tree stream format without building anything, and says whether
// the bytes hold one complete, well-formed tree.
class TreeChecker
{
public:
    TreeChecker (const void* data, size_t numBytes)
        : pos (static_cast<const juce::uint8*> (data)), end (pos + numBytes)
    {
    }

    bool tree (int depth = 0)
    {
        if (depth > maxDepth)
            return false;

        int numProperties = 0, numChildren = 0;

        if (! text (false) || ! count (numProperties, minPropertySize))
            return false;

        for (int i = 0; i < numProperties; ++i)
            if (! text (false) || ! value (depth))
                return false;

        if (! count (numChildren, minTreeSize))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

private:
    static constexpr int maxDepth = 64;
    static constexpr int minTreeSize = 4; // a one-character type name, its 0, two empty counts
    static constexpr int minPropertySize = 3; // a one-character name, its 0, a void value
    static constexpr int minValueSize = 1;

    size_t remaining() const { return (size_t) (end - pos); }

    // A 0-terminated UTF-8 text; empty only where allowed.
    bool text (bool mayBeEmpty)
    {
        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (pos, 0, remaining()));

        if (terminator == nullptr || (terminator == pos && ! mayBeEmpty))
            return false;

        if (! Utf8::isWellFormedText (pos, (size_t) (terminator - pos)))
            return false;

        pos = terminator + 1;
        return true;
    }

    // The framework's compressed int: a size byte (bit 7 the sign) and up to four little-endian
    // bytes.
    bool compressedInt (int& result)
    {
        if (remaining() < 1)
            return false;

        const auto sizeByte = *pos++;
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || remaining() < numBytes)
            return false;

        juce::uint32 magnitude = 0;

        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (juce::uint32) pos[i] << (8 * i);

        pos += numBytes;

        if (magnitude > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
        return true;
    }

    // A count of items that each take at least itemSize bytes of what is left.
    bool count (int& result, size_t itemSize)
    {
        return compressedInt (result) && result >= 0 && (size_t) result <= remaining() / itemSize;
    }

    bool value (int depth)
    {
        int numBytes = 0;

        if (! compressedInt (numBytes) || numBytes < 0 || (size_t) numBytes > remaining())
            return false;

        if (numBytes == 0)
            return true;

        const auto* valueEnd = pos + numBytes;
        const auto marker = *pos++;

        switch (marker)
        {
            case 1: // int
                return numBytes == 5 && skipTo (valueEnd);
            case 2: // true
            case 3: // false
                return numBytes == 1;
            case 4: // double
            case 6: // int64
                return numBytes == 9 && skipTo (valueEnd);
            case 5: // string, 0-terminated
                return numBytes >= 2 && valueEnd[-1] == 0 && text (true) && pos == valueEnd;
            case 7: // array
            {
                int numElements = 0;

                if (depth >= maxDepth || ! count (numElements, minValueSize))
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;

                return pos == valueEnd;
            }
            default: // binary data and types that the reader skips
                return skipTo (valueEnd);
        }
    }

    bool skipTo (const juce::uint8* target)
    {
        pos = target;
        return true;
    }

    const juce::uint8* pos;
    const juce::uint8* const end;
};
} // namespace

namespace AutosaveFile
{
juce::File folder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Quorel")
        .getChildFile ("Quorel Client");
}

juce::File location()
{
    return folder().getChildFile ("autosave.qrs");
}

bool holdsWellFormedTree (const void* data, size_t numBytes)
{
    return TreeChecker (data, numBytes).tree();
}

juce::ValueTree read (const juce::File& file, juce::String* whyNone)
{
    juce::String whyNot;
    const auto bytes = RegularFile::read (file, maxFileSize, whyNot);

    if (bytes.has_value() && ! holdsWellFormedTree (bytes->getData(), bytes->getSize()))
        whyNot = "it does not hold a well-formed state tree";

    if (whyNone != nullptr)
        *whyNone = whyNot;

    if (whyNot.isNotEmpty())
        return {};

    return juce::ValueTree::readFromData (bytes->getData(), bytes->getSize());
}

bool write (const juce::ValueTree& tree, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    tree.writeToStream (bytes);

    // What stands at the path and is not a file (a named pipe, a socket, an empty folder) is
    // replaced like a damaged file; a folder that holds anything is left alone. (The framework
    // takes a socket for a folder, so the kind is asked of the system.)
    if (struct stat info {}; lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
                             && rmdir (file.getFullPathName().toRawUTF8()) != 0)
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream output (temporary.getFile(), 16384);

        if (! output.openedOk() || ! output.write (bytes.getData(), bytes.getDataSize()))
            return false;

        output.flush(); // also syncs the file to disk

        if (output.getStatus().failed())
            return false;
    }

    // A short write leaves no error behind, so the size is checked as well.
    return temporary.getFile().getSize() == (juce::int64) bytes.getDataSize()
           && temporary.overwriteTargetFileWithTemporary();
}
} // namespace AutosaveFile
