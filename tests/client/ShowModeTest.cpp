#include "PageOnADesktop.h"
#include "Rendering.h"

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

// Two monitors side by side on the test's display, as RandR has a second screen.
const juce::Rectangle<int> leftMonitor { 0, 0, 640, 800 }, rightMonitor { 640, 0, 640, 800 };

// Spots of the page in a window that fills a monitor: its background, and its back button.
const juce::Point<int> onThePage { 400, 600 }, thePagesBackButton { 140, 60 };

// The rich test page as the session's page, on a desktop of two monitors whose memory (with the
// pointer drawn in) the test can read.
class ShowMode : public PageOnADesktop
{
protected:
    ShowMode()
        : PageOnADesktop ("web-application", {}, twoMonitors())
    {
    }

    static PrivateDisplay::Setup twoMonitors()
    {
        PrivateDisplay::Setup setup;
        setup.monitors = { { "left", leftMonitor }, { "right", rightMonitor } };
        setup.framebufferFile = true;
        return setup;
    }

    static RunningClient::Start withArguments (std::vector<std::string> arguments)
    {
        RunningClient::Start options;
        options.arguments = std::move (arguments);
        return options;
    }

    // Whether the client's window is in the window manager's full-screen state over this area (its
    // window is found again, wherever it is now).
    bool fills (juce::Rectangle<int> area, std::chrono::milliseconds timeout = 15s)
    {
        return MessageThread::waitUntil (
            [&] {
                const auto found = client->screen.findWindows ("Quorel Client", client->process.pid());

                if (found.size() != 1)
                    return false;

                client->window = found.front();
                const auto state = client->screen.property (client->window.id, "_NET_WM_STATE").atoms;
                return client->window.bounds == area && std::find (state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
            },
            timeout);
    }

    bool isFullScreen()
    {
        const auto state = client->screen.property (client->window.id, "_NET_WM_STATE").atoms;
        return std::find (state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
    }

    // Whether the pointer is drawn at this spot of the screen: the display's memory differs there
    // from what programs read of the screen, which is drawn without it.
    bool pointerShowsAt (juce::Point<int> onScreen)
    {
        const juce::Rectangle<int> area { onScreen.x, onScreen.y, 12, 16 };
        const auto withPointer = display.framebuffer (area);
        const auto without = client->screen.capture (area);

        if (! withPointer.isValid() || ! without.isValid())
            return false;

        int differing = 0;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                differing += Rendering::near (withPointer.getPixelAt (x, y), without.getPixelAt (x, y), 8) ? 0 : 1;

        return differing > 8;
    }

    bool moveTo (juce::Point<int> onScreen)
    {
        return display.run ({ "/usr/bin/xdotool", "mousemove", std::to_string (onScreen.x), std::to_string (onScreen.y) }).status == std::optional<int> (0);
    }

    // Whether the page was laid out at this size, from its first layout (the window may have filled
    // the monitor before the page came) or since.
    bool laidOutAt (int width, int height)
    {
        return director.waitForEvent ("page-report", 15s, [&] (const juce::var& e) {
                           const auto& r = e["report"];
                           const auto& size = r["what"] == "loaded" ? r["first"] : r;
                           return (r["what"] == "loaded" || r["what"] == "resize") && (int) size["width"] == width && (int) size["height"] == height;
                       })
            .isObject();
    }

    // The page, not the list, is shown in the window.
    bool showsThePage (std::chrono::milliseconds timeout = 5s) { return client->shows (onThePage, pageBackground, timeout); }

    // Large light text on the window's background, and nothing of the list.
    bool saysInLargeType()
    {
        return MessageThread::waitUntil (
            [&] {
                const auto window = client->capture();
                return Rendering::count (window, window.getBounds(), [] (juce::Colour c) { return Rendering::near (c, listFill, 2); }) < 2000
                       && Rendering::count (window, window.getBounds().withTrimmedTop (200).withHeight (250), isBrightText) > 600;
            },
            10s);
    }

    // Once the page is shown full screen on the right monitor, started with these options besides.
    void startOnTheRightMonitor (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.end(), { "--screen", "right", "--connect", "127.0.0.1" });
        start (withArguments (arguments));
        ASSERT_TRUE (reported ("loaded").isObject());
        ASSERT_TRUE (fills (rightMonitor));
        ASSERT_TRUE (showsThePage());
    }

    bool noMessageBox()
    {
        for (const auto* title : { "Connection failed", "Login needed", "IP not valid", "Incompatible version" })
            if (! client->screen.findWindows (title, client->process.pid()).empty())
                return false;

        return true;
    }
};

// The window takes the monitor named by --screen, by its name or its number as RandR lists them,
// in the window manager's full-screen state, and the page is laid out at that monitor's size.
TEST_F (ShowMode, FillsTheNamedMonitor)
{
    const struct
    {
        const char* screen;
        juce::Rectangle<int> monitor;
    } cases[] = { { "right", rightMonitor }, { "0", leftMonitor } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screen);
        start (withArguments ({ "--show", "--screen", c.screen, "--connect", "127.0.0.1" }));
        EXPECT_TRUE (fills (c.monitor));
        EXPECT_TRUE (laidOutAt (c.monitor.getWidth(), c.monitor.getHeight()));
        EXPECT_TRUE (logged ("show mode: full screen on the monitor"));
        quitClient();
    }
}

// The pointer goes after 3 s at rest over the page (the web child's window), and comes back as
// soon as it moves; over another monitor it stays.
TEST_F (ShowMode, HidesThePointerAtRestOverTheWindow)
{
    startOnTheRightMonitor ({ "--show" });
    const auto overThePage = rightMonitor.getPosition() + onThePage;

    ASSERT_TRUE (moveTo (overThePage));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return pointerShowsAt (overThePage); }, 2s));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return ! pointerShowsAt (overThePage); }, 10s)) << "hidden at rest";

    ASSERT_TRUE (moveTo (overThePage + juce::Point<int> (20, 20)));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return pointerShowsAt (overThePage + juce::Point<int> (20, 20)); }, 2s)) << "shown when moved";

    const juce::Point<int> onTheOtherMonitor { 300, 400 };
    ASSERT_TRUE (moveTo (onTheOtherMonitor));
    MessageThread::idle (4s);
    EXPECT_TRUE (pointerShowsAt (onTheOtherMonitor));
}

// Nothing that a passer-by can do at the page leaves it or the full screen: Escape, F11, a tap of
// Alt+Home, the page's own way back, Ctrl+Shift+F12 (show mode goes off from the list only), the
// right button (no menu). The page's own full screen still ends with Escape, in the page.
TEST_F (ShowMode, KeysAndClicksDoNotLeaveThePage)
{
    startOnTheRightMonitor ({ "--show" });
    const auto pageFullScreen = [] (bool on) { return [on] (const juce::var& r) { return r["what"] == "fullscreen" && (bool) r["on"] == on; }; };
    const juce::Point<int> underAMenu = onThePage + juce::Point<int> (40, 25);

    const struct
    {
        const char* what;
        std::function<bool()> act;
        const char* logged;
    } cases[] = {
        { "Escape", [&] { return press ({ "Escape" }); }, nullptr },
        { "F11", [&] { return press ({ "F11" }); }, nullptr },
        { "Alt+Home tapped", [&] { return press ({ "alt+Home" }); }, "let go before 2 s: the page stays" },
        { "the page's way back", [&] { return client->click (thePagesBackButton); }, "the page asked to go back to the list" },
        { "Ctrl+Shift+F12 at the page", [&] { return press ({ "ctrl+shift+F12" }); }, "show mode is turned off from the list" },
        { "the page's own full screen, ended with Escape",
          [&] { return press ({ "f" }) && reported ("fullscreen", 10s, pageFullScreen (true)).isObject() && press ({ "Escape" })
                       && reported ("fullscreen", 10s, pageFullScreen (false)).isObject(); },
          nullptr },
        { "the right button", [&] {
             const auto before = client->pixel (underAMenu);
             const auto clicked = client->moveMouse (onThePage) && display.run ({ "/usr/bin/xdotool", "click", "3" }).status == std::optional<int> (0);
             MessageThread::idle (1s);
             return clicked && client->pixel (underAMenu) == before;
         },
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.act());

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (logged (c.logged));
        }

        EXPECT_TRUE (fills (rightMonitor, 5s));
        EXPECT_TRUE (showsThePage());
    }

    EXPECT_FALSE (logged ("back to the list, as", 0ms));
    EXPECT_FALSE (logged ("held for 2 s: back to the list", 0ms));
}

// Alt+Home held for 2 s is the operator's way back to the list; show mode stays on there (as
// stored in its own file, not in the state file), and Ctrl+Shift+F12 turns it off from there.
TEST_F (ShowMode, HoldingAltHomeGoesBackToTheList)
{
    const auto setting = home.folder().getChildFile (".config/quorel-client/show-mode.json");
    ASSERT_TRUE (setting.getParentDirectory().createDirectory() && setting.replaceWithText ("{\"showMode\": true}"));
    startOnTheRightMonitor ({});
    EXPECT_TRUE (logged ("show mode is on (as stored"));

    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "windowactivate", "--sync", std::to_string (client->window.id), "keydown", "alt+Home", "sleep", "2.5",
                              "keyup", "alt+Home" })
                   .status,
               std::optional<int> (0));
    EXPECT_TRUE (logged ("held for 2 s: back to the list"));
    EXPECT_TRUE (MessageThread::waitUntil (
        [&] {
            const auto window = client->capture();
            return Rendering::count (window, window.getBounds(), [] (juce::Colour c) { return Rendering::near (c, listFill, 2); }) > 10000;
        },
        5s))
        << "the list, not the page";
    EXPECT_TRUE (fills (rightMonitor, 0ms));

    ASSERT_TRUE (press ({ "ctrl+shift+F12" }));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return ! isFullScreen(); }, 10s));
    EXPECT_TRUE (logged ("show mode turned off by the operator"));
    const auto stored = juce::JSON::parse (setting);
    EXPECT_TRUE (stored["showMode"].isBool() && ! (bool) stored["showMode"]) << setting.loadFileAsString();
    quitClient();

    const auto state = home.storedState();

    for (int i = 0; i < state.getNumProperties(); ++i)
        EXPECT_FALSE (state.getPropertyName (i).toString().containsIgnoreCase ("show")) << state.getPropertyName (i).toString();
}

// --session waits for its session however late it is heard, opens its page wherever it is
// announced, and in show mode follows it by itself to a new address; the screen says what it
// waits for in large type.
TEST_F (ShowMode, ASessionNamedOnTheCommandLineIsWaitedForAndFollowed)
{
    start (withArguments ({ "--show", "--screen", "right", "--session", "Late Stage" }));
    ASSERT_TRUE (fills (rightMonitor));
    EXPECT_TRUE (saysInLargeType()) << "Waiting for Late Stage...";
    EXPECT_TRUE (logged ("waiting for the session \"Late Stage\""));

    const auto serving = [] (const char* address) {
        return std::make_unique<DirectorSimulator> (std::vector<std::string> { "--quiet", "--session", "name=Late Stage,id=late-1", "--from", address, "--http-address", address });
    };
    const auto requestedFrom = [] (DirectorSimulator& director, const char* address) {
        const auto request = director.waitForEvent ("page-requested", 20s);
        return request.isObject() && request["local"].toString() == address;
    };

    auto late = serving ("127.0.0.2");
    EXPECT_TRUE (requestedFrom (*late, "127.0.0.2"));
    EXPECT_TRUE (late->pageReported ("loaded"));
    EXPECT_TRUE (client->shows (onThePage, pageBackground));

    // Its server goes, and the session comes back from another address: nobody clicks anything.
    late.reset();
    late = serving ("127.0.0.3");
    EXPECT_TRUE (requestedFrom (*late, "127.0.0.3"));
    EXPECT_TRUE (late->pageReported ("loaded"));
    EXPECT_TRUE (logged ("show mode: following Late Stage to 127.0.0.3"));
    EXPECT_TRUE (noMessageBox());
}

// A page that cannot be loaded is no message box: the screen says what the client waits for, it
// is tried again with growing pauses, and it is shown once its server is there.
TEST_F (ShowMode, AFailureIsTriedAgainWithoutAMessageBox)
{
    start (withArguments ({ "--show", "--screen", "right", "--connect", "127.0.0.4" }));
    ASSERT_TRUE (fills (rightMonitor));

    for (const auto* pause : { "again in 1 s", "again in 2 s", "again in 4 s" })
        EXPECT_TRUE (logged (std::string ("Trying 127.0.0.4 ") + pause, 20s)) << pause;

    EXPECT_TRUE (saysInLargeType());
    EXPECT_TRUE (noMessageBox());

    DirectorSimulator server ({ "--quiet", "--from", "127.0.0.4", "--http-address", "127.0.0.4" });
    EXPECT_TRUE (server.pageReported ("loaded", 30s));
    EXPECT_TRUE (client->shows (onThePage, pageBackground));
    EXPECT_TRUE (noMessageBox());
}

// The user unit that starts show mode with the desktop and again after a fault: systemd finds
// nothing to object to in it (checked here without a user service manager: with the unit's
// program at the build's path, as systemd-analyze looks for it on this computer, and without
// looking up its manual page), and it restarts only what failed.
TEST (ShowModeUnit, IsValidForSystemdAndRestartsOnFailure)
{
    if (! juce::File ("/usr/bin/systemd-analyze").existsAsFile())
        GTEST_SKIP() << "systemd-analyze is not installed (./test.sh installs it)";

    const auto unit = juce::File (QUOREL_PACKAGING_DIR).getChildFile ("quorel-client-show.service").loadFileAsString();
    const auto lines = juce::StringArray::fromLines (unit);
    EXPECT_TRUE (lines.contains ("Restart=on-failure"));
    EXPECT_TRUE (lines.contains ("ExecStart=/usr/bin/quorel-client --show"));

    // systemd-analyze needs a runtime folder of the user's, private.
    TemporaryHome home;
    const auto folder = home.folder().getChildFile ("runtime");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);

    const auto verify = [&] (const juce::String& text) {
        const auto file = folder.getChildFile ("quorel-client-show.service");
        file.replaceWithText (text.replace ("/usr/bin/quorel-client", QUOREL_CLIENT_PATH));
        ChildProcess analyze ({ { "/usr/bin/systemd-analyze", "verify", "--user", "--man=no", file.getFullPathName().toStdString() },
                                { { "XDG_RUNTIME_DIR", folder.getFullPathName().toStdString() } },
                                false,
                                {},
                                true });
        const auto status = analyze.waitForExit (30s);
        analyze.waitForEndOfOutput (5s);
        return std::pair { status, analyze.outputLines() };
    };

    const auto [status, complaints] = verify (unit);
    EXPECT_EQ (status, std::optional<int> (0));
    EXPECT_TRUE (complaints.empty()) << complaints.front();

    // The check can fail: a unit with a mistake in it is complained of.
    EXPECT_FALSE (verify (unit.replace ("Restart=on-failure", "Restart=sometimes")).second.empty());
}
} // namespace
