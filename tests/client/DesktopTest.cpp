#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "Rendering.h"
#include "RunningClient.h"
#include "SessionBus.h"
#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

juce::ValueTree sized (int width, int height)
{
    return juce::ValueTree ("masterNode", { { PropertyIDs::windowWidth, width }, { PropertyIDs::windowHeight, height } });
}

size_t countLines (RunningClient& client, const std::string& part)
{
    const auto lines = client.process.outputLines();
    return (size_t) std::count_if (lines.begin(), lines.end(), [&] (const std::string& line) { return line.find (part) != std::string::npos; });
}

// Whether a line holding this has been logged by now or comes within the time, whatever the
// order of the events.
bool anyLine (RunningClient& client, const std::string& part, std::chrono::milliseconds timeout = 10s)
{
    return MessageThread::waitUntil ([&] { return countLines (client, part) > 0; }, timeout);
}

TEST (Desktop, HelpAndVersionNeedNoDisplayAndOtherOptionsAreRefused)
{
    const struct
    {
        std::vector<std::string> arguments;
        int status;
        std::string shows;
    } cases[] = {
        { { "--help" }, 0, "--connect ADDRESS" },
        { { "--version" }, 0, std::string ("quorel-client ") + QUOREL_VERSION },
        { { "--fullscreen" }, 2, "unknown option \"--fullscreen\"" },
        { { "--connect" }, 2, "--connect needs the server's IPv4 address" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.front());
        TemporaryHome home;
        ChildProcess::Options options ({ QUOREL_CLIENT_PATH }, { { "DISPLAY", "" }, { "HOME", home.folder().getFullPathName().toStdString() } });
        options.arguments.insert (options.arguments.end(), c.arguments.begin(), c.arguments.end());
        options.readErrors = true;
        ChildProcess client (options);

        EXPECT_EQ (client.waitForExit (10s), std::optional<int> (c.status));
        const auto lines = client.outputLines();
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (c.shows) != std::string::npos; }));
    }
}

TEST (Desktop, WithoutADisplayItSaysSoAndTouchesNothing)
{
    TemporaryHome home;
    ChildProcess client ({ { QUOREL_CLIENT_PATH }, { { "DISPLAY", ":97" }, { "HOME", home.folder().getFullPathName().toStdString() } }, false, {}, true });

    EXPECT_EQ (client.waitForExit (10s), std::optional<int> (1));
    const auto lines = client.outputLines();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_NE (lines[0].find ("cannot open the display \":97\""), std::string::npos) << lines[0];
    EXPECT_FALSE (home.folder().getChildFile ("Documents").exists());
}

TEST (Desktop, ConnectOnTheCommandLineGoesThroughTheChecksOfManualIp)
{
    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    {
        SCOPED_TRACE ("a valid address");
        TemporaryHome home;
        RunningClient client (home, { QUOREL_CLIENT_PATH, { "--connect", "127.0.0.1" }, {}, {} });
        ASSERT_TRUE (client.waitForWindow().has_value());
        EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
        EXPECT_TRUE (client.shows (pageSpot, pageBackground));
        EXPECT_EQ (client.quit(), std::optional<int> (0));
        EXPECT_FALSE (home.storedState().hasProperty (PropertyIDs::autoConnectionUrl)) << "Auto is off: nothing stored";
    }

    {
        SCOPED_TRACE ("an address that is not one; the stored session is not opened either");
        TemporaryHome home;
        home.storePageToReopen ("http://127.0.0.1:51561");
        RunningClient client (home, { QUOREL_CLIENT_PATH, { "--connect", "127.0.0.300" }, {}, {} });
        ASSERT_TRUE (client.waitForWindow().has_value());
        EXPECT_TRUE (client.dismissMessageBox ("IP not valid"));
        EXPECT_FALSE (director.waitForEvent ("page-requested", 2s).isObject());
        EXPECT_EQ (client.quit(), std::optional<int> (0));
    }
}

TEST (Desktop, LogsWhatAnOperatorNeedsAndSummarisesJunk)
{
    TemporaryHome home;
    home.storePageToReopen ("http://127.0.0.1:51561");
    DirectorSimulator director ({ "--quiet", "--junk", "2000", "--session", "name=Main Stage,id=main-stage" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    RunningClient client (home, { QUOREL_CLIENT_PATH, {}, {}, {}, true });
    ASSERT_TRUE (client.waitForWindow().has_value());

    EXPECT_TRUE (anyLine (client, "info: listening for Quorel Director sessions on UDP port 51560"));
    EXPECT_TRUE (anyLine (client, "info: loading http://127.0.0.1:51561"));
    EXPECT_TRUE (anyLine (client, "info: page accepted: http://127.0.0.1:51561/"));
    EXPECT_TRUE (anyLine (client, "info: session heard: \"Main Stage\" (id \"main-stage\", version 1.4.0) at 127.0.0.1"));
    EXPECT_TRUE (anyLine (client, "info: dropped ", 8s));

    // Seconds of junk at 2000 datagrams a second: a summary every few seconds, no line per datagram,
    // and no announcement without --verbose.
    MessageThread::idle (6s);
    EXPECT_LE (countLines (client, "dropped "), 3u);
    EXPECT_EQ (countLines (client, "announcement from"), 0u);

    EXPECT_EQ (client.quit(), std::optional<int> (0));
    EXPECT_TRUE (anyLine (client, "info: state file written: " + home.stateFile().getFullPathName().toStdString()));
}

TEST (Desktop, VerboseLogsEveryAnnouncement)
{
    TemporaryHome home;
    DirectorSimulator director ({ "--quiet", "--refuse", "--session", "name=Main Stage,id=main-stage,interval=300" });
    RunningClient client (home, { QUOREL_CLIENT_PATH, { "--verbose" }, {}, {}, true });
    ASSERT_TRUE (client.waitForWindow().has_value());

    EXPECT_TRUE (anyLine (client, "debug: announcement from 127.0.0.1: Main Stage (id main-stage, version 1.4.0)"));
    MessageThread::idle (1500ms);
    EXPECT_GE (countLines (client, "announcement from"), 4u);
    EXPECT_EQ (client.quit(), std::optional<int> (0));
}

TEST (Desktop, HoldsOffTheDesktopsScreenSaverWhileItRuns)
{
    SessionBus bus;
    ASSERT_TRUE (bus.isServing());

    TemporaryHome home;
    RunningClient client (home, { QUOREL_CLIENT_PATH, {}, { { "DBUS_SESSION_BUS_ADDRESS", bus.address() } }, {} });
    ASSERT_TRUE (client.waitForWindow().has_value());

    const auto inhibit = std::vector<std::string> { "Inhibit Quorel Client | Showing Quorel Director sessions" };
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return bus.calls() == inhibit; }, 5s));

    EXPECT_EQ (client.quit(), std::optional<int> (0));
    auto released = inhibit;
    released.push_back ("UnInhibit " + std::to_string (SessionBus::cookie));
    EXPECT_EQ (bus.calls(), released);
}

// The desktop asks for 100 % and for 200 % through XSETTINGS, as GNOME publishes it on X11: the
// panel and the page are drawn at that scale together, and the stored size stays in logical
// pixels.
TEST (Desktop, ThePanelAndThePageFollowTheDesktopsScale)
{
    DirectorSimulator director ({ "--quiet" });

    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        TemporaryHome home;
        const auto settings = home.folder().getChildFile ("xsettingsd.conf");
        settings.replaceWithText ("Xft/DPI " + juce::String (96 * 1024 * scale) + "\nGdk/WindowScalingFactor " + juce::String (scale) + "\n");

        X11Screen screen;
        ChildProcess xsettings ({ { "/usr/bin/xsettingsd", "-c", settings.getFullPathName().toStdString() } });
        ASSERT_TRUE (MessageThread::waitUntil ([&] { return screen.selectionHasOwner ("_XSETTINGS_S0"); }, 5s));

        home.storeState (sized (600, 500));
        RunningClient client (home);
        const auto window = client.waitForWindow();
        ASSERT_TRUE (window.has_value());
        EXPECT_EQ (window->bounds.getWidth(), 600 * scale);
        EXPECT_EQ (window->bounds.getHeight(), 500 * scale);

        // The list's empty lower part, logical (170, 225) of a 600 x 500 panel.
        EXPECT_TRUE (client.shows (juce::Point<int> (170, 225) * scale, listFill, 5s));

        // The page's back button (20, 20, 240 x 80 in the page) at logical (200, 75), and the page
        // right of it at (300, 75).
        ASSERT_TRUE (client.shows (juce::Point<int> (200, 177) * scale, sessionRow)) << "the session is listed";
        ASSERT_TRUE (client.pressKeys ({ "Down", "Return" }));
        ASSERT_TRUE (director.waitForEvent ("page-report", 15s).isObject());
        EXPECT_TRUE (client.shows (juce::Point<int> (200, 75) * scale, selectedRow));
        EXPECT_TRUE (client.shows (juce::Point<int> (300, 75) * scale, pageBackground, 0ms));

        EXPECT_EQ (client.quit(), std::optional<int> (0));
        EXPECT_TRUE (home.storedState().isEquivalentTo (sized (600, 500)));
    }
}
} // namespace
