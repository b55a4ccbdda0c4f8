#include "shared/Log.h"

#include <gtest/gtest.h>

namespace
{
// Texts from the network go into the log as they are, but for the characters that could end the
// line, forge another or reach the terminal as escape codes.
TEST (Log, WritesControlCharactersOfAnyTextAsEscapes)
{
    const struct
    {
        const char* what;
        juce::String text, logged;
    } cases[] = {
        { "plain text, accents and symbols stay", juce::String::fromUTF8 ("Main Stage \xc3\xa9\xe2\x80\xa6 \"quoted\" \\"),
          juce::String::fromUTF8 ("Main Stage \xc3\xa9\xe2\x80\xa6 \"quoted\" \\") },
        { "a line break and a forged line", "Main\n2026-12-13 14:02:11.480 error: forged", "Main\\n2026-12-13 14:02:11.480 error: forged" },
        { "carriage return and tab", "a\rb\tc", "a\\rb\\tc" },
        { "a terminal's escape sequence", "\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred" },
        { "DEL", juce::String::charToString (0x7f) + "x", "\\x7fx" },
        { "the one-character CSI of C1", juce::String::charToString (0x9b) + "31m", "\\u009b31m" },
        { "Unicode's line separator", juce::String::charToString (0x2028), "\\u2028" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (Log::escapeControlCharacters (c.text), c.logged);
    }
}
} // namespace
