/*
 * Turns a message into its pipe frame and reads its fields back as text or numbers. encode
 * measures the kind and every field before writing anything, and any broken bound or text rejected
 * by isWellFormedText gives no frame at all. sendable makes foreign text pass that check, and
 * field, number and decimal fall back to empty text or nothing where the index or text does not
 * fit.
 */
#include "WebViewMessage.h"

#include "../../../shared/Utf8.h"

#include <cerrno>
#include <cstdlib>

namespace
{
// Writes the least significant byte first: 258 (0x102) gives the bytes 2, 1, 0, 0.
void appendLength (std::string& out, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((char) ((length >> (8 * i)) & 0xff));
}

bool isSendable (const std::string& text)
{
    return Utf8::isWellFormedText (reinterpret_cast<const std::uint8_t*> (text.data()), text.size());
}

const std::string noText;
} // namespace

std::string WebViewMessage::encode() const
{
    // The kind counts as one of the maxFields texts, so at most 63 fields fit.
    if (fields.size() + 1 > maxFields || ! isSendable (kind))
        return {};

    // size counts everything after the frame's own length: kind "load" with fields "1" and "ab"
    // gives 8 + 5 + 6 = 19, and a frame of 23 bytes.
    size_t size = 4 + kind.size();

    for (const auto& f : fields)
    {
        if (! isSendable (f))
            return {};

        size += 4 + f.size();
    }

    if (size > maxFrameBytes)
        return {};

    std::string out;
    out.reserve (4 + size);
    appendLength (out, (std::uint32_t) size);
    appendLength (out, (std::uint32_t) kind.size());
    out += kind;

    for (const auto& f : fields)
    {
        appendLength (out, (std::uint32_t) f.size());
        out += f;
    }

    return out;
}

std::string WebViewMessage::sendable (const std::string& text)
{
    if (isSendable (text))
        return text;

    std::string out;

    for (size_t i = 0; i < text.size();)
    {
        const auto c = (std::uint8_t) text[i];
        const int length = c < 0x80 ? 1 : c >= 0xf0 ? 4
                                      : c >= 0xe0   ? 3
                                      : c >= 0xc0   ? 2
                                                    : 0;

        // A 0 byte, a stray continuation byte (length 0), a sequence cut off by the text's end, or
        // one that isWellFormedCharacter rejects is replaced, and reading resumes at the next
        // byte.
        if (c != 0 && length > 0 && i + (size_t) length <= text.size()
            && Utf8::isWellFormedCharacter (reinterpret_cast<const std::uint8_t*> (text.data() + i), length))
        {
            out.append (text, i, (size_t) length);
            i += (size_t) length;
        }
        else
        {
            out += "\xef\xbf\xbd";
            i += 1;
        }
    }

    return out;
}

const std::string& WebViewMessage::field (size_t index) const
{
    return index < fields.size() ? fields[index] : noText;
}

std::optional<std::int64_t> WebViewMessage::number (size_t index) const
{
    const auto& text = field (index);

    // The first-character test refuses the leading white space and "+" that strtoll would accept;
    // 20 characters hold "-9223372036854775808".
    if (text.empty() || text.size() > 20 || ! (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return std::nullopt;

    char* end = nullptr;
    errno = 0;
    const auto value = std::strtoll (text.c_str(), &end, 10);

    // errno catches a value out of range, and end must reach the text's end, so "12x" or a lone
    // "-" give nothing.
    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;

    return (std::int64_t) value;
}

std::optional<double> WebViewMessage::decimal (size_t index) const
{
    const auto& text = field (index);

    if (text.empty() || text.size() > 40 || ! (text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')))
        return std::nullopt;

    char* end = nullptr;
    errno = 0;
    const auto value = std::strtod (text.c_str(), &end);

    if (errno != 0 || end != text.c_str() + text.size() || value != value)
        return std::nullopt;

    return value;
}
