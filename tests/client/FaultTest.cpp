/*
 * Tests how the client copes with hostile surroundings: a state file of random bytes, a state
 * folder it cannot write, a named pipe where the state file goes, a file named Documents, a UDP
 * port held by another program, a web server that vanishes, and floods of sessions or junk. Each
 * test prepares the temporary home or starts director simulators before the client, then judges
 * the client by captured pixels, its log, its process and the state it leaves. Stored state is
 * only checked after quitClient.
 */
#include "ClientTest.h"
#include "Rendering.h"
#include "shared/PropertyIDs.h"

#include <fstream>
#include <sys/stat.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

class Faults : public ClientTest
{
};

// The state the client should store when it starts from nothing usable: a 1000 x 700 window, the
// size the window checks expect.
juce::ValueTree defaultState()
{
    return juce::ValueTree ("masterNode", { { PropertyIDs::windowWidth, 1000 }, { PropertyIDs::windowHeight, 700 } });
}

TEST_F (Faults, AStateFileOfRandomBytes)
{
    for (int seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        // Two generators with the same seed: the first picks the size and a fresh one fills the
        // bytes, so each seed gives the same file every run, of 1 to 4095 bytes.
        juce::MemoryBlock bytes ((size_t) juce::Random (seed).nextInt ({ 1, 4096 }));
        juce::Random (seed).fillBitsRandomly (bytes.getData(), bytes.getSize());
        home.writeStateFile (bytes);

        startClient();
        const auto& window = client->window;
        EXPECT_EQ (window.bounds.getWidth(), 1000);
        EXPECT_EQ (window.bounds.getHeight(), 700);

        quitClient();
        // The unreadable bytes were replaced by the default state when the client quit.
        EXPECT_TRUE (home.storedState().isEquivalentTo (defaultState()));
    }
}

TEST_F (Faults, AStateFolderThatCannotBeWritten)
{
    const auto old = juce::ValueTree ("masterNode", { { PropertyIDs::windowWidth, 800 }, { PropertyIDs::windowHeight, 600 } });
    home.storeState (old);
    const auto before = home.readStateFile();

    // Both the file and its folder are read-only, so the client can neither replace the file nor
    // create a new one beside it.
    home.stateFile().setReadOnly (true);
    home.stateFolder().setReadOnly (true);

    // Root may write anywhere: the client then runs as an ordinary user, in a home folder that
    // it may use for everything but the state.
    std::vector<std::string> program { QUOREL_CLIENT_PATH };

    if (geteuid() == 0)
    {
        // Sticky and writable by all, so user 65534 can use the home folder even though root owns
        // it.
        chmod (home.folder().getFullPathName().toRawUTF8(), 01777);
        program = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QUOREL_CLIENT_PATH };
    }

    X11Screen screen;
    // Started directly rather than through startClient so that it can run as another user, with
    // HOME pointing at the temporary home.
    ChildProcess client ({ program, { { "HOME", home.folder().getFullPathName().toStdString() } }, false });
    ASSERT_TRUE (screen.waitForWindow ("Quorel Client", 0, 15000).has_value());
    EXPECT_EQ (screen.findWindows ("Quorel Client").front().bounds.getWidth(), 800);

    EXPECT_EQ (client.quit(), std::optional<int> (0));
    EXPECT_EQ (home.readStateFile(), before);
    // Exactly one file is left: the untouched state file, with no temporary or partial copy beside
    // it.
    EXPECT_EQ (home.stateFolder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 1);
}

TEST_F (Faults, ANamedPipeAtTheStateFilesPath)
{
    // Opened the ordinary way, a named pipe without a writer waits for good.
    home.stateFolder().createDirectory();
    // mkfifo returns 0 on success; any other result would leave nothing to test.
    ASSERT_EQ (mkfifo (home.stateFile().getFullPathName().toRawUTF8(), 0600), 0);

    startClient();
    const auto& window = client->window;
    EXPECT_EQ (window.bounds.getWidth(), 1000);

    quitClient();
    // A regular state file with the default state now takes the pipe's place.
    EXPECT_TRUE (home.storedState().isEquivalentTo (defaultState())) << "replaced by the state file";
}

TEST_F (Faults, ADocumentsFolderThatIsAFile)
{
    home.folder().getChildFile ("Documents").replaceWithText ("not a folder");

    startClient();
    quitClient();
    EXPECT_EQ (home.folder().getChildFile ("Documents").loadFileAsString(), "not a folder");
}

TEST_F (Faults, ThePortHeldByAnotherProgram)
{
    // A program that holds UDP 51560 without sharing it (the client must not inherit it).
    const auto holder = socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A zeroed address binds to every interface, so the port is taken whatever address the client
    // uses.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (51560);
    ASSERT_EQ (bind (holder, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    startClient();
    const auto& window = client->window;

    // The panel says that it cannot listen, in two lines where the usual text takes one (the list
    // is at 350, 100, 300 x 250).
    const auto band = window.bounds.getPosition() + juce::Point<int> (350, 200);
    // The band is captured in screen coordinates, then dim-text pixels are counted in the captured
    // image's own coordinates.
    const auto placeholderText = [&] { return Rendering::count (client->screen.capture ({ band.x, band.y, 300, 50 }), { 0, 0, 300, 50 }, isDimText); };

    int deafText = 0;
    // The two-line count is kept as the reference for the one-line text that follows.
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return (deafText = placeholderText()) > 20; }, 5s));

    // Once the port is free the client listens again and says so.
    close (holder);
    // One line must leave text, but fewer than two thirds of the two-line pixels: with 90 deaf
    // pixels, the count must fall below 60.
    EXPECT_TRUE (MessageThread::waitUntil ([&] { const auto now = placeholderText(); return now > 20 && now < deafText * 2 / 3; }, 5s));

    DirectorSimulator director ({ "--quiet" });
    const auto firstRow = window.bounds.getPosition() + juce::Point<int> (500, 160);
    // A session-coloured pixel in the first row shows that the client is receiving announcements
    // again.
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->screen.capture ({ firstRow.x, firstRow.y, 1, 1 }).getPixelAt (0, 0) == sessionRow; }, 10s));
    quitClient();
}

TEST_F (Faults, TheWebServerVanishingUnderAShownPage)
{
    home.storePageToReopen ("http://127.0.0.1:51561");
    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    startClient();
    ASSERT_TRUE (director.pageReported ("loaded"));

    director.command ("http off");
    ASSERT_TRUE (director.waitForEvent ("http-stopped", 10s).isObject());
    // Gives the client two seconds to react to losing the server before checking that it is still
    // running.
    MessageThread::idle (2s);

    EXPECT_FALSE (client->process.hasExited());
    quitClient();
}

TEST_F (Faults, ThePlaceholderGoesWhenTheFirstSessionComes)
{
    startClient();

    // The placeholder's line, in the middle of the list, below where the first row goes.
    const juce::Rectangle<int> placeholder { 350, 205, 300, 40 };
    const auto placeholderText = [&] { return Rendering::count (client->capture(), placeholder, isDimText); };
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return placeholderText() > 20; }, 5s));

    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (client->shows (firstRow, sessionRow));
    // Only half a second: the placeholder must go as soon as the row appears.
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return placeholderText() == 0; }, 500ms)) << "nothing clicked, nothing hovered";
    quitClient();
}

TEST_F (Faults, AFloodOfMadeUpSessions)
{
    DirectorSimulator director ({ "--quiet", "--session", "name=One,id=one", "--session", "name=Two,id=two", "--session", "name=Three,id=three" });
    startClient();

    // Spots of the three rows, left of their names.
    const juce::Point<int> rows[] = { { 400, 177 }, { 400, 224 }, { 400, 271 } };

    for (const auto row : rows)
        ASSERT_TRUE (client->shows (row, sessionRow)) << row.toString() << " " << client->pixel (row).toString();

    // VmRSS is given in kB, so dividing by 1024 gives MB; atof skips the six characters of
    // "VmRSS:" and the blanks after them. Returns 0 when the line is missing.
    const auto clientMemoryMb = [&] {
        std::ifstream status ("/proc/" + std::to_string (client->process.pid()) + "/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::atof (line.c_str() + 6) / 1024.0;

        return 0.0;
    };

    // Lets the client settle so the baseline is not taken mid-start.
    MessageThread::idle (2s);
    const auto before = clientMemoryMb();
    auto peak = before;

    // A click is answered (the row, still under the mouse, turns blue) within a second.
    const auto clickAnswered = [&] (juce::Point<int> row) {
        return client->click (row) && client->shows (row, hoveredSelectedRow, 1s);
    };

    {
        // 5000 well-formed announcements a second, each of a new session, from another program.
        DirectorSimulator flood ({ "--quiet", "--refuse", "--flood", "5000", "--session", "name=One,id=one" });

        // The flood runs for ten seconds, with memory sampled each second; it stops when flood
        // goes out of scope.
        for (int second = 0; second < 10; ++second)
        {
            MessageThread::idle (1s);
            peak = std::max (peak, clientMemoryMb());

            if (second == 5)
            {
                EXPECT_TRUE (clickAnswered (rows[1])) << "during the flood";
            }
        }
    }

    EXPECT_TRUE (clickAnswered (rows[2])) << "after the flood";
    // Selecting the third row must leave the first two as plain session rows, checked at once.
    EXPECT_TRUE (client->shows (rows[0], sessionRow, 0ms));
    EXPECT_TRUE (client->shows (rows[1], sessionRow, 0ms));
    // Growth is measured from the baseline to the highest sample, not to the last one.
    EXPECT_LT (peak - before, 30.0) << "MB more than before the flood";
    EXPECT_FALSE (client->process.hasExited());
    quitClient();
}

TEST_F (Faults, AFloodOfJunkBesideRealSessions)
{
    DirectorSimulator director ({ "--quiet", "--junk", "5000",
                                  "--session", "name=One,id=one", "--session", "name=Two,id=two", "--session", "name=Three,id=three" });
    startClient();
    const auto& window = client->window;

    // Three rows (at y 155, 202 and 249 in the window) listed and kept, second after second.
    const auto rowsShown = [&] {
        const auto image = client->screen.capture (window.bounds);
        // Each row is sampled 5 pixels below its top (155 + 5 = 160, and likewise 207 and 254), at
        // x 500.
        return image.getPixelAt (500, 160) == sessionRow && image.getPixelAt (500, 207) == sessionRow && image.getPixelAt (500, 254) == sessionRow;
    };

    ASSERT_TRUE (MessageThread::waitUntil (rowsShown, 10s));

    for (int second = 0; second < 6; ++second)
    {
        MessageThread::idle (1s);
        EXPECT_TRUE (rowsShown()) << "after " << second + 1 << " s";
    }

    EXPECT_FALSE (client->process.hasExited());
    quitClient();
}
} // namespace
