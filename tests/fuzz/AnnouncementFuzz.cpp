// Any bytes as an announcement block: decoding never reads outside the block and every text it
// gives is valid UTF-8.

#include "session/QuorelSession.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    std::uint8_t block[announcementSize] = {};
    std::memcpy (block, data, std::min (size, sizeof (block)));

    if (const auto session = decodeAnnouncement (block, "127.0.0.1", 0))
        for (const auto& text : { session->id, session->name, session->version, session->extra })
            if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), std::numeric_limits<int>::max()))
                std::abort();

    return 0;
}
