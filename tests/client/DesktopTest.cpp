#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "PrivateDisplay.h"
#include "Rendering.h"
#include "RunningClient.h"
#include "SessionBus.h"
#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// A session's name is the sender's to choose: one with a line break and a terminal's escape
// codes is logged on one line, escaped, and forges nothing.
TEST (Desktop, NamesFromTheNetworkCannotForgeLogLines)
{
    TemporaryHome home;
    DirectorSimulator director ({ "--quiet", "--refuse", "--session", "name=Evil\nerror: forged\x1b[31m,id=evil" });
    RunningClient client (home, { QUOREL_CLIENT_PATH, {}, {}, {}, true });
    ASSERT_TRUE (client.waitForWindow().has_value());

    EXPECT_TRUE (anyLine (client, "info: session heard: \"Evil\\nerror: forged\\x1b[31m\" (id \"evil\""));
    EXPECT_EQ (client.quit(), std::optional<int> (0));

    for (const auto& line : client.process.outputLines())
    {
        EXPECT_EQ (line.rfind ("error: forged", 0), std::string::npos) << line;
        EXPECT_EQ (line.find ('\x1b'), std::string::npos) << line;
    }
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

// The client holds the X server's screen saver off where the display has the extension for that;
// a display without it (XWayland has none) is not asked for it, which made Xlib print that it
// was missing at every start and quit.
TEST (Desktop, TheScreenSaverExtensionIsAskedForOnlyWhereTheDisplayHasIt)
{
    for (const auto hasExtension : { true, false })
    {
        SCOPED_TRACE (hasExtension ? "with the extension" : "without it");
        PrivateDisplay display ("1280x800x24", hasExtension ? std::vector<std::string> {} : std::vector<std::string> { "-extension", "MIT-SCREEN-SAVER" });
        ASSERT_FALSE (display.name().empty());

        TemporaryHome home;
        RunningClient client (home, { QUOREL_CLIENT_PATH, {}, {}, {}, true }, display.name());
        ASSERT_TRUE (client.waitForWindow().has_value());
        ASSERT_EQ (client.screen.screenSaverIsOn().has_value(), hasExtension);

        if (hasExtension)
        {
            // Past the time-out, the screen saver would be on by now.
            client.screen.setScreenSaverTimeout (1);
            MessageThread::idle (2500ms);
            EXPECT_EQ (client.screen.screenSaverIsOn(), std::optional<bool> (false));
        }

        EXPECT_EQ (client.quit(), std::optional<int> (0));
        client.process.waitForEndOfOutput (2s);
        EXPECT_EQ (countLines (client, "MIT-SCREEN-SAVER"), 0u);
    }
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
        ASSERT_TRUE (director.pageReported ("loaded"));
        EXPECT_TRUE (client.shows (juce::Point<int> (200, 75) * scale, selectedRow));
        EXPECT_TRUE (client.shows (juce::Point<int> (300, 75) * scale, pageBackground, 0ms));

        EXPECT_EQ (client.quit(), std::optional<int> (0));
        EXPECT_TRUE (home.storedState().isEquivalentTo (sized (600, 500)));
    }
}
// At 150 % (Xft/DPI 147456) on a screen 1000 pixels high, a window of the default size, or of a
// stored size larger than the screen, is fitted into the work area with its window manager's
// frame. The size stored stays the one asked for, in logical pixels, unless the user resized the
// window.
TEST (Desktop, AtOneAndAHalfTimesTheWindowFitsTheScreen)
{
    PrivateDisplay display ("1500x1000x24");
    ASSERT_FALSE (display.name().empty());
    ASSERT_TRUE (display.startWindowManager());

    TemporaryHome settingsHome;
    const auto settings = settingsHome.folder().getChildFile ("xsettingsd.conf");
    settings.replaceWithText ("Xft/DPI 147456\n");
    ChildProcess xsettings ({ { "/usr/bin/xsettingsd", "-c", settings.getFullPathName().toStdString() }, { { "DISPLAY", display.name() } } });
    X11Screen screen (display.name());
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return screen.selectionHasOwner ("_XSETTINGS_S0"); }, 5s));

    const struct
    {
        const char* what;
        std::optional<juce::Point<int>> stored, resizedTo; // resizedTo: in screen pixels
        bool resizedByThatMuch; // resizedTo is added to the fitted size
        juce::Point<int> storedAtQuit;
    } cases[] = {
        { "the default size", std::nullopt, std::nullopt, false, { 1000, 700 } },
        { "a stored size", juce::Point<int> (1200, 800), std::nullopt, false, { 1200, 800 } },
        { "resized by the user", juce::Point<int> (1200, 800), juce::Point<int> (1050, 780), false, { 700, 520 } },
        // A window manager that fits the window by its own rounding is not the user.
        { "fitted a pixel smaller by the window manager", juce::Point<int> (1200, 800), juce::Point<int> (-1, -1), true, { 1200, 800 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;

        if (c.stored.has_value())
            home.storeState (sized (c.stored->x, c.stored->y));

        RunningClient client (home, {}, display.name());
        ASSERT_TRUE (client.waitForWindow().has_value());

        // The window with its frame (left, right, top, bottom) inside the screen.
        juce::Rectangle<int> framed;
        const auto fits = [&] {
            const auto window = client.waitForWindow();
            const auto frame = client.screen.property (window->id, "_NET_FRAME_EXTENTS").numbers;

            if (frame.size() != 4)
                return false;

            framed = window->bounds.withTrimmedLeft ((int) -frame[0]).withTrimmedRight ((int) -frame[1]).withTrimmedTop ((int) -frame[2]).withTrimmedBottom ((int) -frame[3]);
            return juce::Rectangle<int> (1500, 1000).contains (framed);
        };
        EXPECT_TRUE (MessageThread::waitUntil (fits, 5s)) << framed.toString();
        EXPECT_GT (framed.getHeight(), 980) << "as large as the screen allows";

        if (c.resizedTo.has_value())
        {
            const auto resizedTo = c.resizedByThatMuch ? client.window.bounds.getBottomRight() - client.window.bounds.getPosition() + *c.resizedTo : *c.resizedTo;
            const auto size = std::to_string (resizedTo.x) + "," + std::to_string (resizedTo.y);
            ASSERT_EQ (display.run ({ "/usr/bin/wmctrl", "-r", "Quorel Client", "-e", "0,-1,-1," + size }).status, std::optional<int> (0));
            EXPECT_TRUE (MessageThread::waitUntil ([&] { return client.waitForWindow()->bounds.getBottomRight() - client.window.bounds.getPosition() == resizedTo; }, 5s));
        }

        EXPECT_EQ (client.quit(), std::optional<int> (0));
        EXPECT_TRUE (home.storedState().isEquivalentTo (sized (c.storedAtQuit.x, c.storedAtQuit.y))) << home.storedState().toXmlString();
    }
}

// Under a window manager (openbox, on a display of the test's own), the window is a desktop
// window like any other: the frame resizes it down to its limits, it can be maximised, task
// switchers and wmctrl show its title, and it carries the client's icon.
TEST (Desktop, TheWindowManagerCanResizeAndMaximiseTheWindow)
{
    PrivateDisplay display;
    ASSERT_FALSE (display.name().empty());
    ASSERT_TRUE (display.startWindowManager());

    TemporaryHome home;
    RunningClient client (home, {}, display.name());
    const auto window = client.waitForWindow();
    ASSERT_TRUE (window.has_value());

    const auto has = [] (const std::vector<std::string>& list, const std::string& item) { return std::find (list.begin(), list.end(), item) != list.end(); };
    const auto actions = client.screen.property (window->id, "_NET_WM_ALLOWED_ACTIONS").atoms;
    EXPECT_TRUE (has (actions, "_NET_WM_ACTION_RESIZE"));
    EXPECT_TRUE (has (actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_TRUE (has (actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));

    // The limits count the window manager's frame in, as the framework's limits do: 500 x 500
    // with it, once the client has learnt how large the frame is.
    std::vector<long> frame; // left, right, top, bottom
    std::optional<juce::Point<int>> minimum;
    EXPECT_TRUE (MessageThread::waitUntil (
        [&] {
            frame = client.screen.property (window->id, "_NET_FRAME_EXTENTS").numbers;
            minimum = client.screen.minimumSize (window->id);
            return frame.size() == 4 && minimum.has_value() && minimum->x + frame[0] + frame[1] == 500 && minimum->y + frame[2] + frame[3] == 500;
        },
        5s));
    ASSERT_EQ (frame.size(), 4u);
    ASSERT_TRUE (minimum.has_value());

    const auto title = client.screen.property (window->id, "_NET_WM_NAME");
    EXPECT_EQ (title.type, "UTF8_STRING");
    EXPECT_EQ (title.text, "Quorel Client");
    EXPECT_EQ (client.screen.property (window->id, "WM_NAME").type, "STRING");
    const auto listed = display.run ({ "/usr/bin/wmctrl", "-l" });
    EXPECT_TRUE (std::any_of (listed.lines.begin(), listed.lines.end(), [] (const std::string& l) { return l.find ("Quorel Client") != std::string::npos; }));

    // The icon: 64 x 64, the selected row's blue at (48, 30).
    const auto icon = client.screen.property (window->id, "_NET_WM_ICON").numbers;
    ASSERT_GE (icon.size(), 2u + 64 * 64);
    EXPECT_EQ (icon[0], 64);
    EXPECT_EQ (icon[1], 64);
    EXPECT_TRUE (Rendering::near (juce::Colour ((juce::uint32) icon[2 + 30 * 64 + 48]), selectedRow, 8));

    // Dragging the frame's bottom-right corner a long way in stops at the limits.
    const auto bottomRight = window->bounds.getBottomRight() + juce::Point<int> ((int) frame[1], (int) frame[3]) - juce::Point<int> (1, 1);
    const auto to = [] (juce::Point<int> p) { return std::vector<std::string> { "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y), "sleep", "0.2" }; };
    std::vector<std::string> drag { "/usr/bin/xdotool" };

    for (const auto& step : { to (bottomRight), { "mousedown", "1", "sleep", "0.2" }, to (bottomRight - juce::Point<int> (100, 100)), to (bottomRight - juce::Point<int> (900, 900)), { "mouseup", "1" } })
        drag.insert (drag.end(), step.begin(), step.end());

    ASSERT_EQ (display.run (drag).status, std::optional<int> (0));
    const auto size = [&] { return client.waitForWindow()->bounds.getBottomRight() - client.waitForWindow()->bounds.getPosition(); };
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return size() == *minimum; }, 5s)) << size().toString();

    // Maximised, it takes the screen.
    ASSERT_EQ (display.run ({ "/usr/bin/wmctrl", "-r", "Quorel Client", "-b", "add,maximized_vert,maximized_horz" }).status, std::optional<int> (0));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return size().x == 1280 && size().y > 750; }, 5s)) << size().toString();

    EXPECT_EQ (client.quit(), std::optional<int> (0));
}

// An operator with the keyboard alone, under a window manager: Tab and Space select the session,
// turn "Auto" on and connect; back at the list, Shift+Tab and Return open "Manual IP", whose
// field takes what is typed even where the desktop left its keyboard with the main window (as
// openbox did once after a page had been shown).
TEST (Desktop, ThePanelAndTheAddressDialogByKeyboardAlone)
{
    PrivateDisplay display;
    ASSERT_FALSE (display.name().empty());
    ASSERT_TRUE (display.startWindowManager());

    DirectorSimulator director ({ "--quiet", "--session", "name=Main Stage,id=main-stage" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    TemporaryHome home;
    RunningClient client (home, { QUOREL_CLIENT_PATH, {}, {}, {}, true }, display.name());
    const auto window = client.waitForWindow();
    ASSERT_TRUE (window.has_value());
    ASSERT_TRUE (client.shows (firstRow, sessionRow)) << "the session is listed";

    // Keys as the operator types them, into whatever window has the desktop's keyboard.
    const auto type = [&] (std::vector<std::string> keys) {
        keys.insert (keys.begin(), { "/usr/bin/xdotool", "key", "--delay", "150" });
        return display.run (keys).status == std::optional<int> (0);
    };

    // The window manager gives the new window the keyboard; the list has it: "Manual IP", then
    // the session, "Auto" and "Connect".
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return display.run ({ "/usr/bin/xdotool", "getwindowfocus" }).lines == std::vector<std::string> { std::to_string (window->id) }; }, 5s));
    ASSERT_TRUE (type ({ "Tab", "space", "Tab", "space", "Tab", "space" }));
    ASSERT_TRUE (director.pageReported ("loaded"));

    ASSERT_TRUE (type ({ "alt+Home" }));
    ASSERT_TRUE (client.shows (firstRow, selectedRow)) << "back at the list, the session selected";
    ASSERT_TRUE (type ({ "shift+Tab", "Return" }));
    const auto dialog = client.screen.waitForWindow ("Enter manual IP", client.process.pid(), 10000);
    ASSERT_TRUE (dialog.has_value());

    // The main window is given the keyboard as a click on it would. Not waited for: the client
    // passes it on to its dialog at once, and a wait for the main window to hold it could miss
    // that moment on a busy machine.
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "windowfocus", std::to_string (window->id) }).status, std::optional<int> (0));
    MessageThread::idle (300ms);
    ASSERT_TRUE (type ({ "1", "2", "7", "period", "0", "period", "0", "period", "1", "Return" }));

    // The typed address is the server of the page kept behind the list: it is shown again as it
    // was, not loaded.
    const auto shownAgain = client.process.waitForLine ([] (const std::string& line) { return line.find ("the page of http://127.0.0.1:51561/ is shown again as it was") != std::string::npos; }, 10s);
    EXPECT_TRUE (shownAgain.has_value()) << "the typed address was opened";
    EXPECT_FALSE (director.pageReported ("loaded", 0ms));
    EXPECT_TRUE (client.screen.findWindows ("IP not valid", client.process.pid()).empty());

    EXPECT_EQ (client.quit(), std::optional<int> (0));
    EXPECT_EQ (home.storedState()[PropertyIDs::autoConnectionUrl].toString(), "http://127.0.0.1:51561/") << "Auto was turned on by Space";
}

// A window manager that starts after the client (an autostart, a restarted window manager) finds
// the window's protocols and hints there: its close button quits the client as the client's own
// quit does.
TEST (Desktop, AWindowManagerStartedLaterClosesTheClientCleanly)
{
    PrivateDisplay display;
    ASSERT_FALSE (display.name().empty());

    TemporaryHome home;
    RunningClient client (home, {}, display.name());
    const auto window = client.waitForWindow();
    ASSERT_TRUE (window.has_value());

    // The window manager takes the window in (it gives it a frame), with the hints it finds on
    // it.
    ASSERT_TRUE (display.startWindowManager());
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return client.screen.property (window->id, "_NET_FRAME_EXTENTS").numbers.size() == 4; }, 5s));
    const auto actions = client.screen.property (window->id, "_NET_WM_ALLOWED_ACTIONS").atoms;
    EXPECT_NE (std::find (actions.begin(), actions.end(), "_NET_WM_ACTION_MAXIMIZE_HORZ"), actions.end());

    // The window manager lists the window among its clients a moment after it framed it; wmctrl
    // finds it there.
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return display.run ({ "/usr/bin/wmctrl", "-c", "Quorel Client" }).status == std::optional<int> (0); }, 5s));
    EXPECT_EQ (client.process.waitForExit (10s), std::optional<int> (0));
    EXPECT_TRUE (home.storedState().isEquivalentTo (sized (1000, 700)));
}
} // namespace
