#include "platform/linux/webview/MessageReader.h"

#include <gtest/gtest.h>

namespace
{
std::vector<WebViewMessage> readAll (MessageReader& reader)
{
    std::vector<WebViewMessage> messages;

    while (auto message = reader.next())
        messages.push_back (*message);

    return messages;
}

std::string lengthBytes (std::uint32_t length)
{
    return { (char) (length & 0xff), (char) ((length >> 8) & 0xff), (char) ((length >> 16) & 0xff), (char) (length >> 24) };
}
} // namespace

// Messages arrive whole and in order however the pipe cuts them, with letters beyond ASCII intact.
TEST (WebViewMessage, ArrivesWholeInAnyPieces)
{
    const WebViewMessage first { WebViewKind::loadFinished, { "-3", "http://127.0.0.1:51561/Zürich – Bühne", "200" } };
    const WebViewMessage second { WebViewKind::stop, {} };
    const WebViewMessage third { WebViewKind::pageMessage, { std::string (100000, 'x') } };
    const auto stream = first.encode() + second.encode() + third.encode();

    for (const size_t piece : { (size_t) 1, (size_t) 7, stream.size() })
    {
        SCOPED_TRACE (piece);
        MessageReader reader;

        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE (reader.add (stream.data() + at, std::min (piece, stream.size() - at)));

        const auto messages = readAll (reader);
        ASSERT_EQ (messages.size(), 3u);
        EXPECT_EQ (messages[0].kind, first.kind);
        EXPECT_EQ (messages[0].fields, first.fields);
        EXPECT_EQ (messages[0].number (0), std::optional<std::int64_t> (-3));
        EXPECT_EQ (messages[1].kind, WebViewKind::stop);
        EXPECT_TRUE (messages[1].fields.empty());
        EXPECT_EQ (messages[2].field (0).size(), 100000u);
        EXPECT_EQ (messages[2].field (5), "");
    }
}

// A stream that is not the other side's messages breaks the reader for good: nothing after it is
// taken.
TEST (WebViewMessage, AStreamThatBreaksTheBoundsIsBroken)
{
    const auto kind = lengthBytes (4) + "stop";
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "a frame longer than a message may be", lengthBytes (WebViewMessage::maxFrameBytes + 1) },
        { "a frame too short for a kind", lengthBytes (2) + "ab" },
        { "a text that runs past its frame", lengthBytes (8) + lengthBytes (100) + "stop" },
        { "text that is not UTF-8", lengthBytes (8) + lengthBytes (4) + "st\xc3\x28" },
        { "a 0 byte", lengthBytes (8) + lengthBytes (4) + std::string ("st\0p", 4) },
        { "an empty kind", lengthBytes (4) + lengthBytes (0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MessageReader reader;
        const auto bytes = c.bytes + WebViewMessage { WebViewKind::stop, {} }.encode();
        EXPECT_FALSE (reader.add (bytes.data(), bytes.size()));
        EXPECT_TRUE (reader.isBroken());
        EXPECT_TRUE (readAll (reader).empty());
        EXPECT_FALSE (reader.add (kind.data(), kind.size()));
    }

    MessageReader tooMany;
    const auto frame = WebViewMessage { "k", std::vector<std::string> (WebViewMessage::maxFields, "f") }.encode();
    EXPECT_TRUE (frame.empty()) << "more fields than a message may have are never sent";
    std::string manyFields;

    for (std::uint32_t i = 0; i <= WebViewMessage::maxFields; ++i)
        manyFields += lengthBytes (1) + "f";

    const auto sent = lengthBytes ((std::uint32_t) manyFields.size()) + manyFields;
    EXPECT_FALSE (tooMany.add (sent.data(), sent.size()));
}

// What cannot be sent is never half sent: the message is refused whole, and texts of the engine or
// a page are made sendable first.
TEST (WebViewMessage, OnlyWellFormedTextIsSent)
{
    EXPECT_TRUE ((WebViewMessage { WebViewKind::log, { "bad \xff byte" } }.encode().empty()));
    EXPECT_TRUE ((WebViewMessage { WebViewKind::log, { std::string (WebViewMessage::maxFrameBytes, 'x') } }.encode().empty()));

    EXPECT_EQ (WebViewMessage::sendable ("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ (WebViewMessage::sendable ("a\xff"
                                         "b"),
               "a\xef\xbf\xbd"
               "b");
    EXPECT_EQ (WebViewMessage::sendable (std::string ("a\0b", 3)), "a\xef\xbf\xbd"
                                                                   "b");
    EXPECT_EQ (WebViewMessage::sendable ("cut \xe2\x82"), "cut \xef\xbf\xbd\xef\xbf\xbd");

    const struct
    {
        const char* text;
        std::optional<std::int64_t> number;
    } numbers[] = { { "42", 42 }, { "-7", -7 }, { "", std::nullopt }, { "4x", std::nullopt }, { " 4", std::nullopt }, { "99999999999999999999", std::nullopt } };

    for (const auto& n : numbers)
        EXPECT_EQ ((WebViewMessage { "k", { n.text } }.number (0)), n.number) << n.text;
}
