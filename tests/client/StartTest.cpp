#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "RunningClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

const juce::File clientFile { QUOREL_CLIENT_PATH };

// The pipes that a process holds open besides its standard input, output and error (which every
// process started from it shares), by their kernel identity ("pipe:[12345]").
std::set<std::string> pipesOf (pid_t pid)
{
    std::set<std::string> pipes;
    std::error_code error;

    for (const auto& fd : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
    {
        if (std::stoi (fd.path().filename().string()) <= 2)
            continue;

        const auto target = std::filesystem::read_symlink (fd.path(), error);

        if (! error && target.string().rfind ("pipe:", 0) == 0)
            pipes.insert (target.string());
    }

    return pipes;
}

// However the client is started, its web view comes up and shows pages: the desktop menu starts
// it by its bare name, found on PATH, from the home folder.
TEST (Start, ByNamePathOrLinkFromAnyFolderItShowsPages)
{
    TemporaryHome home;
    const auto links = home.folder().getChildFile ("links");
    links.createDirectory();
    const auto link = links.getChildFile ("quorel");
    ASSERT_EQ (symlink (clientFile.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    const auto path = clientFile.getParentDirectory().getFullPathName().toStdString() + ":/usr/bin:/bin";
    const auto home_ = home.folder().getFullPathName().toStdString();
    const auto buildFolder = clientFile.getParentDirectory().getParentDirectory();

    const struct
    {
        const char* what;
        RunningClient::Start start;
    } cases[] = {
        { "its bare name on PATH, from the home folder", { "quorel-client", {}, { { "PATH", path } }, home_ } },
        { "a symbolic link, from /", { link.getFullPathName().toStdString(), {}, {}, "/" } },
        { "a relative path", { "bin/quorel-client", {}, {}, buildFolder.getFullPathName().toStdString() } },
    };

    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home.storePageToReopen ("http://127.0.0.1:51561");
        RunningClient client (home, c.start);

        ASSERT_TRUE (client.waitForWindow().has_value());
        EXPECT_TRUE (director.pageReported ("loaded", 20s));
        EXPECT_TRUE (client.shows (pageSpot, pageBackground));
        EXPECT_EQ (client.quit(), std::optional<int> (0));
    }
}

// The client talks to its web child through pipes; WebKit's processes, which the child starts,
// must not hold them, or the end of either side could go unseen.
TEST (Start, WebKitsProcessesHoldNoPipeOfTheClients)
{
    TemporaryHome home;
    RunningClient client (home);
    ASSERT_TRUE (client.waitForWindow().has_value());

    // The client, its web child, and WebKit's network and web processes.
    std::vector<pid_t> webKit;
    ASSERT_TRUE (MessageThread::waitUntil (
        [&] {
            webKit.clear();

            for (auto pid : client.process.livingProcesses())
                if (pid != client.process.pid() && ! ChildProcess::isWebChild (pid))
                    webKit.push_back (pid);

            return webKit.size() >= 2;
        },
        15s));

    // What the client holds of its own: not what every process here inherited from above.
    auto clientPipes = pipesOf (client.process.pid());

    for (const auto& inherited : pipesOf (getpid()))
        clientPipes.erase (inherited);

    ASSERT_FALSE (clientPipes.empty());

    for (auto pid : webKit)
    {
        SCOPED_TRACE (ChildProcess::commandLineOf (pid));

        for (const auto& pipe : pipesOf (pid))
            EXPECT_EQ (clientPipes.count (pipe), 0u) << pipe;
    }

    EXPECT_EQ (client.quit(), std::optional<int> (0));
}

// The web child draws nothing itself (pages come to it in shared memory), so it keeps the graphics
// driver, and with it Mesa's LLVM, out of its memory; WebKit's web process, which cannot start
// without one, still gets it, and the page is shown.
TEST (Start, TheWebChildHoldsNoGraphicsDriverAndThePageIsShown)
{
    const auto mapsOf = [] (pid_t pid) {
        return juce::File ("/proc/" + juce::String (pid) + "/maps").loadFileAsString();
    };
    const auto holdsADriver = [] (const juce::String& maps) { return maps.contains ("/dri/") || maps.contains ("libLLVM"); };

    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    TemporaryHome home;
    home.storePageToReopen ("http://127.0.0.1:51561");
    RunningClient client (home);

    ASSERT_TRUE (client.waitForWindow().has_value());
    ASSERT_TRUE (director.pageReported ("loaded", 20s));
    EXPECT_TRUE (client.shows (pageSpot, pageBackground));

    const auto child = client.webChild();
    ASSERT_TRUE (child.has_value());
    EXPECT_FALSE (holdsADriver (mapsOf (*child)));

    std::vector<pid_t> drivers;

    for (auto pid : client.process.livingProcesses())
        if (holdsADriver (mapsOf (pid)))
            drivers.push_back (pid);

    ASSERT_EQ (drivers.size(), 1u) << "WebKit's web process alone";
    EXPECT_NE (ChildProcess::commandLineOf (drivers.front()).find ("WebKitWebProcess"), std::string::npos);
    EXPECT_EQ (client.quit(), std::optional<int> (0));
}

// A web child that keeps ending (a crash loop) is started again at most three times a minute.
// While none runs, "Connect" says that the connection failed; once one runs again, it works.
TEST (Start, AWebChildThatEndsIsReplacedAndNeverFailsSilently)
{
    TemporaryHome home;
    DirectorSimulator director ({ "--quiet" });
    RunningClient client (home);
    ASSERT_TRUE (client.waitForWindow().has_value());
    ASSERT_TRUE (client.shows (firstRow, sessionRow));

    // The first child, then two more as each one is killed.
    for (int started = 1; started <= 3; ++started)
    {
        SCOPED_TRACE ("child " + std::to_string (started));
        std::optional<pid_t> child;
        ASSERT_TRUE (MessageThread::waitUntil ([&] { return (child = client.webChild()).has_value(); }, 10s));
        kill (*child, SIGKILL);
        ASSERT_TRUE (MessageThread::waitUntil ([&] { return client.webChild() != child; }, 10s));
    }

    MessageThread::idle (1s);
    ASSERT_FALSE (client.webChild().has_value()) << "a fourth child within the minute";

    ASSERT_TRUE (client.click (firstRow));
    ASSERT_TRUE (client.click (connectButton));
    EXPECT_TRUE (client.dismissMessageBox ("Connection failed"));
    EXPECT_FALSE (director.waitForEvent ("page-requested", 0ms).isObject());

    // A minute after the first child, a new one starts; the next "Connect" shows the page.
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return client.webChild().has_value(); }, 70s));
    ASSERT_TRUE (client.click (connectButton));
    EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
    EXPECT_TRUE (client.shows (pageSpot, pageBackground));
    EXPECT_EQ (client.quit(), std::optional<int> (0));
}
} // namespace
