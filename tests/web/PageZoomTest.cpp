#include "web/PageZoom.h"

#include <gtest/gtest.h>

namespace
{
class PageZoomTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    juce::File file = folder.getChildFile ("page-zoom.json");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

// Each server's zoom is kept in the file and read back at the next start; the steps go through
// the browsers' levels and stop at their ends.
TEST_F (PageZoomTest, EachServersZoomIsKeptAcrossRuns)
{
    {
        PageZoom zoom (file);
        EXPECT_DOUBLE_EQ (zoom.step ("10.0.0.5:51561", 1), 1.1);
        EXPECT_DOUBLE_EQ (zoom.step ("10.0.0.5:51561", 1), 1.25);
        EXPECT_DOUBLE_EQ (zoom.step ("10.0.0.6:51561", -1), 0.9);

        for (int i = 0; i < 20; ++i)
            zoom.step ("10.0.0.7:51561", -1);

        EXPECT_DOUBLE_EQ (zoom.levelFor ("10.0.0.7:51561"), 0.3);
    }

    PageZoom again (file);
    EXPECT_DOUBLE_EQ (again.levelFor ("10.0.0.5:51561"), 1.25);
    EXPECT_DOUBLE_EQ (again.levelFor ("10.0.0.6:51561"), 0.9);
    EXPECT_DOUBLE_EQ (again.levelFor ("10.0.0.8:51561"), 1.0);

    // Back to 100 %, a server is no longer in the file.
    EXPECT_DOUBLE_EQ (again.step ("10.0.0.6:51561", 0), 1.0);
    EXPECT_FALSE (file.loadFileAsString().contains ("10.0.0.6"));
}

// A file that is damaged, holds what is no zoom or is far too large is ignored; zoom out of range
// is brought into it.
TEST_F (PageZoomTest, AFileThatIsNoZoomFileIsIgnored)
{
    const struct
    {
        const char* name;
        juce::String text;
        double level;
    } cases[] = {
        { "damaged", "{\"10.0.0.5:51561\": 1.", 1.0 },
        { "a list", "[1.5]", 1.0 },
        { "text for a level", "{\"10.0.0.5:51561\": \"1.5\"}", 1.0 },
        { "out of range", "{\"10.0.0.5:51561\": 40}", 3.0 },
        { "too large", "{\"10.0.0.5:51561\": 1.5, \"x\": \"" + juce::String::repeatedString ("x", 70000) + "\"}", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_DOUBLE_EQ (PageZoom (file).levelFor ("10.0.0.5:51561"), c.level);
    }
}

TEST (PageZoom, TheServerIsTheURLsHostAndPort)
{
    EXPECT_EQ (PageZoom::serverOf ("http://127.0.0.1:51561"), "127.0.0.1:51561");
    EXPECT_EQ (PageZoom::serverOf ("http://Stage-1.local/cues?x=1"), "stage-1.local:80");
}
} // namespace
