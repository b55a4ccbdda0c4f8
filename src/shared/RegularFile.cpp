/*
 * Reads a whole file into memory only when the opened descriptor is a regular file within
 * maxBytes. Anything else returns nothing with a reason in whyNot, and opening never blocks.
 */
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile
{
std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes, juce::String& whyNot)
{
    // O_NONBLOCK keeps a named pipe without a writer from stalling the open.
    const auto fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        whyNot = errno == ENOENT ? "there is no such file" : errno == ENXIO ? "it is not a regular file"
                                                                            : juce::String (std::strerror (errno));
        return std::nullopt;
    }

    std::optional<juce::MemoryBlock> result;
    struct stat info = {};

    // fstat checks the open descriptor itself, so the object measured is the one then read.
    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        whyNot = "it is not a regular file";
    else if (info.st_size > maxBytes)
        whyNot = "it is larger than " + juce::String (maxBytes) + " bytes";
    else
    {
        juce::MemoryBlock bytes ((size_t) info.st_size);
        size_t filled = 0;

        while (filled < bytes.getSize())
        {
            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            filled += (size_t) got;
        }

        // An early end or a read error ends the loop, and the block is trimmed to the bytes
        // actually read.
        bytes.setSize (filled);
        result = std::move (bytes);
    }

    close (fd);
    return result;
}
} // namespace RegularFile
