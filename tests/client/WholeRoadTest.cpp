#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "Rendering.h"
#include "RunningClient.h"
#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace
{
// Colours that tell on a screenshot what the user sees.
const juce::Colour listFill { 0xff282828 }; // the selector panel's list
const juce::Colour sessionRow { 0xff3c3c3c }; // a session's row in it
const juce::Colour selectedRow { 0xff2d5bc1 }; // the selected session's row
const juce::Colour pageBackground { 0xff1b5e20 }; // the simulator's session page

// Positions in a 1000 x 700 window: the list (350, 100, 300, 250), its first session row at
// y 155, "Connect" at (430, 557, 220, 45); the page's back button at (20, 20, 240, 80).
const juce::Point<int> emptyListSpot { 360, 240 };
const juce::Point<int> firstRow { 500, 177 };
const juce::Point<int> connectButton { 540, 579 };
const juce::Point<int> pageBackButton { 140, 60 };
const juce::Point<int> pageSpot { 700, 600 };

class WholeRoad : public ::testing::Test
{
protected:
    void startClient()
    {
        client = std::make_unique<RunningClient> (home);
        const auto shown = client->waitForWindow();
        ASSERT_TRUE (shown.has_value());
        window = shown->bounds;
        ASSERT_EQ (window.getWidth(), 1000);
        ASSERT_EQ (window.getHeight(), 700);
    }

    juce::Colour pixel (juce::Point<int> inWindow)
    {
        const auto at = window.getPosition() + inWindow;
        return client->screen.capture ({ at.x, at.y, 1, 1 }).getPixelAt (0, 0);
    }

    // Waits until the screen shows this colour at the spot of the window.
    bool shows (juce::Point<int> inWindow, juce::Colour expected, std::chrono::milliseconds timeout = 15s)
    {
        return MessageThread::waitUntil ([&] { return Rendering::near (pixel (inWindow), expected, 8); }, timeout);
    }

    void click (juce::Point<int> inWindow)
    {
        const auto at = window.getPosition() + inWindow;
        ChildProcess xdotool ({ { "/usr/bin/xdotool", "mousemove", std::to_string (at.x), std::to_string (at.y), "click", "1" }, {}, false });
        ASSERT_EQ (xdotool.waitForExit (10s), std::optional<int> (0));
    }

    void storeUrl (const juce::String& url)
    {
        storeState (home, juce::ValueTree ("masterNode", { { PropertyIDs::autoConnectionUrl, url } }));
    }

    void TearDown() override
    {
        if (client != nullptr)
        {
            client->process.signal (SIGTERM);
            EXPECT_EQ (client->process.waitForExit (10s), std::optional<int> (0));
        }
    }

    TemporaryHome home;
    std::unique_ptr<RunningClient> client;
    juce::Rectangle<int> window;
};

TEST_F (WholeRoad, FromAnAnnouncementToThePageAndBack)
{
    DirectorSimulator director;
    startClient();

    // The session's row appears in the panel; nothing of the (hidden) web view shows.
    ASSERT_TRUE (shows (firstRow, sessionRow));
    EXPECT_TRUE (shows (emptyListSpot, listFill, 0ms));

    click (firstRow);
    click (connectButton);

    const auto request = director.waitForEvent ("page-requested", 15s);
    ASSERT_TRUE (request.isObject());
    EXPECT_TRUE (request["userAgent"].toString().contains ("WebKit"));

    const auto loaded = director.waitForEvent ("page-report", 15s, [] (const juce::var& e) { return e["report"]["what"] == "loaded"; });
    ASSERT_TRUE (loaded.isObject());
    EXPECT_EQ (juce::JSON::toString (loaded["report"]["app"], true), "[\"true\"]");

    ASSERT_TRUE (shows (pageSpot, pageBackground));
    click (pageBackButton);

    EXPECT_TRUE (director.waitForEvent ("page-report", 15s, [] (const juce::var& e) { return e["report"]["what"] == "back"; }).isObject());
    EXPECT_TRUE (shows (emptyListSpot, listFill));
    EXPECT_TRUE (shows (firstRow, selectedRow, 0ms));
}

TEST_F (WholeRoad, TheKeyboardAloneConnects)
{
    DirectorSimulator director;
    startClient();
    ASSERT_TRUE (shows (firstRow, sessionRow));

    // "Manual IP" is highlighted; Down moves to the session, Return connects.
    const auto window = client->waitForWindow();
    ASSERT_TRUE (window.has_value());
    ChildProcess keys ({ { "/usr/bin/xdotool", "windowfocus", "--sync", std::to_string (window->id), "key", "--delay", "100", "Down", "Return" }, {}, false });
    ASSERT_EQ (keys.waitForExit (10s), std::optional<int> (0));

    EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
    EXPECT_TRUE (shows (pageSpot, pageBackground));
}

TEST_F (WholeRoad, AHiddenViewWithARejectedPageStaysHidden)
{
    // The stored page holds the error marker: it loads into the hidden view at start-up and is
    // rejected there.
    storeUrl ("http://127.0.0.1:51561");
    DirectorSimulator director ({ "--error-page" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    startClient();

    ASSERT_TRUE (director.waitForEvent ("page-report", 15s, [] (const juce::var& e) { return e["report"]["what"] == "loaded"; }).isObject());
    MessageThread::idle (1s);

    for (const auto spot : { emptyListSpot, pageSpot, juce::Point<int> { 20, 20 } })
        EXPECT_FALSE (Rendering::near (pixel (spot), pageBackground, 40)) << "the page shows at " << spot.toString();

    EXPECT_TRUE (shows (emptyListSpot, listFill, 0ms));
}
} // namespace
