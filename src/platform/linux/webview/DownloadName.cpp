#include "DownloadName.h"

#include "../../../shared/Utf8.h"

namespace
{
// The longest start of the text that is whole UTF-8 characters and at most this many bytes.
std::string cutToBytes (const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;

    auto end = maxBytes;

    // Back to the start of the character the cut would split.
    while (end > 0 && (((unsigned char) text[end]) & 0xc0) == 0x80)
        --end;

    return text.substr (0, end);
}

std::string withoutUnsafeCharacters (const std::string& text)
{
    std::string out;

    for (size_t i = 0; i < text.size();)
    {
        const auto c = (unsigned char) text[i];
        size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4
                                   : c >= 0xe0   ? 3
                                   : c >= 0xc0   ? 2
                                                 : 1;

        if (i + length > text.size() || ! Utf8::isWellFormedCharacter (reinterpret_cast<const std::uint8_t*> (text.data() + i), (int) length))
        {
            out += '_';
            i += 1;
            continue;
        }

        if (length == 1 && (c < 0x20 || c == 0x7f || c == '/' || c == '\\'))
            out += '_';
        else
            out.append (text, i, length);

        i += length;
    }

    return out;
}

std::string trimmed (const std::string& text, const char* characters)
{
    const auto first = text.find_first_not_of (characters);

    if (first == std::string::npos)
        return {};

    return text.substr (first, text.find_last_not_of (characters) - first + 1);
}
} // namespace

namespace DownloadName
{
std::string safeName (const std::string& suggested)
{
    // Only the last part of a path: a name never names a folder.
    const auto slash = suggested.find_last_of ("/\\");
    auto name = trimmed (withoutUnsafeCharacters (slash == std::string::npos ? suggested : suggested.substr (slash + 1)), ". ");

    if (name.empty())
        return "download";

    if (name.size() <= maxNameBytes)
        return name;

    // The extension stays where it is short, so the file still opens with the right program.
    const auto dot = name.rfind ('.');
    const auto extension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr (dot) : std::string();
    return trimmed (cutToBytes (name.substr (0, name.size() - extension.size()), maxNameBytes - extension.size()), " ") + extension;
}

std::string freeName (const std::string& suggested, const std::function<bool (const std::string&)>& isTaken)
{
    const auto name = safeName (suggested);
    const auto dot = name.rfind ('.');
    const auto stem = dot != std::string::npos && dot > 0 ? name.substr (0, dot) : name;
    const auto extension = dot != std::string::npos && dot > 0 ? name.substr (dot) : std::string();

    if (! isTaken (name))
        return name;

    for (int i = 1; i <= maxCounter; ++i)
    {
        const auto counter = " (" + std::to_string (i) + ")";
        const auto candidate = cutToBytes (stem, maxNameBytes - counter.size() - extension.size()) + counter + extension;

        if (! isTaken (candidate))
            return candidate;
    }

    return {};
}
} // namespace DownloadName
