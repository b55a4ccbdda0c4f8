#include "ClientTest.h"

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

class HostilePage : public ClientTest
{
protected:
    // The simulator's options for a server that serves one of the test pages (tests/pages) in
    // place of its own, from a folder in the temporary home.
    std::vector<std::string> serving (const char* page)
    {
        const auto site = home.folder().getChildFile ("site");
        site.createDirectory();
        juce::File (QUOREL_TEST_PAGES).getChildFile (page).copyFileTo (site.getChildFile ("index.html"));
        return { "--quiet", "--site", site.getFullPathName().toStdString() };
    }
};

// Whatever a page sends through the bridge, and however fast, the client takes it: what is past
// its bounds is dropped and logged once, and the page's own way back still gets through.
TEST_F (HostilePage, NothingItSendsThroughTheBridgeTakesTheClientDown)
{
    DirectorSimulator director (serving ("bridge-abuse.html"));
    startClient (withLog());
    ASSERT_TRUE (connectToFirstRow());
    ASSERT_TRUE (director.pageReported ("loaded"));
    EXPECT_TRUE (client->shows (pageSpot, pageBackground));

    // Two seconds into the flood, the page goes back.
    ASSERT_TRUE (director.pageReported ("back", 10s));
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
} // namespace
