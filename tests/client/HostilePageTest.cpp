#include "ClientTest.h"
#include "shared/PropertyIDs.h"

#include <map>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

class HostilePage : public ClientTest
{
protected:
    // The simulator's options for a server that serves one of the test pages (tests/pages) in
    // place of its own, from a folder in the temporary home.
    // Words of the page (such as LEAVE_FOR) are replaced as given.
    std::vector<std::string> serving (const char* page, const std::map<juce::String, juce::String>& replaced = {})
    {
        const auto site = home.folder().getChildFile ("site");
        site.createDirectory();
        auto text = juce::File (QUOREL_TEST_PAGES).getChildFile (page).loadFileAsString();

        for (const auto& [word, with] : replaced)
            text = text.replace (word, with);

        site.getChildFile ("index.html").replaceWithText (text);
        return { "--quiet", "--site", site.getFullPathName().toStdString() };
    }

    juce::String stored() const { return home.storedState()[PropertyIDs::autoConnectionUrl].toString(); }
};

// Whatever a page sends through the bridge, and however fast, the client takes it: what is past
// its bounds is dropped and logged once, and the page's own way back still gets through.
TEST_F (HostilePage, NothingItSendsThroughTheBridgeTakesTheClientDown)
{
    DirectorSimulator director (serving ("bridge-abuse.html"));
    startClient (withLog());
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (director.pageReported ("loaded"));

    // The client takes the page. (Whether the page paints itself while it floods is the page's
    // own affair: on a busy machine its flood can hold its first paint back for seconds.)
    EXPECT_TRUE (logged ("info: page accepted: http://127.0.0.1:51561/"));

    // Five seconds into the flood, the page goes back (its timer may come late on a busy machine).
    ASSERT_TRUE (director.pageReported ("back", 30s));
    EXPECT_TRUE (client->shows (emptyListSpot, listFill, 5s));

    for (const auto* dropped : { "a message nested deeper than 128 levels", "a message larger than 1024 KiB",
                                 "a message that is not one of the native integration", "a call of a native function whose parameters are not a list",
                                 "a call of a native function that does not exist", "a message beyond 1000 a second" })
    {
        SCOPED_TRACE (dropped);
        const auto line = std::string ("warning: dropped ") + dropped + " from the page";
        EXPECT_TRUE (logged (line));
        const auto lines = client->process.outputLines();
        EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (line) != std::string::npos; }), 1);
    }

    // The hidden page floods on; the client still answers.
    EXPECT_TRUE (client->click (firstRow));
    EXPECT_TRUE (client->shows (firstRow, hoveredSelectedRow, 5s));
}
// Only a page of the server the operator connected to is a session page: a page that sends the
// view to another host by itself stays as it was, and nothing opens (a browser opens nothing the
// user did not click); a server that redirects there is refused; neither is ever stored for Auto.
TEST_F (HostilePage, APageOfAnotherServerIsNoSessionPage)
{
    // Another server, which announces nothing.
    DirectorSimulator elsewhere ({ "--quiet", "--http-address", "127.0.0.3" });
    elsewhere.command ("announce off");
    ASSERT_TRUE (elsewhere.waitForEvent ("announcing-paused", 10s).isObject());

    {
        SCOPED_TRACE ("the page sends the view there");
        DirectorSimulator director (serving ("leaves-the-session.html", { { "LEAVE_FOR", "http://127.0.0.3:51561/" } }));
        startClient (withLog());
        ASSERT_TRUE (client->click (autoButton));
        ASSERT_TRUE (connectToFirstRow());
        ASSERT_TRUE (director.pageReported ("loaded"));
        EXPECT_TRUE (logged ("not handed to the desktop's browser (not asked for by a click or a key"));
        EXPECT_FALSE (desktopOpened ("http://127.0.0.3:51561/"));
        EXPECT_TRUE (client->shows (pageSpot, pageBackground));
        EXPECT_TRUE (client->screen.findWindows ("Connection failed", client->process.pid()).empty());
        EXPECT_EQ (stored(), "http://127.0.0.1:51561/");
        quitClient();
    }

    {
        SCOPED_TRACE ("the server redirects there");
        home.stateFile().deleteFile();
        DirectorSimulator director ({ "--quiet", "--redirect", "http://127.0.0.3:51561/" });
        startClient();
        ASSERT_TRUE (client->click (autoButton));
        ASSERT_TRUE (connectToFirstRow());
        EXPECT_TRUE (client->dismissMessageBox ("Connection failed"));
        EXPECT_TRUE (client->shows (emptyListSpot, listFill, 5s));
        EXPECT_FALSE (home.stateFile().exists()) << "nothing stored";
    }
}

// A page that leaves its session for a blank page, or goes back in the view's history to before
// it, gives the operator the list back (it left a white page, or a reload every few seconds).
TEST_F (HostilePage, APageThatLeavesForNothingGivesTheListBack)
{
    for (const auto* leaveFor : { "about:blank", "history.back" })
    {
        SCOPED_TRACE (leaveFor);
        DirectorSimulator director (serving ("leaves-the-session.html", { { "LEAVE_FOR", leaveFor } }));
        startClient();
        ASSERT_TRUE (connectToFirstRow());
        ASSERT_TRUE (director.pageReported ("loaded"));
        EXPECT_TRUE (client->shows (emptyListSpot, listFill, 5s));
        EXPECT_FALSE (director.waitForEvent ("page-requested", 5s).isObject()) << "loaded again";
        EXPECT_TRUE (client->screen.findWindows ("Connection failed", client->process.pid()).empty());
        EXPECT_EQ (client->quit(), std::optional<int> (0));
        client.reset();
    }
}
} // namespace
