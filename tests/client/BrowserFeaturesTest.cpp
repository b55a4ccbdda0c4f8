#include "PageOnADesktop.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
using namespace ClientPicture;

// Spots of the test page (tests/pages/web-application), from the window's top-left corner.
// Where the strip shows while the server is lost, over the page's background otherwise.
const juce::Point<int> stripOverThePage { 250, 3 };
const juce::Point<int> dragSpot { 360, 50 }, dropSpot { 400, 190 }, ownMenuSpot { 630, 60 }, textSpot { 60, 318 }, fieldSpot { 100, 432 };

// The rich test page (tests/pages/web-application) as the session's page.
class BrowserFeatures : public PageOnADesktop
{
protected:
    BrowserFeatures()
        : PageOnADesktop ("web-application")
    {
    }
};

// However the page comes to be shown, it has the keyboard at once, without a click, and it lays
// itself out in the view's own size from its first layout; the list has the keyboard back when
// it is shown again.
TEST_F (BrowserFeatures, ThePageHasTheKeyboardAndTheViewsSizeWhenShown)
{
    const auto firstLayoutFills = [] (const juce::var& report) { return (int) report["first"]["width"] == 1000 && (int) report["first"]["height"] == 700; };

    {
        SCOPED_TRACE ("--connect, then the way back and Return in the list (the page kept behind it)");
        startOnThePage();
        EXPECT_TRUE (pageHasTheKeyboard());

        // The list selects the shown page's session if it has heard it by then.
        ASSERT_TRUE (logged ("session heard"));
        ASSERT_TRUE (press ({ "alt+Home" }));
        ASSERT_TRUE (client->shows (firstRow, selectedRow));
        ASSERT_TRUE (press ({ "Return" }));
        EXPECT_TRUE (pageHasTheKeyboard());

        SCOPED_TRACE ("a reload (F5)");
        ASSERT_TRUE (press ({ "F5" }));
        EXPECT_TRUE (reported ("loaded", 15s, firstLayoutFills).isObject());
        EXPECT_TRUE (pageHasTheKeyboard());

        SCOPED_TRACE ("the server's return");
        director.command ("http off");
        ASSERT_TRUE (client->shows (stripOverThePage, lostStrip, 15s));
        director.command ("http on");
        EXPECT_TRUE (client->shows (stripOverThePage, pageBackground, 20s));
        EXPECT_TRUE (pageHasTheKeyboard());
        quitClient();
    }
    {
        SCOPED_TRACE ("Connect in the list, with Auto on for the next start");
        start();
        ASSERT_TRUE (client->click (autoButton));
        ASSERT_TRUE (connectToFirstRow());
        EXPECT_TRUE (reported ("loaded", 15s, firstLayoutFills).isObject());
        EXPECT_TRUE (pageHasTheKeyboard());
        quitClient();
    }
    {
        SCOPED_TRACE ("the stored session at start");
        start();
        EXPECT_TRUE (reported ("loaded", 15s, firstLayoutFills).isObject());
        EXPECT_TRUE (pageHasTheKeyboard());
    }
}

// Tab goes round the page, as in a browser: past its last element the page gets the keyboard again
// from its first, and no key is lost on the way (nothing else of the window takes it). With the
// strip shown, Tab reaches its button too.
TEST_F (BrowserFeatures, TabGoesRoundThePageAndLosesNoKey)
{
    startOnThePage();
    ASSERT_TRUE (pageHasTheKeyboard());

    // The page has eight stops and its document: twice round.
    for (int tab = 0; tab < 20; ++tab)
    {
        ASSERT_TRUE (press ({ "Tab" }));
        EXPECT_TRUE (reported ("key", 5s, [] (const juce::var& r) { return r["key"] == "Tab"; }).isObject()) << "Tab " << tab << " reached the page";
    }

    EXPECT_TRUE (pageHasTheKeyboard());

    // With the strip over the page, Tab leaves the page for the strip's button (its ring shows),
    // where Space acts. The page's reports cannot come now: its server is off.
    director.command ("http off");
    ASSERT_TRUE (client->shows (stripOverThePage, lostStrip, 15s));
    const juce::Point<int> sessionsButtonEdge { 943, 7 };
    const auto ringShown = [&] { return client->pixel (sessionsButtonEdge).getBrightness() > 0.8f; };
    auto tabs = 0;

    while (tabs < 12 && ! ringShown())
    {
        ASSERT_TRUE (press ({ "Tab" }));
        ++tabs;
        MessageThread::waitUntil (ringShown, 1s);
    }

    ASSERT_TRUE (ringShown()) << "Tab left the page for the strip";
    ASSERT_TRUE (press ({ "space" }));
    EXPECT_TRUE (client->shows (firstRow, selectedRow, 5s)) << "the strip's Sessions button took Space";
}

// The browser's keys: F5 and Ctrl+R reload, Ctrl+plus, minus and 0 zoom (the zoom of the server is
// kept across a restart, in a file of its own), and F11 makes the window full screen and back.
// The page's own full screen fills the screen until Escape.
TEST_F (BrowserFeatures, BrowserKeysReloadZoomAndFillTheScreen)
{
    startOnThePage();

    ASSERT_TRUE (press ({ "ctrl+r" }));
    EXPECT_TRUE (reported ("loaded").isObject());

    // Zoomed in, the page is laid out in fewer CSS pixels; a dark note over the page's top right
    // corner says the zoom for a moment, and goes.
    const juce::Point<int> noteSpot { 980, 30 };
    const auto underTheNote = client->pixel (noteSpot);
    ASSERT_TRUE (press ({ "ctrl+plus", "ctrl+plus" }));
    const auto widthAt = [&] (int width) { return reported ("resize", 10s, [&] (const juce::var& r) { return (int) r["width"] == width; }).isObject(); };
    EXPECT_TRUE (widthAt (800)); // 125 %
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->pixel (noteSpot).getPerceivedBrightness() < 0.15f; }, 5s));
    EXPECT_TRUE (client->shows (noteSpot, underTheNote, 10s));
    ASSERT_TRUE (press ({ "ctrl+0" }));
    EXPECT_TRUE (widthAt (1000));
    ASSERT_TRUE (press ({ "ctrl+minus" }));
    EXPECT_TRUE (widthAt (1111)); // 90 %

    // The wheel with Ctrl held, over the page: a step up, and one down again.
    ASSERT_TRUE (client->moveMouse (pageSpot));
    for (const auto& [button, width] : { std::pair { "4", 1000 }, { "5", 1111 } })
    {
        ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "keydown", "ctrl", "click", button, "keyup", "ctrl" }).status, std::optional<int> (0));
        EXPECT_TRUE (widthAt (width)) << button;
    }
    quitClient();

    const auto stateBefore = home.readStateFile();
    const auto zoomFile = home.folder().getChildFile (".config/quorel-client/page-zoom.json");
    EXPECT_TRUE (zoomFile.existsAsFile());
    EXPECT_TRUE (zoomFile.loadFileAsString().contains ("127.0.0.1:51561")) << zoomFile.loadFileAsString();

    // The next start lays the page out at that zoom from the first.
    start (connecting());
    EXPECT_TRUE (reported ("loaded", 15s, [] (const juce::var& r) { return (int) r["first"]["width"] == 1111; }).isObject());
    ASSERT_TRUE (client->shows (pageSpot, pageBackground));
    ASSERT_TRUE (press ({ "ctrl+0" }));
    EXPECT_TRUE (widthAt (1000));

    // F11: the window takes the whole screen, frame and all, and gives it back.
    const auto screen = client->screen.screenBounds();
    const auto screenSized = [&] (const juce::var& r) { return r["what"] == "resize" && (int) r["width"] == screen.getWidth() && (int) r["height"] == screen.getHeight(); };
    const auto fillsTheScreen = [&] { return reported ("resize", 10s, screenSized).isObject(); };
    ASSERT_TRUE (press ({ "F11" }));
    EXPECT_TRUE (fillsTheScreen());
    ASSERT_TRUE (press ({ "F11" }));
    EXPECT_TRUE (widthAt (1000));

    // The page's own full screen, until Escape.
    const auto fullScreen = [] (bool on) { return [on] (const juce::var& r) { return r["what"] == "fullscreen" && (bool) r["on"] == on; }; };
    ASSERT_TRUE (press ({ "f" }));
    EXPECT_TRUE (reportedInAnyOrder ({ fullScreen (true), screenSized }));
    ASSERT_TRUE (press ({ "Escape" }));
    EXPECT_TRUE (reportedInAnyOrder ({ fullScreen (false), [] (const juce::var& r) { return r["what"] == "resize" && (int) r["width"] == 1000; } }));
    quitClient();

    // The state file is as the first run left it: the zoom is not kept there.
    EXPECT_EQ (home.readStateFile(), stateBefore);
}

// A page that takes every key for itself still lets the way-back key through, every time.
TEST_F (BrowserFeatures, AWayBackKeyLeavesAPageThatTakesEveryKey)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "t" }));
    ASSERT_TRUE (reported ("trapping every key").isObject());

    // Back to the list, and to the page kept behind it, which still takes every key.
    for (int time = 1; time <= 2; ++time)
    {
        SCOPED_TRACE (time);
        ASSERT_TRUE (press ({ "alt+Home" }));
        EXPECT_TRUE (client->shows (firstRow, selectedRow, 5s));
        EXPECT_TRUE (logged ("back to the list, as the user asked"));
        ASSERT_TRUE (press ({ "Return" }));
        ASSERT_TRUE (client->shows (pageSpot, pageBackground, 10s));
    }
}

// The view's own menu edits and copies and never navigates: on a page with history, its first
// entry is Reload, not Back; on a selection, Copy, which copies to the clipboard. A page's own
// menu wins over the view's.
TEST_F (BrowserFeatures, TheContextMenuEditsAndCopiesButNeverNavigates)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "h" }));
    ASSERT_TRUE (reported ("history pushed").isObject());

    const auto firstEntryOfTheMenuAt = [&] (juce::Point<int> spot) {
        return client->moveMouse (spot) && display.run ({ "/usr/bin/xdotool", "click", "3", "sleep", "1", "key", "Down", "sleep", "0.3", "key", "Return" }).status == std::optional<int> (0);
    };

    ASSERT_TRUE (firstEntryOfTheMenuAt (pageSpot));
    EXPECT_TRUE (reported ("loaded").isObject());
    EXPECT_TRUE (reported ("popstate", 0ms).isVoid());

    // A word selected (double-click), copied through the menu, pasted into the field.
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "mousemove", std::to_string (client->window.bounds.getX() + textSpot.x), std::to_string (client->window.bounds.getY() + textSpot.y), "click", "--repeat", "2", "1" }).status,
               std::optional<int> (0));
    const auto selection = reported ("selection");
    ASSERT_TRUE (selection.isObject());
    ASSERT_TRUE (firstEntryOfTheMenuAt (textSpot));
    ASSERT_TRUE (client->click (fieldSpot));
    ASSERT_TRUE (press ({ "ctrl+v" }));
    EXPECT_TRUE (reported ("input", 5s, [&] (const juce::var& r) { return r["value"] == selection["text"]; }).isObject());

    // The page's own menu is alone: the view puts none of its own over it.
    const auto underTheMenu = ownMenuSpot + juce::Point<int> (40, 25);
    const auto before = client->pixel (underTheMenu);
    ASSERT_TRUE (client->moveMouse (ownMenuSpot));
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "click", "3" }).status, std::optional<int> (0));
    EXPECT_TRUE (reported ("own context menu").isObject());
    MessageThread::idle (1s);
    EXPECT_EQ (client->pixel (underTheMenu), before);
}

// Every kind of download is saved in the download folder under a name of its own, the page stays,
// and a notice says so; a download that cannot be saved says why.
TEST_F (BrowserFeatures, DownloadsAreSavedAndThePageStays)
{
    struct Case
    {
        const char* name;
        std::function<juce::File()> prepare; // gives the download folder
    };

    const Case cases[] = {
        { "the default folder", [&] { return home.folder().getChildFile ("Downloads"); } },
        { "XDG_DOWNLOAD_DIR",
          [&] {
              home.folder().getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOWNLOAD_DIR=\"$HOME/Received\"\n", false, false, "\n");
              return home.folder().getChildFile ("Received");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = c.prepare();
        startOnThePage();

        for (const auto* key : { "1", "1", "2", "3", "6", "7" })
            ASSERT_TRUE (press ({ key }));

        // Links, an attachment, a document the view cannot show, and what an editor's export
        // saves of its own data (a data: and a blob: link with the download attribute).
        for (const auto* name : { "flows.json", "flows (1).json", "flows (2).json", "show.qshow", "cues.json", "cue13.json" })
        {
            EXPECT_TRUE (MessageThread::waitUntil ([&] { return folder.getChildFile (name).existsAsFile(); }, 10s)) << name;
            EXPECT_TRUE (logged ("download saved: " + folder.getChildFile (name).getFullPathName().toStdString())) << name;
        }

        EXPECT_EQ (folder.getChildFile ("flows (2).json").loadFileAsString(), juce::File (QUOREL_TEST_PAGES "/web-application/attachments/flows.json").loadFileAsString());
        EXPECT_EQ (folder.getChildFile ("cues.json").loadFileAsString(), "{\"cue\":12}");
        EXPECT_FALSE (logged ("load failed", 0ms)) << "a download is no failed load";

        // A download is the operator's file like any other: the umask gives its permissions.
        struct stat saved
        {};
        const auto mask = umask (0);
        umask (mask);
        ASSERT_EQ (stat (folder.getChildFile ("flows (2).json").getFullPathName().toRawUTF8(), &saved), 0);
        EXPECT_EQ (saved.st_mode & 0777, 0666u & ~mask);
        EXPECT_TRUE (client->shows (noticeSpot, downloadNotice, 5s));
        EXPECT_TRUE (reported ("loaded", 0ms).isVoid());
        EXPECT_TRUE (pageHasTheKeyboard());

        // "Open folder" hands the folder to the desktop.
        ASSERT_TRUE (client->click (noticeOpenFolder));
        EXPECT_TRUE (desktopOpened (folder.getFullPathName()));

        if (&c == &cases[0])
        {
            // The folder is gone and a file stands in its place: nothing can be saved.
            ASSERT_TRUE (folder.deleteRecursively());
            ASSERT_TRUE (folder.replaceWithText ("not a folder"));
            ASSERT_TRUE (press ({ "1" }));
            EXPECT_TRUE (logged ("download failed"));
            EXPECT_TRUE (client->shows (noticeSpot, downloadNotice, 5s));
            EXPECT_EQ (folder.loadFileAsString(), "not a folder");
        }

        quitClient();
    }
}

// window.open and target=_blank to the session's own server open a window of the client, which
// the opener can talk to and close; a page of another server opens in the desktop's browser, and
// so does a navigation of the session's page to another server, which stays; a data: page is
// refused.
TEST_F (BrowserFeatures, TheSessionsOwnWindowsOpenAndOtherSitesGoToTheBrowser)
{
    // Another server, which announces nothing.
    DirectorSimulator elsewhere ({ "--quiet", "--http-address", "127.0.0.3" });
    elsewhere.command ("announce off");
    startOnThePage();
    const auto webChild = client->webChild();
    ASSERT_TRUE (webChild.has_value());

    ASSERT_TRUE (press ({ "o" }));
    EXPECT_TRUE (reported ("window.open", 10s, [] (const juce::var& r) { return (bool) r["gotWindow"]; }).isObject());
    EXPECT_TRUE (reported ("popup loaded", 10s, [] (const juce::var& r) { return (bool) r["hasOpener"]; }).isObject());
    EXPECT_TRUE (client->screen.waitForWindow ("Cue list (popup)", *webChild, 10000).has_value());

    // The opener closes it.
    ASSERT_TRUE (press ({ "c" }));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->screen.findWindows ("Cue list (popup)").empty(); }, 10s));

    // A window of the size the page asks for.
    ASSERT_TRUE (press ({ "w" }));
    const auto sized = client->screen.waitForWindow ("Cue list (popup)", *webChild, 10000);
    ASSERT_TRUE (sized.has_value());
    EXPECT_EQ (sized->bounds.getWidth(), 400);
    EXPECT_EQ (sized->bounds.getHeight(), 300);
    ASSERT_TRUE (press ({ "c" }));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->screen.findWindows ("Cue list (popup)").empty(); }, 10s));

    ASSERT_TRUE (press ({ "4" }));
    EXPECT_TRUE (reported ("popup loaded").isObject());
    EXPECT_TRUE (client->screen.waitForWindow ("Cue list (popup)", *webChild, 10000).has_value());

    for (const auto& [key, url] : { std::pair { "m", "http://127.0.0.3:51561/manual" }, { "5", "http://127.0.0.3:51561/manual-link" }, { "n", "http://127.0.0.3:51561/elsewhere" } })
    {
        SCOPED_TRACE (key);
        ASSERT_TRUE (press ({ key }));
        EXPECT_TRUE (desktopOpened (url));
    }

    ASSERT_TRUE (press ({ "d" }));
    EXPECT_TRUE (logged ("data:"));
    EXPECT_TRUE (reported ("loaded", 0ms).isVoid());
    EXPECT_TRUE (client->shows (pageSpot, pageBackground));

    // The popup ends with the client.
    quitClient();
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return display.run ({ "/usr/bin/wmctrl", "-l" }).lines.empty(); }, 5s));
}

// Drag and drop inside the page delivers the whole sequence; a file dragged from another program
// arrives as a drop.
TEST_F (BrowserFeatures, DragAndDropReachThePage)
{
    startOnThePage();

    // The page reports each event as it comes, the last ones nearly at once: in any order.
    ASSERT_TRUE (client->drag (dragSpot, dropSpot));
    std::set<juce::String> seen;
    juce::var dropped;
    director.waitForEvent ("page-report", 15s, [&] (const juce::var& e) {
        seen.insert (e["report"]["what"].toString());

        if (e["report"]["what"] == "drop")
            dropped = e["report"];

        return seen.count ("dragend") > 0 && seen.count ("drop") > 0;
    });

    for (const auto* event : { "dragstart", "dragenter", "dragover", "drop", "dragend" })
        EXPECT_EQ (seen.count (event), 1u) << event;

    EXPECT_EQ (dropped["data"], juce::var ("cue 1"));

    // A file manager's window, beside the client's.
    const auto file = home.folder().getChildFile ("cues.json");
    ASSERT_TRUE (file.replaceWithText ("{}"));
    ChildProcess source ({ { "/usr/bin/python3", QUOREL_TEST_TOOLS "/file-drag-source.py", file.getFullPathName().toStdString() }, { { "DISPLAY", display.name() } } });
    const auto sourceWindow = client->screen.waitForWindow ("file drag source", source.pid(), 10000);
    ASSERT_TRUE (sourceWindow.has_value());
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "windowmove", "--sync", std::to_string (sourceWindow->id), "1150", "690" }).status, std::optional<int> (0));
    const auto moved = client->screen.waitForWindow ("file drag source", source.pid(), 1000);
    ASSERT_TRUE (moved.has_value());

    ASSERT_TRUE (client->drag (moved->bounds.getPosition() + juce::Point<int> (30, 30) - client->window.bounds.getPosition(), dropSpot));
    EXPECT_TRUE (reported ("drop", 10s, [] (const juce::var& r) { return r["types"].indexOf ("text/uri-list") >= 0; }).isObject());
}

// On a busy machine, a page with a menu of its own keeps the mouse as well as the keys when another
// program's window was active in between: clicks, typing into a clicked field, right-clicks and
// drags all reach it. Once the view's own menu has been shown on a page, the engine offers the
// view an empty menu at every right-click that the page keeps for itself; a menu of the view shown
// there would take the pointer, and every press went to it instead of the page until the page was
// loaded again, while the keys, given back with the window, still reached the page.
TEST_F (BrowserFeatures, ThePageKeepsTheMouseWhenAnotherWindowWasActiveOnABusyMachine)
{
    startOnThePage();

    // Both cores kept busy, by processes that end with the test.
    std::vector<std::unique_ptr<ChildProcess>> busy;

    for (int i = 0; i < 2; ++i)
        busy.push_back (std::make_unique<ChildProcess> (ChildProcess::Options { { "/bin/sh", "-c", "while :; do :; done" } }));

    // Another program's window, beside the client's.
    const auto file = home.folder().getChildFile ("cues.json");
    ASSERT_TRUE (file.replaceWithText ("{}"));
    ChildProcess other ({ { "/usr/bin/python3", QUOREL_TEST_TOOLS "/file-drag-source.py", file.getFullPathName().toStdString() }, { { "DISPLAY", display.name() } } });
    const auto otherWindow = client->screen.waitForWindow ("file drag source", other.pid(), 20000);
    ASSERT_TRUE (otherWindow.has_value());
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "windowmove", "--sync", std::to_string (otherWindow->id), "1150", "690" }).status, std::optional<int> (0));

    // The view's own menu, once, where the page has none of its own; Escape closes it.
    const auto underTheMenu = pageSpot + juce::Point<int> (40, 25);
    const auto page = client->pixel (underTheMenu);
    ASSERT_TRUE (client->moveMouse (pageSpot));
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "click", "3" }).status, std::optional<int> (0));
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return client->pixel (underTheMenu) != page; }, 15s));
    ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "key", "Escape" }).status, std::optional<int> (0));
    ASSERT_TRUE (client->shows (underTheMenu, page));

    const auto activateTheOtherWindow = [&] {
        return display.run ({ "/usr/bin/xdotool", "windowactivate", "--sync", std::to_string (otherWindow->id) }).status == std::optional<int> (0);
    };

    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE (round);
        const auto letter = std::string (1, (char) ('w' + round)); // keys the page takes no action on

        ASSERT_TRUE (client->moveMouse (ownMenuSpot));
        ASSERT_EQ (display.run ({ "/usr/bin/xdotool", "click", "3" }).status, std::optional<int> (0));
        EXPECT_TRUE (reported ("own context menu").isObject());

        // The client's window is active again, and the page has the keyboard.
        ASSERT_TRUE (activateTheOtherWindow());
        EXPECT_TRUE (pageHasTheKeyboard());

        // A click into the field (which the right-click took the focus from) and a key.
        ASSERT_TRUE (client->click (fieldSpot));
        ASSERT_TRUE (press ({ "End", letter }));
        EXPECT_TRUE (reported ("input", 5s, [&] (const juce::var& r) { return r["value"].toString().endsWith (letter); }).isObject());

        // A drag inside the page.
        ASSERT_TRUE (client->drag (dragSpot, dropSpot));
        EXPECT_TRUE (reported ("drop", 10s, [] (const juce::var& r) { return r["data"] == juce::var ("cue 1"); }).isObject());
    }
}

// Cookies, local storage and IndexedDB are kept across a restart, the cookies in the client's own
// data folder.
TEST_F (BrowserFeatures, CookiesAndStorageOutliveARestart)
{
    startOnThePage();
    quitClient();
    EXPECT_TRUE (home.folder().getChildFile (".local/share/quorel-client/cookies.sqlite").existsAsFile());

    start (connecting());
    EXPECT_TRUE (reported ("loaded", 15s, [] (const juce::var& r) { return (int) r["visits"] == 2 && (int) r["cookieVisits"] == 2; }).isObject());
}

// A cookie store that is damaged, far too large or another user's is told of and left as it is;
// the page works, with its cookies for the run.
TEST_F (BrowserFeatures, AnUnusableCookieStoreIsToldOfAndLeftAlone)
{
    const auto store = home.folder().getChildFile (".local/share/quorel-client/cookies.sqlite");
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* told;
    } cases[] = {
        { "damaged", [&] { store.replaceWithText ("not a database"); }, "is damaged" },
        { "huge", [&] { store.create(); truncate (store.getFullPathName().toRawUTF8(), 100ll * 1024 * 1024); }, "is larger than 64 MiB" },
        { "another user's", [&] { store.replaceWithText ("SQLite format 3"); chown (store.getFullPathName().toRawUTF8(), 65534, 65534); chmod (store.getFullPathName().toRawUTF8(), 0644); },
          "belongs to another user" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (store.getParentDirectory().createDirectory());
        c.make();
        struct stat before
        {};
        ASSERT_EQ (stat (store.getFullPathName().toRawUTF8(), &before), 0);

        startOnThePage();
        EXPECT_TRUE (logged (c.told));
        quitClient();

        struct stat after
        {};
        ASSERT_EQ (stat (store.getFullPathName().toRawUTF8(), &after), 0);
        EXPECT_EQ (after.st_size, before.st_size);
        EXPECT_EQ (after.st_uid, before.st_uid);

        // The operator's own file is kept private like the rest; another user's is not touched.
        EXPECT_EQ (after.st_mode, before.st_uid == getuid() ? before.st_mode & ~077u : before.st_mode);
        EXPECT_EQ (after.st_mtime, before.st_mtime);
        store.deleteFile();
    }
}

// What the pages keep (cookies, storage, caches) is the operator's alone, whatever the umask: its
// folders 0700 and its files 0600 from the first start, and a folder left open by an earlier
// version is closed at the next.
TEST_F (BrowserFeatures, WhatThePagesKeepIsPrivate)
{
    const auto data = home.folder().getChildFile (".local/share/quorel-client");
    const auto earlier = data.getChildFile ("earlier/left-open.txt");
    ASSERT_TRUE (earlier.getParentDirectory().createDirectory() && earlier.replaceWithText ("cookie"));
    chmod (data.getFullPathName().toRawUTF8(), 0755);
    chmod (earlier.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    chmod (earlier.getFullPathName().toRawUTF8(), 0644);

    const auto previous = umask (022);
    startOnThePage();
    quitClient();
    umask (previous);

    int looked = 0;

    for (const auto& folder : { data, home.folder().getChildFile (".cache/quorel-client") })
    {
        SCOPED_TRACE (folder.getFullPathName());

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            struct stat info
            {};
            ASSERT_EQ (lstat (entry.getFile().getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_EQ (info.st_mode & 077, 0u) << entry.getFile().getFullPathName() << " is " << std::oct << (info.st_mode & 0777);
            ++looked;
        }

        struct stat info
        {};
        ASSERT_EQ (stat (folder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0700u);
    }

    EXPECT_GT (looked, 3) << "cookies, storage and caches were written";
}

// When the server is lost and found again, a page that asks before it is left keeps what the
// operator entered: it is never loaded again (the page reconnects by itself, or the reload answers
// "stay"), and the strip goes as soon as the server answers.
TEST_F (BrowserFeatures, AReconnectionKeepsAPageWithUnsavedWork)
{
    startOnThePage();
    ASSERT_TRUE (press ({ "u" }));
    ASSERT_TRUE (reported ("unsaved work").isObject());
    ASSERT_TRUE (client->click (fieldSpot));
    ASSERT_TRUE (press ({ "c", "u", "e" }));
    ASSERT_TRUE (reported ("input", 5s, [] (const juce::var& r) { return r["value"] == "cue"; }).isObject());

    director.command ("http off");
    ASSERT_TRUE (client->shows (stripOverThePage, lostStrip, 15s));
    director.command ("http on");
    EXPECT_TRUE (client->shows (stripOverThePage, pageBackground, 20s));
    EXPECT_TRUE (logged ("not loaded again"));
    EXPECT_TRUE (reported ("loaded", 0ms).isVoid());

    // What was typed is still there: the field takes the next key after it.
    ASSERT_TRUE (client->click (fieldSpot));
    ASSERT_TRUE (press ({ "End", "s" }));
    EXPECT_TRUE (reported ("input", 5s, [] (const juce::var& r) { return r["value"] == "cues"; }).isObject());
}

// The window's close button asks a page with unsaved work first, as a browser does: staying keeps
// the client and the page, leaving quits it. A page without unsaved work closes at once.
TEST_F (BrowserFeatures, ClosingTheWindowAsksAPageWithUnsavedWork)
{
    const auto closeTheWindow = [&] { return display.run ({ "/usr/bin/wmctrl", "-c", "Quorel Client" }).status == std::optional<int> (0); };

    startOnThePage();
    ASSERT_TRUE (press ({ "u" }));
    ASSERT_TRUE (reported ("unsaved work").isObject());

    // WebKit asks over the page: Escape stays, Return leaves.
    ASSERT_TRUE (closeTheWindow());
    ASSERT_TRUE (logged ("the page asks before it is closed"));
    ASSERT_TRUE (press ({ "Escape" }));
    EXPECT_FALSE (client->process.waitForExit (3s).has_value()) << "the client quit";
    EXPECT_TRUE (pageHasTheKeyboard());

    ASSERT_TRUE (closeTheWindow());
    EXPECT_TRUE (MessageThread::waitUntil ([&] {
        const auto lines = client->process.outputLines();
        return std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("the page asks before it is closed") != std::string::npos; }) == 2;
    },
                                           10s));
    ASSERT_TRUE (press ({ "Return" }));
    EXPECT_EQ (client->process.waitForExit (10s), std::optional<int> (0));
    client.reset();

    startOnThePage();
    ASSERT_TRUE (closeTheWindow());
    EXPECT_EQ (client->process.waitForExit (5s), std::optional<int> (0));
    EXPECT_FALSE (logged ("the page asks before it is closed", 0s));
    client.reset();
}

// The page's file chooser, without a session bus or dconf, opens and closes without a word on
// standard error from GTK or dconf.
TEST_F (BrowserFeatures, AFileChooserLeavesStandardErrorQuiet)
{
    auto options = connecting();
    options.environment["XDG_RUNTIME_DIR"] = home.folder().getFullPathName().toStdString();
    options.unsetEnvironment = { "DBUS_SESSION_BUS_ADDRESS" };
    start (options);
    ASSERT_TRUE (reported ("loaded").isObject());
    ASSERT_TRUE (pageHasTheKeyboard());
    const auto webChild = client->webChild();
    ASSERT_TRUE (webChild.has_value());

    // GTK builds its first chooser slowly on a busy machine.
    ASSERT_TRUE (press ({ "9" }));
    const auto chooser = client->screen.waitForWindow ("Select File", *webChild, 30000);
    ASSERT_TRUE (chooser.has_value());
    ASSERT_EQ (display.run ({ "/usr/bin/wmctrl", "-c", "Select File" }).status, std::optional<int> (0));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return client->screen.findWindows ("Select File").empty(); }, 5s));
    EXPECT_EQ (client->quit(), std::optional<int> (0));

    for (const auto& line : client->process.outputLines())
        for (const auto* noise : { "Gtk-", "GLib-", "dconf", "GdkPixbuf-", "-WARNING **", "-CRITICAL **" })
            EXPECT_EQ (line.find (noise), std::string::npos) << line;

    client.reset();
}
} // namespace
