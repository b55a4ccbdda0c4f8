/*
 * Checks decodeAnnouncement on blocks laid out by hand. The cases cover the header match, fixed
 * field offsets, trailing "_" padding, a 0 byte ending a field, and UTF-8 input, where fields
 * follow character positions rather than byte positions. Block builds the bytes, and DecodeCase
 * pairs a block with the fields it must give. One parameterized suite runs the cases, while two
 * limit tests cover a high counter value and random junk that must decode to valid text without
 * reading past the block.
 */
#include "session/QuorelSession.h"

#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

namespace
{
// A block as a server lays it out: the header, every other byte "-" so that a field read from
// the wrong place shows, and the given texts written at byte offsets.
struct Block
{
    Block()
    {
        // Every byte outside the header and the fields stays "-", so a field read from the wrong
        // offset takes up dashes and fails the comparison.
        bytes.fill ('-');
        put (0, "QuorelDirectorSession_________");
    }

    Block& put (size_t offset, const std::string& text)
    {
        // Nothing bounds the copy; callers keep the offset plus the text's length within the
        // block.
        std::copy (text.begin(), text.end(), bytes.begin() + (long) offset);
        return *this;
    }

    // A field made up to its width with "_".
    Block& field (size_t offset, size_t width, const std::string& text)
    {
        // For example, "1.4.0" in a width of 11 becomes "1.4.0______".
        return put (offset, text + std::string (width - text.size(), '_'));
    }

    Block& session (const std::string& version, const std::string& name, const std::string& id, const std::string& extra)
    {
        // Version at offset 38 (11 bytes), name at 55, id at 95 and extra at 135 (34 bytes each).
        // The dashes between fields are left, and extra ends at byte 168, one before the block's
        // last byte.
        return field (38, 11, version).field (55, 34, name).field (95, 34, id).field (135, 34, extra);
    }

    std::array<juce::uint8, announcementSize> bytes;
};

struct DecodeCase
{
    const char* what;
    Block block;
    bool accepted;
    std::string version = "";
    std::string name = "";
    std::string id = "";
    std::string extra = "";
};

std::vector<DecodeCase> decodeCases()
{
    std::vector<DecodeCase> cases;
    cases.push_back ({ "plain announcement", Block().session ("1.4.0", "Main Stage", "main-stage", "north"), true, "1.4.0", "Main Stage", "main-stage", "north" });
    // The header is matched with case, so a lowercase start is refused.
    cases.push_back ({ "header differs in case", Block().session ("1.4.0", "A", "a", "").put (0, "quorel"), false });
    cases.push_back ({ "leading 0 byte", Block().session ("1.4.0", "A", "a", "").put (0, std::string (1, '\0')), false });
    // A 0 byte at offset 20 falls inside the header, which then no longer matches.
    cases.push_back ({ "header cut short by a 0 byte", Block().put (20, std::string (1, '\0')), false });
    // Only trailing "_" are padding; leading ones belong to the value.
    cases.push_back ({ "\"_\" before the value stays", Block().session ("__1.4.0", "A", "a", ""), true, "__1.4.0", "A", "a", "" });
    cases.push_back ({ "version of \"_\" only", Block().session ("", "A", "a", ""), true, "", "A", "a", "" });
    cases.push_back ({ "\"_\" inside a value stays", Block().session ("1.4.0", "Main_Stage", "a", ""), true, "1.4.0", "Main_Stage", "a", "" });
    cases.push_back ({ "empty id", Block().session ("1.4.0", "A", "", ""), true, "1.4.0", "A", "", "" });
    // The id starts at 95, so a 0 byte at 100 leaves "abcde". The extra, written after it, then
    // reads empty.
    cases.push_back ({ "0 byte inside the id", Block().session ("1.4.0", "A", "abcdefgh", "x").put (100, std::string (1, '\0')), true, "1.4.0", "A", "abcde", "" });
    // One two-byte character makes the text a character shorter: every later field is read one
    // byte further on, and extra ends with the block's last byte.
    cases.push_back ({ "two-byte character in the name", Block().session ("1.4.0", "B\xc3\xbchne", "main", "x").put (169, "Z"), true,
                       "1.4.0", "B\xc3\xbchne" + std::string (28, '_') + "-", "ain" + std::string (30, '_') + "-", std::string (33, '_') + "Z" });
    // Bytes that are not UTF-8 cannot make an invalid text: each bad character becomes U+FFFD.
    cases.push_back ({ "stray continuation byte", Block().session ("1.4.0", "A\x80", "a", ""), true, "1.4.0", "A\xef\xbf\xbd", "a", "" });
    // The two bytes start a four-byte character that the end of the extra field cuts short; they
    // decode to one replacement character after 32 "_".
    cases.push_back ({ "four-byte lead cut by the block's end", Block().session ("1.4.0", "A", "a", "").put (167, "\xf0\x9f"), true,
                       "1.4.0", "A", "a", std::string (32, '_') + "\xef\xbf\xbd" });
    return cases;
}

void PrintTo (const DecodeCase& c, std::ostream* os)
{
    *os << c.what;
}

class DecodeAnnouncement : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P (DecodeAnnouncement, FieldsFollowTheCharacterPositions)
{
    const auto& c = GetParam();
    // The address and counter are only passed through, into ipAddress and lastSeen.
    const auto session = decodeAnnouncement (c.block.bytes.data(), "192.168.1.20", 123456u);

    ASSERT_EQ (session.has_value(), c.accepted);

    if (! c.accepted)
        return;

    EXPECT_EQ (session->version.toStdString(), c.version);
    EXPECT_EQ (session->name.toStdString(), c.name);
    EXPECT_EQ (session->id.toStdString(), c.id);
    EXPECT_EQ (session->extra.toStdString(), c.extra);
    EXPECT_EQ (session->ipAddress, "192.168.1.20");
    EXPECT_EQ (session->lastSeen, 123456);
    EXPECT_EQ (session->button, nullptr);

    // Whatever the bytes were, every decoded field must be valid UTF-8.
    for (const auto& text : { session->version, session->name, session->id, session->extra })
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), std::numeric_limits<int>::max()));
}

INSTANTIATE_TEST_SUITE_P (Cases, DecodeAnnouncement, ::testing::ValuesIn (decodeCases()),
                          [] (const auto& info) {
                              // gtest names allow only letters, digits and "_", so each case's
                              // description keeps those characters and has its spaces turned into
                              // "_".
                              return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ").replaceCharacter (' ', '_').toStdString();
                          });

TEST (DecodeAnnouncementLimits, HighCounterValuesWidenWithoutSign)
{
    // A counter above the int32 range must widen as unsigned, giving a positive lastSeen rather
    // than a negative one.
    const auto session = decodeAnnouncement (Block().session ("1.4.0", "A", "a", "").bytes.data(), "10.0.0.1", 0xfffffff0u);
    ASSERT_TRUE (session.has_value());
    EXPECT_EQ (session->lastSeen, (juce::int64) 0xfffffff0u);
}

TEST (DecodeAnnouncementLimits, JunkNeverReadsPastTheBlock)
{
    // Lead bytes of long characters at the very end of the block, and everywhere else.
    juce::Random random (42);

    // A fixed seed makes the 2000 blocks the same on every run.
    for (int i = 0; i < 2000; ++i)
    {
        auto block = Block();

        // The 30 header bytes are kept, so every block passes the header check and is decoded.
        for (size_t b = 30; b < announcementSize; ++b)
            block.bytes[b] = (juce::uint8) random.nextInt (256);

        // A lead byte of a four-byte character as the last byte makes the decoder meet a character
        // that runs past the block.
        block.bytes[announcementSize - 1] = 0xf4;

        if (const auto session = decodeAnnouncement (block.bytes.data(), "127.0.0.1", 0))
        {
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (session->extra.toRawUTF8(), std::numeric_limits<int>::max()));
        }
    }
}
} // namespace
