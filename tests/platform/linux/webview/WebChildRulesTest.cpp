#include "platform/linux/webview/ContextMenuRule.h"
#include "platform/linux/webview/DownloadLimit.h"
#include "platform/linux/webview/DownloadName.h"
#include "platform/linux/webview/HandOffLimit.h"
#include "platform/linux/webview/MessageBudget.h"
#include "platform/linux/webview/OriginRule.h"
#include "platform/linux/webview/PageMessageRule.h"
#include "platform/linux/webview/WindowLimits.h"
#include "shared/Utf8.h"

#include <gtest/gtest.h>

#include <set>

// The session's pages are those of the server the client loaded (host and port); blank documents
// are the page's own; nothing else is, and only web pages ever go to the desktop's browser.
TEST (OriginRule, OnlyTheServersOwnPagesAreTheSessions)
{
    const struct
    {
        const char* url;
        const char* origin;
    } origins[] = {
        { "http://127.0.0.1:51561", "http://127.0.0.1:51561" },
        { "HTTP://Stage.Local:51561/editor?x=1#top", "http://stage.local:51561" },
        { "http://10.0.0.5/", "http://10.0.0.5:80" },
        { "https://10.0.0.5/", "https://10.0.0.5:443" },
        { "http://user:pass@10.0.0.5:051561/", "http://10.0.0.5:51561" },
        { "http://[::1]:8080/", "http://[::1]:8080" },
        { "http://10.0.0.5:99999999/", "" },
        { "http://10.0.0.5:80x/", "" },
        { "data:text/html,hello", "" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "http:/10.0.0.5", "" },
    };

    for (const auto& o : origins)
        EXPECT_EQ (OriginRule::originOf (o.url), o.origin) << o.url;

    const std::string session = "http://127.0.0.1:51561";
    EXPECT_TRUE (OriginRule::isOfOrigin ("http://127.0.0.1:51561/flows", session));
    EXPECT_TRUE (OriginRule::isOfOrigin ("about:blank", session));
    EXPECT_TRUE (OriginRule::isOfOrigin ("", session));
    EXPECT_TRUE (OriginRule::isOfOrigin ("blob:http://127.0.0.1:51561/4f1e", session));
    EXPECT_FALSE (OriginRule::isOfOrigin ("http://127.0.0.1:1880/", session));
    EXPECT_FALSE (OriginRule::isOfOrigin ("http://127.0.0.3:51561/", session));
    EXPECT_FALSE (OriginRule::isOfOrigin ("https://127.0.0.1:51561/", session));
    EXPECT_FALSE (OriginRule::isOfOrigin ("data:text/html,x", session));
    EXPECT_FALSE (OriginRule::isOfOrigin ("http://127.0.0.1:51561/", "")) << "no page of the client's yet";

    EXPECT_TRUE (OriginRule::mayBeHandedOver ("https://example.org/manual"));
    EXPECT_FALSE (OriginRule::mayBeHandedOver ("data:text/html,x"));
    EXPECT_FALSE (OriginRule::mayBeHandedOver ("file:///home"));
    EXPECT_FALSE (OriginRule::mayBeHandedOver ("http://example.org/a b"));
    EXPECT_FALSE (OriginRule::mayBeHandedOver ("http://example.org/\n--help"));
}

// A download's name is the suggested one made safe, cut by bytes (never inside a letter), and
// never one that is taken.
TEST (DownloadName, SafeShortAndFree)
{
    const struct
    {
        const char* suggested;
        const char* name;
    } names[] = {
        { "flows.json", "flows.json" },
        { "../../.bashrc", "bashrc" },
        { "/etc/passwd", "passwd" },
        { "a\\b.txt", "b.txt" },
        { "line\nbreak.txt", "line_break.txt" },
        { "...", "download" },
        { "", "download" },
        { "bad\xff.txt", "bad_.txt" },
    };

    for (const auto& n : names)
        EXPECT_EQ (DownloadName::safeName (n.suggested), n.name) << n.suggested;

    // 150 "é" are 300 bytes: longer than a file name may be once the engine adds its suffix.
    std::string accents;

    for (int i = 0; i < 150; ++i)
        accents += "\xc3\xa9";

    const auto cut = DownloadName::safeName (accents + ".json");
    EXPECT_LE (cut.size(), DownloadName::maxNameBytes);
    EXPECT_EQ (cut.substr (cut.size() - 5), ".json");
    EXPECT_TRUE (Utf8::isWellFormedText (reinterpret_cast<const std::uint8_t*> (cut.data()), cut.size()));

    std::set<std::string> taken { "flows.json", "flows (1).json" };
    const auto isTaken = [&] (const std::string& name) { return taken.count (name) > 0; };
    EXPECT_EQ (DownloadName::freeName ("flows.json", isTaken), "flows (2).json");
    EXPECT_EQ (DownloadName::freeName ("show.qshow", isTaken), "show.qshow");

    taken = { cut };
    const auto next = DownloadName::freeName (accents + ".json", isTaken);
    EXPECT_LE (next.size(), DownloadName::maxNameBytes);
    EXPECT_NE (next.find (" (1).json"), std::string::npos);

    EXPECT_EQ (DownloadName::freeName ("x", [] (const std::string&) { return true; }), "") << "nothing is free";
}

// The view's own menu edits and copies but never navigates, and never shows over a page's own.
TEST (ContextMenuRule, EditsAndCopiesButNeverNavigates)
{
    using Item = ContextMenuRule::Item;
    const struct
    {
        const char* what;
        std::vector<Item> offered;
        std::vector<bool> keep;
        bool addSelectAll;
    } cases[] = {
        { "a browser's menu on a page", { Item::navigates, Item::navigates, Item::separator, Item::other, Item::separator, Item::other }, { false, false, false, true, true, true }, true },
        { "an editing menu", { Item::other, Item::other, Item::separator, Item::selectAll }, { true, true, true, true }, false },
        { "separators that separate nothing", { Item::separator, Item::navigates, Item::separator, Item::separator, Item::other, Item::separator }, { false, false, false, false, true, false }, true },
        { "a link's menu", { Item::navigates, Item::navigates, Item::other, Item::other }, { false, false, true, true }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = ContextMenuRule::decide (c.offered);
        EXPECT_TRUE (outcome.show);
        EXPECT_EQ (outcome.keep, c.keep);
        EXPECT_EQ (outcome.addSelectAll, c.addSelectAll);
    }

    EXPECT_FALSE (ContextMenuRule::decide ({}).show) << "a page with a menu of its own gets none of the view's";
}

// What a page sends is taken within a budget of its own per kind; deep nesting is seen without
// parsing; the framework's calls are told apart from events.
TEST (PageMessageRule, BoundsWhatAPageSends)
{
    MessageBudget budget (1000, 0);
    int taken = 0;

    for (int i = 0; i < 1000; ++i)
        taken += budget.take (0) ? 1 : 0;

    EXPECT_EQ (taken, 250) << "a quarter of a second's worth at once";
    EXPECT_FALSE (budget.take (0));
    EXPECT_TRUE (budget.take (1)) << "one more a millisecond";
    EXPECT_FALSE (budget.take (1));

    MessageBudget wrapped (1000, 0xfffffff0u);
    EXPECT_TRUE (wrapped.take (0xfffffff0u));
    EXPECT_TRUE (wrapped.take (10)) << "the millisecond counter wraps";

    EXPECT_FALSE (PageMessageRule::isNestedDeeperThan (std::string (128, '[') + std::string (128, ']'), 128));
    EXPECT_TRUE (PageMessageRule::isNestedDeeperThan (std::string (129, '[') + std::string (129, ']'), 128));
    EXPECT_TRUE (PageMessageRule::isNestedDeeperThan (std::string (100000, '['), 128)) << "unclosed";
    EXPECT_FALSE (PageMessageRule::isNestedDeeperThan ("{\"a\":\"" + std::string (500, '[') + "\"}", 128)) << "inside a string";
    EXPECT_FALSE (PageMessageRule::isNestedDeeperThan ("[\"\\\"" + std::string (500, '{') + "\"]", 128)) << "an escaped quote";

    EXPECT_TRUE (PageMessageRule::isNativeCall ("{\"eventId\":\"__juce__invoke\",\"payload\":{}}"));
    EXPECT_FALSE (PageMessageRule::isNativeCall ("{\"eventId\":\"cue\",\"payload\":\"__juce__invoke\"}"));
}

// A page of another server goes to the desktop's browser only after the user's click or key, one
// for each, a few a minute, and never with more than two openers starting.
TEST (HandOffLimit, OnlyWhatTheUserAskedForOneForEachClick)
{
    using Verdict = HandOffLimit::Verdict;
    HandOffLimit limit;
    EXPECT_EQ (limit.ask (true, 1000), Verdict::tooMany) << "the engine's word alone, no click of the user's";
    limit.userActed();
    EXPECT_EQ (limit.ask (false, 1000), Verdict::noGesture) << "a timer's";
    EXPECT_EQ (limit.ask (true, 1000), Verdict::handOver);
    EXPECT_EQ (limit.ask (true, 1001), Verdict::tooMany) << "a thousand window.open from one click";

    limit.userActed();
    EXPECT_EQ (limit.ask (true, 1100), Verdict::handOver) << "the next click, however soon";
    limit.userActed();
    EXPECT_EQ (limit.ask (true, 1200), Verdict::tooMany) << "two openers still starting";
    limit.openerEnded();
    limit.openerEnded();

    for (std::uint32_t t = 2000; t < 6000; t += 1000)
    {
        limit.userActed();
        EXPECT_EQ (limit.ask (true, t), Verdict::handOver);
        limit.openerEnded();
    }

    limit.userActed();
    EXPECT_EQ (limit.ask (true, 30000), Verdict::tooMany) << "six a minute";
    EXPECT_EQ (limit.ask (true, 61000), Verdict::handOver) << "the first of them is a minute old, and the click is still unused";
}

// A page saves ten downloads a minute; a flood beyond is told once, and once after each download
// saved since.
TEST (DownloadLimit, TenAMinuteAndAFloodToldOnce)
{
    using Verdict = DownloadLimit::Verdict;
    DownloadLimit limit;

    for (std::uint32_t t = 1000; t < 1010; ++t)
        EXPECT_EQ (limit.ask (t), Verdict::save);

    EXPECT_EQ (limit.ask (2000), Verdict::refuseAndTell);

    for (std::uint32_t t = 2001; t < 3000; t += 10)
        EXPECT_EQ (limit.ask (t), Verdict::refuseQuietly);

    EXPECT_EQ (limit.ask (61000), Verdict::save) << "the first is a minute old";
    EXPECT_EQ (limit.ask (61000), Verdict::refuseAndTell);
}

// A window of the page's is the size it asks for, within the screen's work area.
TEST (WindowLimits, TheScreenHoldsEveryWindow)
{
    const WindowLimits::Size screen { 1920, 1040 };
    EXPECT_EQ (WindowLimits::fit ({ 400, 300 }, screen).width, 400);
    EXPECT_EQ (WindowLimits::fit ({ 5000, 5000 }, screen).width, 1920);
    EXPECT_EQ (WindowLimits::fit ({ 5000, 5000 }, screen).height, 1040);
    EXPECT_EQ (WindowLimits::fit ({ 0, 0 }, screen).width, WindowLimits::defaultWidth);
    EXPECT_EQ (WindowLimits::fit ({ 1, 1 }, screen).height, WindowLimits::minHeight);
    EXPECT_EQ (WindowLimits::fit ({ 5000, 5000 }, {}).width, WindowLimits::defaultWidth) << "no screen known";
}
