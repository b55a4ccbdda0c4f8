#pragma once

#include <cstddef>
#include <cstdint>

// Strict UTF-8 checks for bytes that come from outside (the network, files). The framework's
// own check lets some malformed sequences through, which its strings then read inconsistently.
namespace Utf8
{
// Whether these bytes are exactly one well-formed character: the right number of continuation
// bytes, no overlong form, no surrogate, nothing above U+10FFFF.
bool isWellFormedCharacter (const std::uint8_t* bytes, int length) noexcept;

// Whether the bytes are well-formed UTF-8 text without a 0 byte.
bool isWellFormedText (const std::uint8_t* bytes, size_t size) noexcept;
} // namespace Utf8
