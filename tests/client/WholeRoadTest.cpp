/*
 * Drives the client through whole user journeys against a director simulator, checking pixels at
 * the fixed spots of ClientPicture and the events the simulator reports. The WholeRoad fixture
 * adds two steps to its base: startAtDefaultSize starts the fixture's client and stops the test
 * unless the window is 1000 x 700, and shows checks one pixel's colour with a 15-second default.
 * Each test first starts its simulator, then the client, then waits for the session's row or a
 * page report before clicking, pressing keys or looking.
 */
#include "ClientTest.h"
#include "Rendering.h"

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

class WholeRoad : public ClientTest
{
protected:
    // Every spot in ClientPicture holds only for a 1000 x 700 window, so a test stops here if the
    // client opened at any other size.
    void startAtDefaultSize()
    {
        startClient();
        ASSERT_EQ (client->window.bounds.getWidth(), 1000);
        ASSERT_EQ (client->window.bounds.getHeight(), 700);
    }

    // Puts a 15-second default on the client's own pixel check; tests pass 0ms where the colour
    // must already be there at that moment.
    bool shows (juce::Point<int> inWindow, juce::Colour expected, std::chrono::milliseconds timeout = 15s)
    {
        return client->shows (inWindow, expected, timeout);
    }
};

TEST_F (WholeRoad, FromAnAnnouncementToThePageAndBack)
{
    DirectorSimulator director;
    startAtDefaultSize();

    // The session's row appears in the panel; nothing of the (hidden) web view shows.
    ASSERT_TRUE (shows (firstRow, sessionRow));
    EXPECT_TRUE (shows (emptyListSpot, listFill, 0ms));

    ASSERT_TRUE (client->click (firstRow));
    ASSERT_TRUE (client->click (connectButton));

    const auto request = director.waitForEvent ("page-requested", 15s);
    ASSERT_TRUE (request.isObject());
    EXPECT_TRUE (request["userAgent"].toString().contains ("WebKit"));

    const auto loaded = director.waitForEvent ("page-report", 15s, [] (const juce::var& e) { return e["report"]["what"] == "loaded"; });
    ASSERT_TRUE (loaded.isObject());
    // Written on one line, the report's app field must be exactly a one-element array holding the
    // string "true".
    EXPECT_EQ (juce::JSON::toString (loaded["report"]["app"], true), "[\"true\"]");

    ASSERT_TRUE (shows (pageSpot, pageBackground));
    ASSERT_TRUE (client->click (pageBackButton));

    EXPECT_TRUE (director.pageReported ("back"));
    EXPECT_TRUE (shows (emptyListSpot, listFill));
    // After Back the list shows again, with the session's row still selected.
    EXPECT_TRUE (shows (firstRow, selectedRow, 0ms));
}

TEST_F (WholeRoad, TheKeyboardAloneConnects)
{
    DirectorSimulator director;
    startAtDefaultSize();
    ASSERT_TRUE (shows (firstRow, sessionRow));

    // "Manual IP" is highlighted; Down moves to the session, Return connects.
    ASSERT_TRUE (client->pressKeys ({ "Down", "Return" }));

    EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
    EXPECT_TRUE (shows (pageSpot, pageBackground));
}

TEST_F (WholeRoad, AHiddenViewWithARejectedPageStaysHidden)
{
    // The stored page holds the error marker: it loads into the hidden view at start-up and is
    // rejected there.
    home.storePageToReopen ("http://127.0.0.1:51561");
    DirectorSimulator director ({ "--error-page" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    startAtDefaultSize();

    // The page must have loaded before the look, and a second of idle time gives any wrong showing
    // of the view time to reach the screen.
    ASSERT_TRUE (director.pageReported ("loaded"));
    MessageThread::idle (1s);

    // The list's empty area, a spot where the page would cover the panel, and the page's back
    // button: none may be within 40 of the page's green.
    for (const auto spot : { emptyListSpot, pageSpot, juce::Point<int> { 20, 20 } })
        EXPECT_FALSE (Rendering::near (client->pixel (spot), pageBackground, 40)) << "the page shows at " << spot.toString();

    EXPECT_TRUE (shows (emptyListSpot, listFill, 0ms));
}
} // namespace
