#include "web/PageZoom.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace
{
class PageZoomTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    juce::File file = folder.getChildFile ("quorel-client/page-zoom.json");
    juce::File formerFile = folder.getChildFile ("Quorel Client/page-zoom.json");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

// Each server's zoom is kept in the file and read back at the next start; the steps go through
// the browsers' levels and stop at their ends.
TEST_F (PageZoomTest, EachServersZoomIsKeptAcrossRuns)
{
    {
        PageZoom zoom (file, formerFile);
        EXPECT_DOUBLE_EQ (zoom.step ("10.0.0.5:51561", 1), 1.1);
        EXPECT_DOUBLE_EQ (zoom.step ("10.0.0.5:51561", 1), 1.25);
        EXPECT_DOUBLE_EQ (zoom.step ("10.0.0.6:51561", -1), 0.9);

        for (int i = 0; i < 20; ++i)
            zoom.step ("10.0.0.7:51561", -1);

        EXPECT_DOUBLE_EQ (zoom.levelFor ("10.0.0.7:51561"), 0.3);
    }

    PageZoom again (file, formerFile);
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
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_DOUBLE_EQ (PageZoom (file, formerFile).levelFor ("10.0.0.5:51561"), c.level);
    }
}

// Where an earlier version kept the file, it is read from once: the levels are written to the
// new place at once and read from there afterwards.
TEST_F (PageZoomTest, AFileFoundOnlyAtTheFormerPlaceIsTakenOver)
{
    ASSERT_TRUE (formerFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (formerFile.replaceWithText ("{\"10.0.0.5:51561\": 1.5, \"10.0.0.6:51561\": 40}"));

    EXPECT_DOUBLE_EQ (PageZoom (file, formerFile).levelFor ("10.0.0.5:51561"), 1.5);
    EXPECT_TRUE (file.existsAsFile()) << "written to the new place at once";

    ASSERT_TRUE (formerFile.replaceWithText ("{\"10.0.0.5:51561\": 0.5}"));
    PageZoom again (file, formerFile);
    EXPECT_DOUBLE_EQ (again.levelFor ("10.0.0.5:51561"), 1.5) << "the new place is read from now on";
    EXPECT_DOUBLE_EQ (again.levelFor ("10.0.0.6:51561"), 3.0);
}

// What stands at either place and is no file (a named pipe without a writer, a folder) is
// neither waited for nor read.
TEST_F (PageZoomTest, WhatIsNoFileIsNeitherWaitedForNorRead)
{
    for (const auto atFormerPlace : { false, true })
    {
        SCOPED_TRACE (atFormerPlace ? "at the former place" : "at the new place");
        const auto& pipe = atFormerPlace ? formerFile : file;
        folder.deleteRecursively();
        ASSERT_TRUE (pipe.getParentDirectory().createDirectory());
        ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

        auto reading = std::async (std::launch::async, [&] { return PageZoom (file, formerFile).levelFor ("10.0.0.5:51561"); });

        if (reading.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
        {
            // A writer lets the waiting reader go, so that the test ends.
            ADD_FAILURE() << "waited for the named pipe";
            juce::FileOutputStream (pipe).writeText ("{}", false, false, nullptr);
        }

        EXPECT_DOUBLE_EQ (reading.get(), 1.0);
    }
}

TEST (PageZoom, TheServerIsTheURLsHostAndPort)
{
    EXPECT_EQ (PageZoom::serverOf ("http://127.0.0.1:51561"), "127.0.0.1:51561");
    EXPECT_EQ (PageZoom::serverOf ("http://Stage-1.local/cues?x=1"), "stage-1.local:80");
}
} // namespace
