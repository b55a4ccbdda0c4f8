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

// A text as long as a page or server likes (a 200 KB address) makes a line of bounded length
// that says how much was cut.
TEST (Log, CutsALongTextWithAMark)
{
    const auto url = "http://127.0.0.1:51561/" + juce::String::repeatedString ("a", 200 * 1024);
    const auto line = Log::bounded (url);
    EXPECT_LE (line.length(), Log::maxMessageLength + 40);
    EXPECT_TRUE (line.startsWith ("http://127.0.0.1:51561/aaa"));
    EXPECT_TRUE (line.endsWith (" (" + juce::String (url.length() - Log::maxMessageLength) + " more characters)")) << line.getLastCharacters (60);
    EXPECT_EQ (Log::bounded ("short"), "short");
}
} // namespace
