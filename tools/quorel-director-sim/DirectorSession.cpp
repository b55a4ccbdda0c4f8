/*
 * Parses the simulator's comma-separated session description and packs a session into the
 * fixed-width announcement block. Fields are copied into a block filled beforehand with
 * underscores, each cut at the last whole UTF-8 character that fits.
 */
#include "DirectorSession.h"

#include <cstring>
#include <sstream>

namespace
{
// Copies the UTF-8 text into [offset, offset + width) without splitting a character.
void putField (std::array<std::uint8_t, announcementBytes>& block, size_t offset, size_t width, const std::string& text)
{
    size_t length = 0;

    while (length < text.size())
    {
        // Steps over one character, its lead byte plus any continuation bytes (top bits 10): for
        // "aé" with width 2, 'a' brings length to 1, then é needs up to byte 3 > 2, so length
        // stays 1.
        size_t next = length + 1;

        while (next < text.size() && (static_cast<std::uint8_t> (text[next]) & 0xc0) == 0x80)
            ++next;

        if (next > width)
            break;

        length = next;
    }

    std::memcpy (block.data() + offset, text.data(), length);
}

bool parseInt (const std::string& text, int& result)
{
    try
    {
        size_t used = 0;
        result = std::stoi (text, &used);
        // Text left over, as in "500ms", fails; text that is out of range or not a number throws
        // and is caught.
        return used == text.size();
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

bool DirectorSession::parse (const std::string& description)
{
    std::stringstream stream (description);
    std::string item;

    // An empty description gives no items and succeeds with every default.
    while (std::getline (stream, item, ','))
    {
        const auto equals = item.find ('=');

        if (equals == std::string::npos)
            return false;

        const auto key = item.substr (0, equals);
        // Only the first '=' splits, so a value may itself contain '='.
        const auto value = item.substr (equals + 1);

        if (key == "name")
            name = value;
        else if (key == "id")
            id = value;
        else if (key == "version")
            version = value;
        else if (key == "extra")
            extra = value;
        else if (key != "interval" || ! parseInt (value, intervalMs) || intervalMs <= 0)
            return false;
    }

    return true;
}

std::array<std::uint8_t, announcementBytes> encodeAnnouncement (const DirectorSession& session)
{
    std::array<std::uint8_t, announcementBytes> block;
    // Bytes that no field writes, including the gaps between fields, stay '_'.
    block.fill ('_');

    putField (block, 0, 30, "QuorelDirectorSession_________");
    putField (block, 38, 11, session.version);
    putField (block, 55, 34, session.name);
    putField (block, 95, 34, session.id);
    putField (block, 135, 34, session.extra);
    return block;
}
