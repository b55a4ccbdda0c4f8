/*
 * Writes each log line to standard error as a single write: local time to the millisecond, the
 * level's name, then the message with its control characters escaped and its length bounded. Debug
 * lines appear only after setVerbose(true), and the flag is atomic so any thread can set or read
 * it. A Throttle lets linesPerInterval lines through per interval, then counts the rest. Once the
 * interval has passed, the next allows() or flush() logs that count and starts a new interval.
 */
#include "Log.h"

#include <atomic>
#include <unistd.h>

namespace Log
{
namespace
{
std::atomic<bool> verbose { false };

const char* nameOf (Level level)
{
    switch (level)
    {
        case Level::error:
            return "error";
        case Level::warning:
            return "warning";
        case Level::info:
            return "info";
        case Level::debug:
            return "debug";
    }

    // Reached only when level holds none of the four named values.
    return "";
}
} // namespace

void setVerbose (bool shouldBeVerbose)
{
    verbose = shouldBeVerbose;
}

bool isVerbose()
{
    return verbose;
}

void write (Level level, const juce::String& message)
{
    if (level == Level::debug && ! verbose)
        return;

    const auto now = juce::Time::getCurrentTime();
    // Milliseconds are padded to three digits, so 7 ms prints as "007" and the times line up.
    const auto line = now.formatted ("%Y-%m-%d %H:%M:%S.") + juce::String (now.getMilliseconds()).paddedLeft ('0', 3) + " "
                      + nameOf (level) + ": " + bounded (escapeControlCharacters (message)) + "\n";

    // One write a line, so that lines of several threads never mix.
    const auto* text = line.toRawUTF8();
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, text, std::strlen (text));
}

juce::String bounded (const juce::String& text)
{
    // A text from the network can be as long as a page or a server likes: a line keeps its start
    // and says how much more there was.
    if (text.length() <= maxMessageLength)
        return text;

    return text.substring (0, maxMessageLength) + juce::String::fromUTF8 ("\xe2\x80\xa6") + " (" + juce::String (text.length() - maxMessageLength)
           + " more characters)";
}

juce::String escapeControlCharacters (const juce::String& text)
{
    // The C0 controls, DEL, the C1 controls, and the Unicode line and paragraph separators would
    // each break or disguise a log line.
    const auto isControl = [] (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; };

    bool anyControl = false;

    for (const auto c : text)
        anyControl = anyControl || isControl (c);

    if (! anyControl)
        return text;

    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (const auto c : text)
    {
        if (! isControl (c))
            escaped += juce::String::charToString (c);
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\t')
            escaped += "\\t";
        else if (c < 0x80)
            escaped += "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else
            escaped += "\\u" + juce::String::toHexString ((int) c).paddedLeft ('0', 4);
    }

    return escaped;
}

Throttle::Throttle (juce::String whatIsCounted, int lines, juce::uint32 interval)
    : what (std::move (whatIsCounted)), linesPerInterval (lines), intervalMs (interval)
{
}

void Throttle::flush (juce::uint32 now)
{
    // Unsigned subtraction keeps working across the counter's wrap: intervalStart 4294967290 and
    // now 5 give 11.
    if (now - intervalStart < intervalMs)
        return;

    if (heldBack > 0)
        info (juce::String (heldBack) + " more " + what + " in the last " + juce::String (intervalMs / 1000) + " s");

    intervalStart = now;
    written = 0;
    heldBack = 0;
}

bool Throttle::allows (juce::uint32 now)
{
    flush (now);

    // With linesPerInterval 3, the fourth call in one interval returns false and is counted in
    // heldBack.
    if (written < linesPerInterval)
    {
        ++written;
        return true;
    }

    ++heldBack;
    return false;
}
} // namespace Log
