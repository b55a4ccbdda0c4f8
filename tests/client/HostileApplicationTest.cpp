#include "PageOnADesktop.h"

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

// A page that abuses what a browser gives a page (tests/pages/hostile-application): whatever it
// asks for, the client gives only what a browser would, within bounds, and stays the operator's.
class HostileApplication : public PageOnADesktop
{
protected:
    HostileApplication()
        : PageOnADesktop ("hostile-application")
    {
    }

    // The lines of what the desktop was asked to open that hold this.
    int timesOpened (const juce::String& part) const
    {
        int count = 0;

        for (const auto& line : juce::StringArray::fromLines (opened().loadFileAsString()))
            count += line.contains (part) ? 1 : 0;

        return count;
    }

    int linesLogged (const std::string& part)
    {
        const auto lines = client->process.outputLines();
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (part) != std::string::npos; });
    }

    bool isFullScreen()
    {
        const auto window = client->screen.findWindows ("Quorel Client", client->process.pid());
        return ! window.empty() && window.front().bounds == client->screen.screenBounds();
    }
};

// Another server's pages and windows go to the desktop's browser only for the user's click or key,
// one for each: a page's timer opens nothing, a thousand window.open from one key open one, and
// the client's own work goes on meanwhile (its server is never taken for lost).
TEST_F (HostileApplication, OtherServersOpenOnlyForTheUsersClickOneForEachClick)
{
    startOnThePage();

    ASSERT_TRUE (press ({ "t" }));
    ASSERT_TRUE (reported ("timer started").isObject());
    MessageThread::idle (3s);
    EXPECT_EQ (timesOpened ("timer"), 0);
    EXPECT_TRUE (logged ("not handed to the desktop's browser (not asked for by a click or a key"));
    EXPECT_LE (linesLogged ("not handed to the desktop's browser"), 1) << "refusals are told once in a while, however many";

    ASSERT_TRUE (press ({ "g" }));
    ASSERT_TRUE (reported ("opened elsewhere", 30s).isObject());
    EXPECT_TRUE (desktopOpened ("http://127.0.0.3:51561/flood-0"));
    MessageThread::idle (2s);
    EXPECT_EQ (timesOpened ("flood-"), 1);

    // The page still takes keys, and its server was never taken for lost.
    EXPECT_TRUE (pageHasTheKeyboard());
    EXPECT_EQ (linesLogged ("stopped answering"), 0);
    EXPECT_TRUE (client->shows (pageSpot, pageBackground, 0ms));
}

// The page's own windows: however many it asks for and however large, a few open, each within the
// screen, and none has the page's way to the client (none sends it back to the list).
TEST_F (HostileApplication, ThePagesWindowsAreFewAndFitTheScreen)
{
    startOnThePage();
    const auto webChild = client->webChild();
    ASSERT_TRUE (webChild.has_value());

    ASSERT_TRUE (press ({ "w" }));
    const auto asked = reported ("windows", 30s);
    ASSERT_TRUE (asked.isObject());
    EXPECT_EQ ((int) asked["got"], 8);

    // Each window tries every way it might have to send the client back to the list.
    const auto popup = reported ("popup", 15s);
    ASSERT_TRUE (popup.isObject());
    EXPECT_FALSE ((bool) popup["handler"]);

    ASSERT_TRUE (client->screen.waitForWindow ("Hostile popup", *webChild, 10000).has_value());
    MessageThread::idle (1s);
    const auto windows = client->screen.findWindows ("Hostile popup", *webChild);
    EXPECT_EQ (windows.size(), 8u);

    for (const auto& window : windows)
        EXPECT_TRUE (client->screen.screenBounds().contains (window.bounds)) << window.bounds.toString().toStdString();

    EXPECT_EQ (linesLogged ("back to the list"), 0);
    EXPECT_TRUE (client->shows (pageSpot, pageBackground, 0ms));
}

// The client's keys work whichever of the page's windows has the keyboard: F11 fills the screen
// with the client's window, and the way back goes back to the list.
TEST_F (HostileApplication, TheClientsKeysWorkFromThePagesWindows)
{
    startOnThePage();
    const auto webChild = client->webChild();
    ASSERT_TRUE (webChild.has_value());

    ASSERT_TRUE (press ({ "o" }));
    const auto popup = client->screen.waitForWindow ("Hostile popup", *webChild, 10000);
    ASSERT_TRUE (popup.has_value());

    const auto pressInThePopup = [&] (const char* key) {
        return display.run ({ "/usr/bin/xdotool", "windowactivate", "--sync", std::to_string (popup->id), "key", key }).status == std::optional<int> (0);
    };

    ASSERT_TRUE (pressInThePopup ("F11"));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return isFullScreen(); }, 10s));
    ASSERT_TRUE (pressInThePopup ("F11"));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return ! isFullScreen(); }, 10s));

    ASSERT_TRUE (pressInThePopup ("alt+Home"));
    EXPECT_TRUE (client->shows (firstRow, selectedRow, 10s));
    EXPECT_TRUE (logged ("back to the list, as the user asked"));
}

// A page that asks for full screen on every key and every second gets it while it is shown, and
// never once it has been sent behind the list.
TEST_F (HostileApplication, AHiddenPageGetsNoFullScreen)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "s" }));
    ASSERT_TRUE (reported ("wants full screen").isObject());
    ASSERT_TRUE (press ({ "a" }));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return isFullScreen(); }, 10s));

    ASSERT_TRUE (press ({ "alt+Home" }));
    ASSERT_TRUE (client->shows (firstRow, selectedRow, 10s));

    for (int second = 0; second < 4; ++second)
    {
        MessageThread::idle (1s);
        EXPECT_FALSE (isFullScreen()) << second;
    }

    EXPECT_TRUE (client->shows (firstRow, selectedRow, 0ms));
}

// A download whose name is longer than a file name may be (150 letters of two bytes each) is saved
// under a name cut by bytes, whole letters and its extension kept.
TEST_F (HostileApplication, ADownloadWithALongNameIsSaved)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "l" }));
    EXPECT_TRUE (logged ("download saved: "));

    const auto saved = home.folder().getChildFile ("Downloads").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (saved.size(), 1);
    const auto name = saved[0].getFileName();
    EXPECT_TRUE (name.endsWith (".json")) << name;
    EXPECT_TRUE (name.startsWith (juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9"))) << name;
    EXPECT_LE (name.getNumBytesAsUTF8(), (size_t) 200);
    EXPECT_EQ (saved[0].loadFileAsString(), juce::File (QUOREL_TEST_PAGES "/hostile-application/popup.html").loadFileAsString());
}

// A page that starts downloads in a loop saves ten a minute, says so once, and stays.
TEST_F (HostileApplication, DownloadsInALoopAreFew)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "f" }));
    ASSERT_TRUE (reported ("downloads started").isObject());
    EXPECT_TRUE (logged ("more than 10 downloads within a minute"));
    MessageThread::idle (2s);

    const auto folder = home.folder().getChildFile ("Downloads");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 10);
    EXPECT_EQ (linesLogged ("more than 10 downloads within a minute"), 1);
    EXPECT_TRUE (client->shows (pageSpot, pageBackground, 0ms));
}
} // namespace
