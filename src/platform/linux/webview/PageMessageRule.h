#pragma once

#include <cstddef>
#include <string>

// What the client takes of what a page sends through its native bridge. A page can send anything,
// as fast as it likes: a message that is larger, nested deeper or sent faster than these limits is
// dropped before anything parses it (a parser that recurses once per level ran out of stack on one
// deeply nested message; a flood held up everything else).
namespace PageMessageRule
{
inline constexpr size_t maxBytes = 1024 * 1024;
inline constexpr int maxDepth = 128;
inline constexpr int maxPerSecond = 1000; // events; calls of native functions have a tenth of it
inline constexpr int maxWaiting = 256; // messages on their way to the client's message thread

// Whether the arrays and objects of this JSON text nest deeper than maxLevels (strings are skipped).
bool isNestedDeeperThan (const std::string& json, int maxLevels);

// Whether the message is a call of a native function (those have a budget of their own, so that a
// flood of events never holds up the page's way back).
bool isNativeCall (const std::string& json);
} // namespace PageMessageRule
