#include "QuorelSession.h"

#include "../shared/PropertyIDs.h"
#include "../shared/Utf8.h"

#include <array>
#include <string>

namespace
{
struct Field
{
    int start, width;
};

constexpr Field versionField { 38, 11 };
constexpr Field nameField { 55, 34 };
constexpr Field idField { 95, 34 };
constexpr Field extraField { 135, 34 };

// The framework's UTF-8 stepping judges a character's length from its first byte alone; a stray
// continuation byte counts as a character of its own.
int stepLength (juce::uint8 first) noexcept
{
    if (first < 0xc0)
        return 1;
    if (first < 0xe0)
        return 2;
    if (first < 0xf0)
        return 3;
    return 4;
}

// The text of one block, cut into characters.
class AnnouncementText
{
public:
    explicit AnnouncementText (const juce::uint8* blockToUse) : block (blockToUse)
    {
        int end = 0;

        while (end < announcementSize && block[end] != 0)
            ++end;

        for (int pos = 0; pos < end; pos += stepLength (block[pos]))
            starts[(size_t) numCharacters++] = pos;

        // A character that the 0 byte or the block's end cuts short ends there.
        starts[(size_t) numCharacters] = end;
    }

    // Characters [first, first + width), or fewer where the text ends, as UTF-8.
    std::string characters (int first, int width) const
    {
        std::string out;
        const auto last = std::min (first + width, numCharacters);

        for (int i = first; i < last; ++i)
        {
            const auto begin = starts[(size_t) i];
            const auto length = starts[(size_t) i + 1] - begin;

            if (Utf8::isWellFormedCharacter (block + begin, length))
                out.append (reinterpret_cast<const char*> (block + begin), (size_t) length);
            else
                out.append ("\xef\xbf\xbd");
        }

        return out;
    }

    juce::String field (Field f) const
    {
        auto text = characters (f.start, f.width);

        while (! text.empty() && text.back() == '_')
            text.pop_back();

        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

private:
    const juce::uint8* block;
    std::array<int, announcementSize + 1> starts {};
    int numCharacters = 0;
};
} // namespace

std::optional<QuorelSession> decodeAnnouncement (const void* block,
                                                 const juce::String& senderAddress,
                                                 juce::uint32 receivedAt)
{
    const AnnouncementText text (static_cast<const juce::uint8*> (block));

    if (text.characters (0, quorelSessionCheck.length()) != quorelSessionCheck.toStdString())
        return std::nullopt;

    QuorelSession session;
    session.id = text.field (idField);
    session.name = text.field (nameField);
    session.version = text.field (versionField);
    session.ipAddress = senderAddress;
    session.lastSeen = (juce::int64) receivedAt;
    session.extra = text.field (extraField);
    return session;
}
