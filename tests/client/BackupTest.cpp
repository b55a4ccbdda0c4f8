#include "ClientTest.h"

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

// A main and a backup server, each announcing its session from an address of its own, as shows
// run them: Main Stage at 127.0.0.2 (first in the list, with the rich test page), Stage B at
// 127.0.0.3; and Other, a second session announced from the main's address, which cannot be its
// backup.
class Backups : public ClientTest
{
protected:
    static std::vector<std::string> serving (const char* address, const char* session)
    {
        return { "--quiet", "--from", address, "--http-address", address, "--session", session };
    }

    void startAll (RunningClient::Start start = withLog())
    {
        auto mainOptions = serving ("127.0.0.2", "name=Main Stage,id=main");
        mainOptions.insert (mainOptions.end(), { "--site", QUOREL_TEST_PAGES "/web-application" });
        main = std::make_unique<DirectorSimulator> (mainOptions);
        startClient (start);
        ASSERT_TRUE (logged ("session heard: \"Main Stage\""));

        auto other = serving ("127.0.0.2", "name=Other,id=other");
        other.push_back ("--refuse");
        this->other = std::make_unique<DirectorSimulator> (other);
        backup = std::make_unique<DirectorSimulator> (serving ("127.0.0.3", "name=Stage B,id=stage-b"));
        ASSERT_TRUE (logged ("session heard: \"Other\""));
        ASSERT_TRUE (logged ("session heard: \"Stage B\""));
    }

    // The backup menu, over the list's empty part below the rows.
    bool menuOpens()
    {
        return MessageThread::waitUntil ([&] { return client->pixel (belowTheRows) != listFill; }, 5s);
    }
    bool menuCloses() { return client->shows (belowTheRows, listFill, 5s); }

    juce::var pair (int index) const
    {
        return juce::JSON::parse (home.folder().getChildFile (".config/quorel-client/backup-pairs.json").loadFileAsString())["pairs"][index];
    }

    bool titled (const juce::String& title) { return client->screen.waitForWindow (title, client->process.pid(), 10000).has_value(); }

    // The leftmost button on the strip: the offer to switch, or to return.
    std::optional<juce::Point<int>> firstStripButton()
    {
        const auto window = client->capture();

        for (auto x = 300; x < 880; ++x)
            if (window.getPixelAt (x, stripSpot.y) == sessionRow)
                return juce::Point<int> (x + 20, stripSpot.y);

        return std::nullopt;
    }

    const juce::Point<int> belowTheRows { 360, 330 };
    const juce::Point<int> stripText { 250, 3 }; // the strip's fill, left of its buttons
    const juce::String dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");
    std::unique_ptr<DirectorSimulator> main, other, backup;
};

// The operator names the backup in the list's menu (a session of the main's own server cannot be
// chosen); while the main's server is lost the strip offers it, Alt+B switches, and the backup
// stands in (the title and the strip say so) until the operator returns, whatever the main does;
// the main page's own windows close with it. The pair is kept over a restart.
TEST_F (Backups, AreNamedOfferedAndStandInUntilTheOperatorReturns)
{
    startAll();

    ASSERT_TRUE (client->rightClick (firstRow));
    ASSERT_TRUE (menuOpens());
    ASSERT_TRUE (client->pressKeys ({ "Down", "Down", "Return" })); // "No backup", past "Other", to "Stage B"
    ASSERT_TRUE (menuCloses());
    EXPECT_EQ (pair (0)["main"].toString(), "main");
    EXPECT_EQ (pair (0)["backup"].toString(), "stage-b");
    EXPECT_FALSE ((bool) pair (0)["switchByItself"]);

    ASSERT_TRUE (client->pressKeys ({ "Return" })); // Main Stage, selected
    ASSERT_TRUE (main->pageReported ("loaded"));
    EXPECT_TRUE (titled ("Quorel Client" + dash + "Main Stage"));
    ASSERT_TRUE (client->pressKeys ({ "o" }));
    ASSERT_TRUE (main->pageReported ("popup loaded"));
    ASSERT_TRUE (client->screen.waitForWindow ("Cue list (popup)", *client->webChild(), 10000).has_value());

    // (The popup may lie over the strip: the log tells what it offers.)
    main->command ("http off");
    ASSERT_TRUE (logged ("stopped answering"));
    EXPECT_TRUE (logged ("its backup Stage B at 127.0.0.3 is offered"));
    EXPECT_FALSE (backup->waitForEvent ("page-requested", 1s).isObject()) << "offered, not taken";

    ASSERT_TRUE (client->pressKeys ({ "alt+b" }));
    ASSERT_TRUE (backup->pageReported ("loaded"));
    EXPECT_TRUE (titled ("Quorel Client" + dash + "Stage B (backup)"));
    EXPECT_TRUE (client->shows (stripSpot, standInStrip, 5s));
    EXPECT_FALSE (firstStripButton().has_value()) << "nothing to return to yet";
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->screen.findWindows ("Cue list (popup)").empty(); }, 5s));

    // The main answers again: the strip offers to return, and nothing returns by itself.
    main->command ("http on");
    ASSERT_TRUE (logged ("Main Stage is heard and answers again at 127.0.0.2"));
    EXPECT_FALSE (main->waitForEvent ("page-requested", 5s).isObject());
    EXPECT_TRUE (titled ("Quorel Client" + dash + "Stage B (backup)"));

    const auto returnButton = firstStripButton();
    ASSERT_TRUE (returnButton.has_value());
    ASSERT_TRUE (client->click (*returnButton));
    ASSERT_TRUE (main->pageReported ("loaded"));
    EXPECT_TRUE (titled ("Quorel Client" + dash + "Main Stage"));
    EXPECT_TRUE (client->shows (stripText, pageBackground, 5s)) << "the strip gone";
    quitClient();

    // The next start knows the pair.
    RunningClient::Start connecting;
    connecting.arguments = { "--connect", "127.0.0.2" };
    startClient (withLog (connecting));
    ASSERT_TRUE (main->pageReported ("loaded"));
    ASSERT_TRUE (logged ("session heard: \"Main Stage\""));
    ASSERT_TRUE (logged ("session heard: \"Stage B\""));
    main->command ("http off");
    EXPECT_TRUE (logged ("its backup Stage B at 127.0.0.3 is offered"));
    EXPECT_TRUE (client->shows (stripText, lostStrip, 5s));
    EXPECT_TRUE (firstStripButton().has_value()) << "the offer";
}

// With "switch by itself" (chosen in the menu, by keyboard: B on the selected session, and 0 s),
// the backup's page is shown as soon as the main's server is lost, without a key; the client
// never goes back by itself.
TEST_F (Backups, SwitchByThemselvesAndNeverBack)
{
    startAll();

    ASSERT_TRUE (client->click (firstRow));
    ASSERT_TRUE (client->pressKeys ({ "b" }));
    ASSERT_TRUE (menuOpens());
    ASSERT_TRUE (client->pressKeys ({ "Down", "Down", "Return" }));
    ASSERT_TRUE (menuCloses());
    ASSERT_TRUE (client->pressKeys ({ "b" }));
    ASSERT_TRUE (menuOpens());
    ASSERT_TRUE (client->pressKeys ({ "Down", "Down", "Down", "Down", "Right", "Return" })); // "Switch after", "0 s of loss"
    ASSERT_TRUE (menuCloses());
    EXPECT_TRUE ((bool) pair (0)["switchByItself"]);
    EXPECT_EQ ((int) pair (0)["delayMs"], 0);

    ASSERT_TRUE (client->pressKeys ({ "Return" }));
    ASSERT_TRUE (main->pageReported ("loaded"));

    main->command ("http off");
    ASSERT_TRUE (backup->pageReported ("loaded"));
    EXPECT_TRUE (logged ("by itself"));
    EXPECT_TRUE (titled ("Quorel Client" + dash + "Stage B (backup)"));
    EXPECT_TRUE (client->shows (stripSpot, standInStrip, 5s));

    main->command ("http on");
    ASSERT_TRUE (logged ("Main Stage is heard and answers again at 127.0.0.2"));
    EXPECT_FALSE (main->waitForEvent ("page-requested", 5s).isObject());
}
} // namespace
