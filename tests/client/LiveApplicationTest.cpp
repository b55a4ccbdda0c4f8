#include "PageOnADesktop.h"
#include "SessionBus.h"

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

const juce::Point<int> stripOverThePage { 250, 3 }, fieldSpot { 100, 432 }, freeSpotOfThePage { 800, 250 };

// The rich test page as a live application: it keeps its own state, and its WebSocket comes back
// by itself when its server does.
class LiveApplication : public PageOnADesktop
{
protected:
    explicit LiveApplication (std::vector<std::string> options = {})
        : PageOnADesktop ("web-application", std::move (options))
    {
    }

    // Types into the page's field, and waits until the page has it.
    bool typeIntoTheField (const std::vector<std::string>& keys, const juce::String& value)
    {
        return client->click (fieldSpot) && press (keys) && reported ("input", 5s, [&] (const juce::var& r) { return r["value"] == value; }).isObject();
    }

    void stopTheServer()
    {
        for (const auto* command : { "http off", "websocket off", "announce off" })
            director.command (command);
    }

    void startTheServer()
    {
        for (const auto* command : { "http on", "websocket on", "announce on" })
            director.command (command);
    }

    int linesLogged (const std::string& part)
    {
        const auto lines = client->process.outputLines();
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (part) != std::string::npos; });
    }
};

// A server that stops for a while and comes back costs the operator nothing: the page, which tries
// to reach its server all along, is never loaded again, keeps what was typed into it, and carries
// on by itself; the strip says what goes on and goes when the page is back.
TEST_F (LiveApplication, AServerRestartNeverCostsThePageItsState)
{
    startOnThePage();
    ASSERT_TRUE (reported ("websocket open").isObject());
    ASSERT_TRUE (typeIntoTheField ({ "c", "u", "e", "space", "1", "2" }, "cue 12"));

    stopTheServer();
    ASSERT_TRUE (client->shows (stripOverThePage, lostStrip, 15s));
    MessageThread::idle (4s);
    startTheServer();

    EXPECT_TRUE (reported ("websocket open", 15s, [] (const juce::var& r) { return r["field"] == "cue 12"; }).isObject());
    EXPECT_TRUE (client->shows (stripOverThePage, pageBackground, 15s));
    EXPECT_TRUE (logged ("reconnected by itself"));
    EXPECT_TRUE (reported ("loaded", 0ms).isVoid()) << "loaded again";
    EXPECT_FALSE (director.waitForEvent ("page-requested", 0ms).isObject()) << "asked for again";
}

// A page often reconnects before the client sees its server again, and then makes no request that
// would tell: its own connection, answered, says it is back, and it is not loaded again.
TEST_F (LiveApplication, APageBackBeforeTheClientSeesItsServerIsNotLoadedAgain)
{
    startOnThePage();
    ASSERT_TRUE (reported ("websocket open").isObject());
    ASSERT_TRUE (typeIntoTheField ({ "c", "u", "e", "space", "7" }, "cue 7"));

    director.command ("http off");
    director.command ("websocket off");
    ASSERT_TRUE (director.waitForEvent ("websocket-stopped", 10s).isObject());
    ASSERT_TRUE (client->shows (stripOverThePage, lostStrip, 15s));

    // The page's WebSocket is answered again while its page server is still down: the server is
    // not back for the client yet.
    director.command ("websocket on");
    ASSERT_TRUE (director.waitForEvent ("websocket-opened", 10s).isObject());
    MessageThread::idle (3s);
    EXPECT_TRUE (client->shows (stripOverThePage, lostStrip, 0ms));

    director.command ("http on");
    EXPECT_TRUE (client->shows (stripOverThePage, pageBackground, 15s));
    EXPECT_TRUE (logged ("reconnected by itself (its server answered it)"));
    MessageThread::idle (8s);
    EXPECT_TRUE (reported ("loaded", 0ms).isVoid()) << "loaded again";
    EXPECT_FALSE (director.waitForEvent ("page-requested", 0ms).isObject()) << "asked for again";
}

// The operator answered a page's question once ("Stay on Page", closing the window); the server
// restarts: the question never comes back, and the page stays as it is.
TEST_F (LiveApplication, AnAnsweredQuestionIsNeverAskedAgain)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "u" }));
    ASSERT_TRUE (reported ("unsaved work").isObject());
    ASSERT_TRUE (display.run ({ "/usr/bin/wmctrl", "-c", "Quorel Client" }).status == std::optional<int> (0));
    ASSERT_TRUE (logged ("the page asks before it is closed"));
    ASSERT_TRUE (press ({ "Escape" }));
    ASSERT_TRUE (client->shows (freeSpotOfThePage, pageBackground, 5s));

    // The page's own WebSocket stays up: the page shows no sign of reconnecting, so it is loaded
    // again, and the load is answered for it.
    director.command ("http off");
    ASSERT_TRUE (client->shows (stripOverThePage, lostStrip, 15s));
    director.command ("http on");
    EXPECT_TRUE (client->shows (stripOverThePage, pageBackground, 20s));

    for (int second = 0; second < 5; ++second)
    {
        MessageThread::idle (1s);
        EXPECT_TRUE (client->shows (freeSpotOfThePage, pageBackground, 0ms)) << "a question over the page";
    }

    EXPECT_EQ (linesLogged ("the page asks before it is closed"), 1);
    EXPECT_TRUE (reported ("loaded", 0ms).isVoid());
}

// The list is a glance: the way back keeps the page alive behind the list, the same key (or
// Escape) brings it back as it was, and so does Connect on its session; nothing is loaded. F5
// still reloads it.
TEST_F (LiveApplication, TheListIsAGlance)
{
    startOnThePage();
    ASSERT_TRUE (typeIntoTheField ({ "c", "u", "e" }, "cue"));

    ASSERT_TRUE (press ({ "alt+Home" }));
    ASSERT_TRUE (client->shows (firstRow, selectedRow, 10s));
    ASSERT_TRUE (press ({ "alt+Home" }));
    EXPECT_TRUE (client->shows (pageSpot, pageBackground, 10s));
    EXPECT_TRUE (typeIntoTheField ({ "End", "s" }, "cues")) << "what was typed is still there";

    ASSERT_TRUE (press ({ "alt+Home" }));
    ASSERT_TRUE (client->shows (firstRow, selectedRow, 10s));
    ASSERT_TRUE (press ({ "Escape" }));
    EXPECT_TRUE (client->shows (pageSpot, pageBackground, 10s));

    ASSERT_TRUE (press ({ "alt+Home" }));
    ASSERT_TRUE (client->shows (firstRow, selectedRow, 10s));
    ASSERT_TRUE (client->click (connectButton));
    EXPECT_TRUE (client->shows (pageSpot, pageBackground, 10s));
    EXPECT_TRUE (typeIntoTheField ({ "End", "exclam" }, "cues!"));
    EXPECT_TRUE (reported ("loaded", 0ms).isVoid()) << "loaded again";
    EXPECT_FALSE (director.waitForEvent ("page-requested", 0ms).isObject()) << "asked for again";

    ASSERT_TRUE (press ({ "F5" }));
    EXPECT_TRUE (reported ("loaded").isObject());
}

// A page behind a login: the engine's question is shown over the panel with the keyboard, and the
// page opens once it is answered; Cancel ends the connection with a word of its own at once.
class LiveApplicationBehindALogin : public LiveApplication
{
protected:
    LiveApplicationBehindALogin()
        : LiveApplication ({ "--login", "operator:cue-light" })
    {
    }
};

TEST_F (LiveApplicationBehindALogin, AskedOverThePanelAndOpened)
{
    start (connecting());
    ASSERT_TRUE (director.waitForEvent ("login-asked", 15s).isObject());
    EXPECT_TRUE (logged ("asks for a user name and password"));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->pixel (emptyListSpot) != listFill; }, 5s)) << "the question is over the panel";

    // The engine's question has the keyboard: the user name, then the password.
    MessageThread::idle (1s);
    ASSERT_TRUE (press ({ "o", "p", "e", "r", "a", "t", "o", "r", "Tab", "c", "u", "e", "minus", "l", "i", "g", "h", "t", "Return" }));
    EXPECT_TRUE (director.waitForEvent ("login-accepted", 15s).isObject());
    EXPECT_TRUE (reported ("loaded").isObject());
    EXPECT_TRUE (logged ("page accepted"));
}

TEST_F (LiveApplicationBehindALogin, CancelledEndsTheConnection)
{
    start (connecting());
    ASSERT_TRUE (director.waitForEvent ("login-asked", 15s).isObject());
    MessageThread::idle (1s);
    ASSERT_TRUE (press ({ "Escape" }));
    EXPECT_TRUE (client->dismissMessageBox ("Login needed", 5000));
    EXPECT_TRUE (client->shows (emptyListSpot, listFill, 5s));
    EXPECT_TRUE (logged ("was cancelled"));
    EXPECT_EQ (linesLogged ("no page after"), 0);
}

// A login the operator chose to remember is kept in the desktop's secret store (GNOME Keyring on a
// session bus of the test's own): the stored page opens at the next start without a question.
TEST_F (LiveApplicationBehindALogin, RememberedItOpensTheStoredPageAtTheNextStartWithoutAQuestion)
{
    SessionBus bus;
    ASSERT_FALSE (bus.address().empty());
    ChildProcess keyring ({ { "/bin/sh", "-c", "printf keyring-password | exec /usr/bin/gnome-keyring-daemon --foreground --unlock --components=secrets" },
                            { { "DBUS_SESSION_BUS_ADDRESS", bus.address() }, { "HOME", home.folder().getFullPathName().toStdString() } },
                            false,
                            {},
                            true });
    ASSERT_TRUE (keyring.waitForLine ([] (const std::string& l) { return l.rfind ("GNOME_KEYRING_CONTROL=", 0) == 0; }, 15s).has_value());

    home.storePageToReopen ("http://127.0.0.1:51561/");
    RunningClient::Start withTheBus;
    withTheBus.environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();

    start (withTheBus);
    ASSERT_TRUE (director.waitForEvent ("login-asked", 15s).isObject());
    MessageThread::idle (1s);

    // The user name, the password, "Remember password" ticked (GTK draws it a moment later), then
    // the answer.
    ASSERT_TRUE (press ({ "o", "p", "e", "r", "a", "t", "o", "r", "Tab", "c", "u", "e", "minus", "l", "i", "g", "h", "t", "Tab", "space" }));
    MessageThread::idle (1500ms);
    ASSERT_TRUE (press ({ "Return" }));
    ASSERT_TRUE (director.waitForEvent ("login-accepted", 15s).isObject());
    ASSERT_TRUE (reported ("loaded").isObject());
    quitClient();

    start (withTheBus);
    EXPECT_TRUE (reported ("loaded").isObject());
    EXPECT_TRUE (logged ("the remembered user name and password for 127.0.0.1:51561 were given"));
    EXPECT_EQ (linesLogged ("asks for a user name and password"), 0) << "no question at the second start";
    quitClient();
}

// A heavy page on a slow server arrives over 15 s: the client waits while it keeps arriving, and
// says so on the connecting line.
class LiveApplicationOnASlowServer : public LiveApplication
{
protected:
    LiveApplicationOnASlowServer()
        : LiveApplication ({ "--slow", "15000" })
    {
    }
};

TEST_F (LiveApplicationOnASlowServer, ArrivesOverFifteenSeconds)
{
    start (connecting());
    EXPECT_TRUE (logged ("page accepted", 40s));
    EXPECT_TRUE (reported ("loaded", 5s).isObject());
    EXPECT_EQ (linesLogged ("load failed"), 0);
}
} // namespace
