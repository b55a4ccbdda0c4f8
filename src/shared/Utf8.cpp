/*
 * Checks UTF-8 strictly: the lead byte fixes the sequence length and narrows the allowed second
 * byte, which rules out overlong forms, surrogates and values above U+10FFFF. The text check walks
 * character by character and also rejects a 0 byte.
 */
#include "Utf8.h"

namespace Utf8
{
namespace
{
bool isContinuation (std::uint8_t b) noexcept { return (b & 0xc0) == 0x80; }

int lengthFromFirstByte (std::uint8_t first) noexcept
{
    if (first < 0x80)
        return 1;
    if (first >= 0xc2 && first <= 0xdf)
        return 2;
    if (first >= 0xe0 && first <= 0xef)
        return 3;
    if (first >= 0xf0 && first <= 0xf4)
        return 4;
    // 0 marks a byte that cannot start a character: a continuation byte, 0xc0 or 0xc1 (overlong
    // two-byte leads), or 0xf5 and above.
    return 0;
}
} // namespace

bool isWellFormedCharacter (const std::uint8_t* c, int length) noexcept
{
    if (length < 1 || lengthFromFirstByte (c[0]) != length)
        return false;

    switch (length)
    {
        case 1:
            return true;
        case 2:
            return isContinuation (c[1]);
        case 3:
        {
            // Example: after 0xe0 only 0xa0..0xbf is allowed, since 0xe0 0x80 would be overlong;
            // after 0xed the range stops at 0x9f, which excludes the surrogates.
            const auto lowest = c[0] == 0xe0 ? 0xa0 : 0x80;
            const auto highest = c[0] == 0xed ? 0x9f : 0xbf;
            return c[1] >= lowest && c[1] <= highest && isContinuation (c[2]);
        }
        default:
        {
            const auto lowest = c[0] == 0xf0 ? 0x90 : 0x80;
            const auto highest = c[0] == 0xf4 ? 0x8f : 0xbf;
            return c[1] >= lowest && c[1] <= highest && isContinuation (c[2]) && isContinuation (c[3]);
        }
    }
}

bool isWellFormedText (const std::uint8_t* bytes, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        const auto length = lengthFromFirstByte (bytes[i]);

        if (bytes[i] == 0 || length == 0 || i + (size_t) length > size || ! isWellFormedCharacter (bytes + i, length))
            return false;

        i += (size_t) length;
    }

    return true;
}
} // namespace Utf8
