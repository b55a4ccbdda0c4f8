#include "app/ShowModeSetting.h"

#include <gtest/gtest.h>

namespace
{
class ShowModeSettingTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    juce::File file = folder.getChildFile ("quorel-client/show-mode.json");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

// What the operator turned on or off is what the next start finds, in the file's own folder.
TEST_F (ShowModeSettingTest, IsKeptAcrossRuns)
{
    EXPECT_FALSE (ShowModeSetting (file).isOn());

    for (const auto on : { true, false, true })
    {
        SCOPED_TRACE (on);
        ShowModeSetting setting (file);
        EXPECT_TRUE (setting.store (on));
        EXPECT_EQ (ShowModeSetting (file).isOn(), on);
    }

    EXPECT_EQ (folder.getChildFile ("quorel-client").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// Only a stored true turns it on: whatever else the file holds (or whatever stands there) starts
// the client as it always started.
TEST_F (ShowModeSettingTest, AnythingButOnIsOff)
{
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "damaged", "{\"showMode\": tr" },
        { "text for true", "{\"showMode\": \"true\"}" },
        { "a number", "{\"showMode\": 1}" },
        { "a list", "[true]" },
        { "too large", "{\"showMode\": true, \"padding\": \"" + juce::String::repeatedString ("x", 5000) + "\"}" },
    };

    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_FALSE (ShowModeSetting (file).isOn());
    }

    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    EXPECT_FALSE (ShowModeSetting (file).isOn());
}
} // namespace
