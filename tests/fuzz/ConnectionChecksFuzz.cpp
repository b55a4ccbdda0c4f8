// Any text as a server version or a typed address. Texts reach both checks as framework strings
// (decoded announcements, a text field), so only valid UTF-8 up to the first 0 byte is tried.

#include "session/ConnectionChecks.h"
#include "shared/Utf8.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    const auto length = (size_t) (std::find (data, data + size, 0) - data);

    if (! Utf8::isWellFormedText (data, length))
        return 0;

    const auto string = juce::String::fromUTF8 (text, (int) length);

#if QUOREL_FUZZ_VERSION
    isAcceptedServerVersion (string);
#else
    isValidIPv4Address (string);
#endif

    return 0;
}
