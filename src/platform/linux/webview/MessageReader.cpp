/*
 * Splits a byte stream into frames, each a four-byte little-endian length followed by that many
 * bytes, holding length-prefixed UTF-8 fields whose first is the message kind. add appends bytes,
 * decodes each whole frame into the ready queue, and leaves a partial frame buffered for the next
 * call. next hands messages out in arrival order. Any bad frame sets broken and clears the buffer
 * for good.
 */
#include "MessageReader.h"

#include "../../../shared/Utf8.h"

namespace
{
// Little-endian: bytes 01 00 00 00 read as 1. The caller makes sure four bytes are there.
std::uint32_t readLength (const std::string& bytes, size_t at)
{
    std::uint32_t length = 0;

    for (int i = 3; i >= 0; --i)
        length = (length << 8) | (std::uint8_t) bytes[at + (size_t) i];

    return length;
}
} // namespace

bool MessageReader::add (const char* bytes, size_t size)
{
    if (broken)
        return false;

    buffer.append (bytes, size);

    while (buffer.size() - consumed >= 4)
    {
        const auto length = readLength (buffer, consumed);

        // A length under 4 cannot hold even one field's prefix.
        if (length > WebViewMessage::maxFrameBytes || length < 4)
        {
            broken = true;
            buffer.clear();
            return false;
        }

        // A partial frame stays buffered, and its length is read again once more bytes arrive.
        if (buffer.size() - consumed - 4 < length)
            break;

        if (! takeFrame (buffer.substr (consumed + 4, length)))
        {
            broken = true;
            buffer.clear();
            return false;
        }

        consumed += 4 + length;
    }

    // What was read is dropped once it is a good part of the buffer, not at every frame.
    if (consumed > 0 && consumed * 2 >= buffer.size())
    {
        buffer.erase (0, consumed);
        consumed = 0;
    }

    return true;
}

bool MessageReader::takeFrame (const std::string& frame)
{
    std::vector<std::string> texts;

    for (size_t at = 0; at < frame.size();)
    {
        if (frame.size() - at < 4 || texts.size() >= WebViewMessage::maxFields)
            return false;

        const auto length = readLength (frame, at);
        at += 4;

        if (length > frame.size() - at)
            return false;

        auto text = frame.substr (at, length);

        if (! Utf8::isWellFormedText (reinterpret_cast<const std::uint8_t*> (text.data()), text.size()))
            return false;

        texts.push_back (std::move (text));
        at += length;
    }

    // A frame with no fields, or with an empty kind, is refused.
    if (texts.empty() || texts.front().empty())
        return false;

    WebViewMessage message;
    message.kind = std::move (texts.front());
    message.fields.assign (std::make_move_iterator (texts.begin() + 1), std::make_move_iterator (texts.end()));
    ready.push_back (std::move (message));
    return true;
}

std::optional<WebViewMessage> MessageReader::next()
{
    if (ready.empty())
        return std::nullopt;

    auto message = std::move (ready.front());
    ready.pop_front();
    return message;
}
