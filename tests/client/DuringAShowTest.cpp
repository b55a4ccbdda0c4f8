#include "ClientTest.h"
#include "Rendering.h"
#include "shared/PropertyIDs.h"

#include <csignal>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

class DuringAShow : public ClientTest
{
protected:
    // Whether the panel's line under the details says something with "Cancel" beside it (or, with
    // false, that neither is there).
    bool statusLineShows (bool shouldShow, std::chrono::milliseconds timeout = 5s)
    {
        return MessageThread::waitUntil (
            [&] {
                const auto window = client->capture();
                const auto cancel = findStatusLineCancel (window);
                const auto text = statusLine.withRight (cancel.has_value() ? cancel->getX() : statusLine.getRight());
                return (cancel.has_value() && Rendering::count (window, text, isBrightText) > 20) == shouldShow;
            },
            timeout);
    }

    bool clickStatusLineCancel()
    {
        const auto cancel = findStatusLineCancel (client->capture());
        return cancel.has_value() && client->click (cancel->getCentre());
    }

    static bool pageLoaded (DirectorSimulator& director, std::chrono::milliseconds timeout = 15s)
    {
        return director.pageReported ("loaded", timeout);
    }
};

TEST_F (DuringAShow, ALoadSaysWhatItConnectsToAndCanBeStopped)
{
    DirectorSimulator director ({ "--quiet", "--hang" });
    startClient();
    ASSERT_TRUE (statusLineShows (false, 0ms));

    // Escape stops the load; the panel is as it was, and nothing is reported.
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (director.waitForEvent ("http-connection-held", 15s).isObject());
    EXPECT_TRUE (statusLineShows (true));
    ASSERT_TRUE (client->pressKeys ({ "Escape" }));
    EXPECT_TRUE (statusLineShows (false));

    // So does "Cancel" beside the line.
    ASSERT_TRUE (client->click (connectButton));
    EXPECT_TRUE (statusLineShows (true));
    ASSERT_TRUE (clickStatusLineCancel());
    EXPECT_TRUE (statusLineShows (false));
    EXPECT_TRUE (client->screen.findWindows ("Connection failed", client->process.pid()).empty());

    // Left alone, a load that does not finish fails after 10 s.
    ASSERT_TRUE (client->click (connectButton));
    EXPECT_TRUE (statusLineShows (true));
    EXPECT_FALSE (client->dismissMessageBox ("Connection failed", 8000));
    EXPECT_TRUE (client->dismissMessageBox ("Connection failed", 5000));
    EXPECT_TRUE (statusLineShows (false, 0ms));
    EXPECT_TRUE (client->shows (emptyListSpot, listFill, 0ms));
}

TEST_F (DuringAShow, AServerThatStopsIsShownAboveItsPageUntilItComesBack)
{
    auto director = std::make_unique<DirectorSimulator> (std::vector<std::string> { "--quiet" });
    startClient();
    ASSERT_TRUE (client->click (autoButton));
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (pageLoaded (*director));
    ASSERT_TRUE (client->shows (stripSpot, pageBackground));
    const auto stored = [this] { return home.storedState()[PropertyIDs::autoConnectionUrl].toString(); };
    EXPECT_EQ (stored(), "http://127.0.0.1:51561/");

    // The server stops: the strip takes the top of the window and the page moves down.
    director->command ("http off");
    director->command ("announce off");
    ASSERT_TRUE (client->shows (stripSpot, lostStrip, 5s));
    EXPECT_TRUE (client->shows ({ 700, 60 }, pageBackground, 0ms));

    // It answers again: the page is loaded there again, and the strip goes.
    director->command ("http on");
    director->command ("announce on");
    EXPECT_TRUE (pageLoaded (*director));
    EXPECT_TRUE (client->shows (stripSpot, pageBackground, 5s));

    // It restarts at another address, announcing the same session: the strip says so and offers
    // to connect there, but nothing goes there, and nothing is stored, until the operator asks.
    director.reset();
    ASSERT_TRUE (client->shows (stripSpot, lostStrip, 5s));
    director = std::make_unique<DirectorSimulator> (std::vector<std::string> { "--quiet", "--from", "127.0.0.2", "--http-address", "127.0.0.2" });
    EXPECT_TRUE (client->shows (stripConnectThere, sessionRow, 10s));
    EXPECT_FALSE (director->waitForEvent ("page-requested", 0ms).isObject());
    EXPECT_EQ (stored(), "http://127.0.0.1:51561/");

    ASSERT_TRUE (client->click (stripConnectThere));
    const auto request = director->waitForEvent ("page-requested", 15s);
    ASSERT_TRUE (request.isObject());
    EXPECT_EQ (request["local"].toString(), "127.0.0.2");
    EXPECT_TRUE (pageLoaded (*director));
    EXPECT_TRUE (client->shows (stripSpot, pageBackground, 5s));
    EXPECT_EQ (stored(), "http://127.0.0.2:51561/");

    // "Sessions" on the strip goes back to the panel, with the page's session still selected
    // when it is heard again.
    director.reset();
    ASSERT_TRUE (client->shows (stripSpot, lostStrip, 5s));
    ASSERT_TRUE (client->click (stripSessionsButton));
    EXPECT_TRUE (client->shows (emptyListSpot, listFill, 5s));
    director = std::make_unique<DirectorSimulator> (std::vector<std::string> { "--quiet", "--from", "127.0.0.2", "--http-address", "127.0.0.2" });
    EXPECT_TRUE (client->shows (firstRow, selectedRow, 10s));
}

TEST_F (DuringAShow, AServerThatHangsIsLostToo)
{
    DirectorSimulator director ({ "--quiet" });
    startClient();
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (pageLoaded (director));

    // It still takes connections, but answers nothing and announces nothing.
    director.command ("announce off");
    director.command ("http hang");
    EXPECT_TRUE (client->shows (stripSpot, lostStrip, 10s));

    director.command ("http on");
    director.command ("announce on");
    EXPECT_TRUE (pageLoaded (director));
    EXPECT_TRUE (client->shows (stripSpot, pageBackground, 5s));
}

// A page opened by address before its session was heard (at start, with --connect) is watched
// through that session too, once it is heard.
TEST_F (DuringAShow, APageOpenedBeforeItsSessionWasHeardIsLostWhenItsServerHangs)
{
    DirectorSimulator director ({ "--quiet" });
    director.command ("announce off");
    ASSERT_TRUE (director.waitForEvent ("announcing-paused", 5s).isObject());

    startClient ({ QUOREL_CLIENT_PATH, { "--connect", "127.0.0.1" }, {}, {}, true });
    ASSERT_TRUE (logged ("info: page accepted"));

    director.command ("announce on");
    ASSERT_TRUE (logged ("info: session heard"));

    director.command ("announce off");
    director.command ("http hang");
    EXPECT_TRUE (client->shows (stripSpot, lostStrip, 10s));
}

TEST_F (DuringAShow, ThePagesOwnWayBackWorksUnderTheStrip)
{
    DirectorSimulator director ({ "--quiet" });
    startClient();
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (pageLoaded (director));

    director.command ("http off");
    ASSERT_TRUE (client->shows (stripSpot, lostStrip, 5s));

    // The page's back button, 40 pixels further down with the page.
    ASSERT_TRUE (client->click (pageBackButton + juce::Point<int> (0, 40)));
    EXPECT_TRUE (client->shows (emptyListSpot, listFill, 5s));
}

TEST_F (DuringAShow, AStoredPageWaitsForItsServerToComeUp)
{
    home.storePageToReopen ("http://127.0.0.1:51561");
    startClient();
    ASSERT_TRUE (statusLineShows (true)) << "Waiting for 127.0.0.1...";

    DirectorSimulator director ({ "--quiet" });
    EXPECT_TRUE (pageLoaded (director));
    EXPECT_TRUE (client->shows (pageSpot, pageBackground));
}

TEST_F (DuringAShow, WaitingForAStoredPageCanBeStopped)
{
    home.storePageToReopen ("http://127.0.0.1:51561");
    startClient();
    ASSERT_TRUE (statusLineShows (true));
    ASSERT_TRUE (clickStatusLineCancel());
    EXPECT_TRUE (statusLineShows (false));

    DirectorSimulator director ({ "--quiet" });
    EXPECT_FALSE (director.waitForEvent ("page-requested", 4s).isObject());
    EXPECT_TRUE (client->shows (emptyListSpot, listFill, 0ms));
}

TEST_F (DuringAShow, APageWhoseProcessEndsIsLoadedAgainOnce)
{
    DirectorSimulator director ({ "--quiet" });
    startClient (withLog());

    // The process is ended once the client has checked and taken the page, not while it loads
    // (which is a failed connection).
    const auto accepted = [&] (long times) {
        return MessageThread::waitUntil (
            [&] {
                const auto lines = client->process.outputLines();
                return std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("info: page accepted") != std::string::npos; }) == times;
            },
            15s);
    };
    const auto killPageProcess = [&] {
        std::optional<pid_t> process;
        return MessageThread::waitUntil ([&] { return (process = client->webContentProcess()).has_value(); }, 10s) && kill (*process, SIGKILL) == 0;
    };

    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (accepted (1));
    ASSERT_TRUE (killPageProcess());
    EXPECT_TRUE (accepted (2));
    EXPECT_TRUE (client->shows (pageSpot, pageBackground));

    // A second end within ten seconds: back to the panel, and the user is told.
    ASSERT_TRUE (killPageProcess());
    EXPECT_TRUE (client->dismissMessageBox ("Connection failed"));
    EXPECT_TRUE (client->shows (emptyListSpot, listFill));
}
// A second address that announces the same session (a peer on the show network, or a second
// network card of the server) neither moves the list's entry nor where "Connect" goes; it is
// said once in the log, and takes over only when the first address falls silent.
TEST_F (DuringAShow, ASecondAddressNeverTakesAHeardSessionOver)
{
    DirectorSimulator director ({ "--quiet", "--session", "name=Main Stage,id=main-stage,interval=300" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    startClient (withLog());
    ASSERT_TRUE (logged ("info: session heard: \"Main Stage\""));

    DirectorSimulator impostor ({ "--quiet", "--from", "127.0.0.2", "--http-address", "127.0.0.2", "--session", "name=Main Stage,id=main-stage,interval=300" });
    ASSERT_TRUE (logged ("warning: session announced from two addresses"));
    MessageThread::idle (2s);

    ASSERT_TRUE (connectToFirstRow());
    EXPECT_TRUE (pageLoaded (director));
    EXPECT_FALSE (impostor.waitForEvent ("page-requested", 0ms).isObject());

    const auto lines = client->process.outputLines();
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("announced from two addresses") != std::string::npos; }), 1);

    // The first address falls silent: the second one is listed now.
    director.command ("announce off");
    EXPECT_TRUE (logged ("warning: session now announced from another address (its first was not heard for 2.5 s): \"Main Stage\" (id \"main-stage\", "
                         "version 1.4.0) at 127.0.0.2"));
}

// A flood of made-up sessions fills the list; the session of the shown page is still taken in
// when its server comes back, and the page with it.
TEST_F (DuringAShow, UnderAFloodTheShownPagesSessionComesBack)
{
    DirectorSimulator director ({ "--quiet" });
    startClient (withLog());
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (pageLoaded (director));

    DirectorSimulator flood ({ "--quiet", "--refuse", "--flood", "5000", "--session", "name=Flooder,id=flooder" });
    ASSERT_TRUE (logged ("warning: the list holds 2500 sessions"));

    // The server restarts while the list is full.
    director.command ("announce off");
    director.command ("http off");
    ASSERT_TRUE (client->shows (stripSpot, lostStrip, 10s));
    MessageThread::idle (4s);
    director.command ("http on");
    director.command ("announce on");
    EXPECT_TRUE (pageLoaded (director, 20s));
    EXPECT_TRUE (client->shows (stripSpot, pageBackground, 5s));
}
} // namespace
