#pragma once

#include <juce_core/juce_core.h>

// The client's log: one line per notable event on standard error (and so in the journal when the
// desktop started the client), each with its time and level:
//   2026-12-13 14:02:11.480 info: listening for Quorel Director sessions on UDP port 51560
// Debug lines (every announcement heard) are written only when verbose. Safe on any thread.
// Messages carry texts from the network (session names, addresses of pages, what a page says), so
// every control character is written escaped: no text can end a line, start a forged one or send
// a terminal its escape codes; and no line is longer than about maxMessageLength characters.
namespace Log
{
enum class Level
{
    error,
    warning,
    info,
    debug
};

void setVerbose (bool shouldBeVerbose);
bool isVerbose();

// The longest message a line holds; a longer one is cut, with a mark that says by how much.
inline constexpr int maxMessageLength = 2000;

void write (Level level, const juce::String& message);

// The text cut to maxMessageLength characters, with the mark.
juce::String bounded (const juce::String& text);

// The text with its control characters (C0, DEL, C1, the Unicode line and paragraph separators)
// written as escapes: "\n", "\r", "\t", "\x1b", "\u009b", ...
juce::String escapeControlCharacters (const juce::String& text);

inline void error (const juce::String& message) { write (Level::error, message); }
inline void warning (const juce::String& message) { write (Level::warning, message); }
inline void info (const juce::String& message) { write (Level::info, message); }
inline void debug (const juce::String& message) { write (Level::debug, message); }

// Keeps lines of one kind that may come in floods (sessions heard from a misbehaving device) to a
// few per interval: once `linesPerInterval` have been written, the others of that interval are
// only counted, and said in one line at the next one. Used on one thread.
class Throttle final
{
public:
    Throttle (juce::String whatIsCounted, int linesPerInterval = 20, juce::uint32 intervalMs = 5000);

    // Whether a line may be written now; a summary of what was held back is written first.
    bool allows (juce::uint32 now = juce::Time::getMillisecondCounter());

    // Writes the summary of what was held back once its interval is over.
    void flush (juce::uint32 now = juce::Time::getMillisecondCounter());

private:
    const juce::String what;
    const int linesPerInterval;
    const juce::uint32 intervalMs;
    juce::uint32 intervalStart = 0;
    int written = 0, heldBack = 0;
};
} // namespace Log
