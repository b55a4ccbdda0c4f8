#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "PrivateDisplay.h"
#include "RunningClient.h"
#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace
{
juce::ValueTree sized (juce::var width, juce::var height)
{
    return juce::ValueTree ("masterNode", { { PropertyIDs::windowWidth, width }, { PropertyIDs::windowHeight, height } });
}

bool nothingLeftOf (const RunningClient& client)
{
    for (int i = 0; i < 100; ++i)
    {
        if (client.process.livingProcesses().empty())
            return true;

        std::this_thread::sleep_for (50ms);
    }

    return false;
}

TEST (Client, OpensCentredAtItsDefaultSizeAndStoresTheSizeWhenTerminated)
{
    TemporaryHome home;
    RunningClient::Start start;
    start.readLog = true;
    RunningClient client (home, start);

    const auto window = client.waitForWindow();
    ASSERT_TRUE (window.has_value());
    EXPECT_EQ (window->bounds.getWidth(), 1000);
    EXPECT_EQ (window->bounds.getHeight(), 700);
    EXPECT_EQ (window->bounds.getCentre(), client.screen.screenBounds().getCentre());

    // The first start creates the folder, not the file.
    EXPECT_TRUE (home.stateFolder().isDirectory());
    EXPECT_FALSE (home.stateFile().exists());

    EXPECT_EQ (client.quit(), std::optional<int> (0));
    EXPECT_TRUE (home.storedState().isEquivalentTo (sized (1000, 700)));
    EXPECT_TRUE (nothingLeftOf (client));

    // Quit at once, its web view's child (which may not have got going yet) goes quietly.
    client.process.waitForEndOfOutput (std::chrono::seconds (2));

    for (const auto& line : client.process.outputLines())
        EXPECT_EQ (line.find ("CRITICAL"), std::string::npos) << line;
}

struct StoredSizeCase
{
    const char* what;
    juce::var width, height;
    int expectedWidth, expectedHeight; // 0: the screen's
    int storedWidth = 0, storedHeight = 0; // stored at quit; 0: the expected size
};

TEST (Client, OpensAtTheStoredSizeWithinTheWindowLimits)
{
    const StoredSizeCase cases[] = {
        { "a stored size", 1200, 800, 1200, 800 },
        { "a width stored as text", "1200", 640, 1200, 640 },
        { "below the minimum", 300, 200, 500, 500 },
        { "text that is no number", "wide", 600, 500, 600 },
        // No window larger than the screen; the size within the limits is kept for a larger one.
        { "beyond the screen and the maximum", 200000, 150000, 0, 0, 100000, 100000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        home.storeState (sized (c.width, c.height));
        RunningClient client (home);

        const auto window = client.waitForWindow();
        ASSERT_TRUE (window.has_value());
        const auto screen = client.screen.screenBounds();
        const auto expectedWidth = c.expectedWidth > 0 ? c.expectedWidth : screen.getWidth();
        const auto expectedHeight = c.expectedHeight > 0 ? c.expectedHeight : screen.getHeight();
        EXPECT_EQ (window->bounds.getWidth(), expectedWidth);
        EXPECT_EQ (window->bounds.getHeight(), expectedHeight);

        ASSERT_EQ (client.quit(), std::optional<int> (0));
        EXPECT_TRUE (home.storedState().isEquivalentTo (sized (c.storedWidth > 0 ? c.storedWidth : expectedWidth, c.storedHeight > 0 ? c.storedHeight : expectedHeight)));
    }
}

TEST (Client, QuitsTheSameWayOnEveryQuitRequest)
{
    const struct
    {
        const char* what;
        std::function<void (RunningClient&, unsigned long window)> request;
    } requests[] = {
        { "window manager's close", [] (RunningClient& c, unsigned long w) { c.screen.requestClose (w); } },
        { "SIGINT", [] (RunningClient& c, unsigned long) { c.process.signal (SIGINT); } },
        { "SIGTERM", [] (RunningClient& c, unsigned long) { c.process.signal (SIGTERM); } },
        { "SIGHUP (the session or the terminal ended)", [] (RunningClient& c, unsigned long) { c.process.signal (SIGHUP); } },
    };

    for (const auto& r : requests)
    {
        SCOPED_TRACE (r.what);

        // No state file yet: only a quit that saves leaves one behind.
        TemporaryHome home;
        RunningClient client (home);

        const auto window = client.waitForWindow();
        ASSERT_TRUE (window.has_value());
        r.request (client, window->id);

        EXPECT_EQ (client.process.waitForExit (10s), std::optional<int> (0));
        EXPECT_TRUE (home.storedState().isEquivalentTo (sized (1000, 700)));
        EXPECT_TRUE (nothingLeftOf (client));
    }
}

TEST (Client, AWindowThatRestedRepaintsAtOnce)
{
    TemporaryHome home;
    DirectorSimulator director ({ "--quiet" });
    RunningClient client (home);
    ASSERT_TRUE (client.waitForWindow().has_value());
    ASSERT_TRUE (client.shows (ClientPicture::firstRow, ClientPicture::sessionRow));

    // Long enough for the window to stop following the display and let its drawing image go.
    MessageThread::idle (4s);

    const auto row = ClientPicture::firstRow - juce::Point<int> (100, 0); // left of the name
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (client.moveMouse (row));
    EXPECT_TRUE (client.shows (row, ClientPicture::sessionRow.withMultipliedBrightness (1.2f), 300ms)) << "hovered";
    EXPECT_LT (std::chrono::steady_clock::now() - started, 500ms);

    MessageThread::idle (4s);
    ASSERT_TRUE (client.click (row));
    EXPECT_TRUE (client.shows (row, ClientPicture::hoveredSelectedRow, 300ms)) << "pressed and selected";
    EXPECT_EQ (client.quit(), std::optional<int> (0));
}

TEST (Client, TwoCopiesRunAtOnceAndBothListen)
{
    TemporaryHome home;
    RunningClient first (home);
    RunningClient second (home);

    ASSERT_TRUE (first.waitForWindow().has_value());
    ASSERT_TRUE (second.waitForWindow().has_value());
    EXPECT_TRUE (first.listensOnUdpPort (51560));
    EXPECT_TRUE (second.listensOnUdpPort (51560));
}

TEST (Client, NoProcessOfItOutlivesIt)
{
    for (const auto signal : { SIGTERM, SIGKILL })
    {
        SCOPED_TRACE (signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        TemporaryHome home;
        RunningClient client (home);
        ASSERT_TRUE (client.waitForWindow().has_value());

        // The web view's child process and WebKit's processes are running by now.
        ASSERT_TRUE (MessageThread::waitUntil ([&] { return client.process.livingProcesses().size() >= 3; }, 15s));

        client.process.signal (signal);
        client.process.waitForExit (10s);
        EXPECT_TRUE (nothingLeftOf (client));
    }
}

// On a desktop without a session bus, the libraries that the client and its web view use would
// start a bus for the display (dbus-launch, from dbus-x11), and the accessibility bus behind it,
// which went on running after the client quit; and they wrote ~/.dbus. On a display of its own,
// so that a bus that the client did start would stay with that display.
TEST (Client, WithoutASessionBusItStartsNoneAndLeavesNothingBehind)
{
    ASSERT_TRUE (juce::File ("/usr/bin/dbus-launch").existsAsFile()) << "dbus-x11 is installed by scripts/setup.sh --tests";

    PrivateDisplay display;
    ASSERT_FALSE (display.name().empty());
    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    TemporaryHome home;
    RunningClient::Start start;
    start.arguments = { "--connect", "127.0.0.1" };
    start.unsetEnvironment = { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR" };
    start.readLog = true;
    RunningClient client (home, start, display.name());
    ASSERT_TRUE (client.waitForWindow().has_value());
    ASSERT_TRUE (director.pageReported ("loaded", 20s));

    EXPECT_EQ (client.quit(), std::optional<int> (0));
    EXPECT_TRUE (nothingLeftOf (client));

    for (const auto pid : client.process.livingProcesses())
        ADD_FAILURE() << "still running: " << ChildProcess::commandLineOf (pid);

    EXPECT_FALSE (home.folder().getChildFile (".dbus").exists());
}
} // namespace
