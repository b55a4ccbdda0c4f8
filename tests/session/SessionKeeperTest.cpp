/*
 * Drives SessionKeeper through scripted event sequences and checks everything it does against an
 * expected transcript. Harness wires each of the keeper's callbacks to a lambda that appends one
 * text line to lines, and it stands in for the connection, the alarm, the screen and the status
 * line. step() turns a short text command into a call on the keeper, on the registry, on the fake
 * clock or on a flag. Each Case pairs a list of steps with the lines it expects, and the single
 * test runs every case on a fresh Harness and compares the whole transcript, so both the content
 * and the order of the keeper's calls are checked.
 */
#include "session/SessionKeeper.h"

#include <gtest/gtest.h>

namespace
{
// Written as UTF-8 bytes; said() replaces every occurrence with three ASCII dots, so the expected
// lines in the cases can be typed as plain text.
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

// The keeper with everything around it played by the test: the connection (which says
// "Connecting to..." as soon as it is asked to connect, as the real one does), the alarm, the
// screen and the panel's line. Everything the keeper does is written down as one line, in order.
struct Harness final
{
    Harness()
    {
        keeper.connectTo = [this] (const juce::String& address, const QuorelSession& session) {
            said ("connect " + address + (session.id.isNotEmpty() ? " " + session.id : juce::String()));
            keeper.statusShown ("Connecting to " + (session.name.isNotEmpty() ? session.name + " (" + address + ")" : address) + ellipsis);
        };
        keeper.followMove = [this] { said ("follow"); };
        keeper.isConnecting = [this] { return busy; };
        // setAlarm and cancelAlarm keep alarmSet in step with the keeper's requests, and the ring
        // step relies on that flag to decide whether an alarm is pending.
        keeper.setAlarm = [this] (int delayMs) {
            alarmSet = true;
            said ("alarm " + juce::String (delayMs));
        };
        keeper.cancelAlarm = [this] {
            alarmSet = false;
            said ("alarm off");
        };
        // An empty detail leaves out the " | " part, so a bare headline and a headline with detail
        // record differently.
        keeper.showScreen = [this] (const juce::String& headline, const juce::String& detail) {
            said ("screen " + headline + (detail.isNotEmpty() ? " | " + detail : juce::String()));
        };
        keeper.hideScreen = [this] { said ("screen off"); };
        keeper.showStatus = [this] (const juce::String& text) { said ("status " + text); };
        keeper.hideStatus = [this] { said ("status off"); };
        // Only the title is recorded, so the expected lines do not depend on the message body.
        keeper.warn = [this] (const juce::String& title, const juce::String&) { said ("warn " + title); };
    }

    void said (const juce::String& line) { lines.push_back (line.replace (ellipsis, "...").toStdString()); }

    // One step of a case, written as the event it stands for (see the cases below).
    void step (const juce::String& text)
    {
        // The first word picks the event and the remainder is its argument; with no space,
        // upToFirstOccurrenceOf returns the whole text and fromFirstOccurrenceOf an empty string,
        // so "page" or "list" get an empty rest.
        const auto what = text.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = text.fromFirstOccurrenceOf (" ", false, false);

        // "show on" and "show on over the page" both turn show mode on, and only the second passes
        // true as the second argument; "show off" matches neither startsWith test and turns it
        // off.
        if (what == "show")
            keeper.setShowMode (rest.startsWith ("on"), rest.endsWith ("over the page"));
        else if (what == "wait-for")
            keeper.waitForSession (rest.replace ("_", " "));
        else if (what == "heard")
        {
            // Records heard in one batch: "id Name address [version]", separated by commas.
            for (const auto& record : juce::StringArray::fromTokens (rest, ",", ""))
            {
                const auto words = juce::StringArray::fromTokens (record.trim(), " ", "");
                QuorelSession session;
                session.id = words[0];
                session.name = words[1].replace ("_", " ");
                session.ipAddress = words[2];
                session.version = words.size() > 3 ? words[3] : "1.4.0";
                // Every record in the batch is stored under the same clock value before the keeper
                // is told once, so it sees the whole batch together, as in the case where b and a
                // share the name Stage.
                registry.hear (session, clock);
            }

            keeper.sessionsHeard();
        }
        else if (what == "silence")
        {
            // Everything heard so far falls silent for longer than the list keeps it.
            clock += SessionRegistry::expiryMs + 1;
            // Only the registry is expired here and the keeper is not told, so the sessions vanish
            // silently before the next event.
            registry.expire (clock);
        }
        else if (what == "connecting")
        {
            // The operator's connection, which the connection then says it makes.
            const auto words = juce::StringArray::fromTokens (rest, " ", "");
            // The second word is a session id looked up in the registry; when it is absent,
            // words[1] is an empty string and an empty QuorelSession is passed, and the status
            // line then names only the address.
            keeper.connecting (words[0], registry.count (words[1]) > 0 ? registry.at (words[1]) : QuorelSession {});
            keeper.statusShown ("Connecting to " + words[0] + ellipsis);
        }
        else if (what == "reopening")
            keeper.reopening (rest);
        else if (what == "status")
            keeper.statusShown (rest);
        else if (what == "status-off")
            keeper.statusHidden();
        else if (what == "page")
            keeper.pageShown();
        else if (what == "panel")
            keeper.panelShown();
        else if (what == "lost")
            keeper.serverLost (rest);
        else if (what == "back")
            keeper.serverBack();
        else if (what == "failed")
            said (keeper.failed (rest, "Quorel Client could not connect.\n\nPlease try again.") ? "no box" : "box");
        else if (what == "list")
            keeper.operatorTookTheList();
        else if (what == "cancel")
            keeper.cancelled();
        else if (what == "busy")
            busy = rest == "on";
        else if (what == "ring")
        {
            // std::exchange reads and clears alarmSet in one step, so a ring reaches the keeper
            // only when an alarm is pending and each alarm rings at most once; otherwise "no
            // alarm" is recorded.
            if (std::exchange (alarmSet, false))
                keeper.alarmRang();
            else
                said ("no alarm");
        }
        else
            FAIL() << "no such step: " << text;
    }

    std::vector<std::string> lines;
    // Fake time in milliseconds, passed to the registry on every hear and expire; only the silence
    // step moves it.
    juce::uint32 clock = 1000000;
    SessionRegistry registry;
    bool busy = false, alarmSet = false;
    // Declared after registry because members are initialised in declaration order, so the
    // registry already exists when the keeper is built with it.
    SessionKeeper keeper { registry };
};

// what labels the case in SCOPED_TRACE, steps are fed to Harness::step in order, and said is the
// full expected transcript.
struct Case
{
    const char* what;
    std::vector<juce::String> steps;
    std::vector<juce::String> said;
};

const juce::String stage5 = "Main Stage (10.0.0.5)...";
// Precedes the retry delay shown in whole seconds; the expected alarms after three failures are
// 1000, 1000 and 2000 ms, shown as "1 s." and "2 s.", and lost sessions are followed after 1000,
// 2000 and 4000 ms.
const juce::String failedNow = "Connection failed: Quorel Client could not connect. Trying again in ";
// Detail added to the connecting and waiting screens once a try has failed.
const juce::String lastTry = " | The last try: Connection failed: Quorel Client could not connect.";

// Each case is a sequence of events, and everything the keeper did in answer, in order.
const Case cases[] = {
    { "a named session is waited for, then opened wherever it is announced",
      { "wait-for Main_Stage", "heard other Other 10.0.0.4", "heard ms Main_Stage 10.0.0.7" },
      { "status Waiting for Main Stage...", "connect 10.0.0.7 ms" } },

    { "by its id too; a session too old to connect is told once, as the panel tells it, and not waited for",
      { "wait-for old-1", "heard old-1 Old 10.0.0.8 1.1.0", "heard old-1 Old 10.0.0.8 1.1.0" },
      { "status Waiting for old-1...", "warn Incompatible version", "status off" } },

    { "two sessions of the same name: the first id, every time",
      { "wait-for Stage", "heard b Stage 10.0.0.2, a Stage 10.0.0.3" },
      { "status Waiting for Stage...", "connect 10.0.0.3 a" } },

    { "Cancel stops the waiting",
      { "wait-for Main_Stage", "cancel", "heard ms Main_Stage 10.0.0.7" },
      { "status Waiting for Main Stage...", "status off" } },

    { "without show mode a failure is the message box's, and nothing is tried again",
      { "connecting 10.0.0.5", "status-off", "failed Connection failed", "panel" },
      { "box" } },

    { "in show mode the screen says what is waited for, and a failure is tried again with back-off, never a box",
      { "show on", "wait-for Main_Stage", "heard ms Main_Stage 10.0.0.5", "status-off", "failed Connection failed", "ring", "status-off",
        "failed Connection failed", "ring", "status-off", "failed Connection failed", "ring", "page" },
      { "screen Waiting for Main Stage... | The session has not been heard on this network yet.", "connect 10.0.0.5 ms",
        "screen Connecting to " + stage5, "screen Waiting for " + stage5, "alarm 1000", "screen Waiting for " + stage5 + " | " + failedNow + "1 s.",
        "no box", "connect 10.0.0.5 ms", "screen Connecting to " + stage5 + lastTry, "screen Waiting for " + stage5 + lastTry, "alarm 1000",
        "screen Waiting for " + stage5 + " | " + failedNow + "1 s.", "no box", "connect 10.0.0.5 ms", "screen Connecting to " + stage5 + lastTry,
        "screen Waiting for " + stage5 + lastTry, "alarm 2000", "screen Waiting for " + stage5 + " | " + failedNow + "2 s.", "no box",
        "connect 10.0.0.5 ms", "screen Connecting to " + stage5 + lastTry, "screen off" } },

    { "a session that is heard again is tried at once, not after its back-off, wherever it is announced",
      { "show on", "heard ms Main_Stage 10.0.0.5", "connecting 10.0.0.5 ms", "status-off", "silence", "failed Connection failed", "ring",
        "status-off", "failed Connection failed", "heard ms Main_Stage 10.0.0.6" },
      { "screen Waiting for " + stage5, "screen Connecting to 10.0.0.5...", "screen Waiting for " + stage5, "alarm 1000",
        "screen Waiting for " + stage5 + " | " + failedNow + "1 s.", "no box", "connect 10.0.0.5", "screen Connecting to 10.0.0.5..." + lastTry,
        "screen Waiting for " + stage5 + lastTry, "alarm 1000", "screen Waiting for " + stage5 + " | " + failedNow + "1 s.", "no box", "alarm off",
        "connect 10.0.0.6 ms", "screen Connecting to Main Stage (10.0.0.6)..." + lastTry } },

    { "a page that went by itself is tried again; the stored page too",
      { "show on", "reopening http://10.0.0.5:51561/", "status Connecting to 10.0.0.5...", "status-off", "panel", "ring" },
      { "screen Waiting for 10.0.0.5...", "screen Connecting to 10.0.0.5...", "screen Waiting for 10.0.0.5...", "alarm 1000", "connect 10.0.0.5",
        "screen Connecting to 10.0.0.5..." } },

    { "a load under way is never replaced by a try",
      { "show on", "connecting 10.0.0.5", "status-off", "failed Connection failed", "busy on", "ring", "busy off", "ring" },
      { "screen Waiting for 10.0.0.5...", "screen Connecting to 10.0.0.5...", "screen Waiting for 10.0.0.5...", "alarm 1000",
        "screen Waiting for 10.0.0.5... | " + failedNow + "1 s.", "no box", "alarm 1000", "connect 10.0.0.5", "screen Connecting to 10.0.0.5..." + lastTry } },

    { "once the operator has taken the list, nothing is done by itself",
      { "show on over the page", "connecting 10.0.0.5", "status-off", "page", "panel", "list", "ring", "failed Connection failed" },
      { "alarm 1000", "screen Waiting for 10.0.0.5...", "alarm off", "screen off", "no alarm", "no box" } },

    { "turned on over the list, it waits for the operator's page",
      { "show on", "panel", "failed Connection failed", "connecting 10.0.0.5" },
      { "no box", "screen Waiting for 10.0.0.5...", "screen Connecting to 10.0.0.5..." } },

    { "in show mode a session announced elsewhere is followed there, again while it is still lost; never without show mode",
      { "connecting 10.0.0.5 ms", "page", "lost 10.0.0.9", "show on over the page", "lost", "lost 10.0.0.9", "lost 10.0.0.9", "ring", "ring",
        "back", "ring" },
      { "alarm 1000", "follow", "alarm 2000", "follow", "alarm 4000", "follow", "alarm off", "no alarm" } },

    { "show mode turned off moves the words from the screen to the panel's line",
      { "show on", "wait-for Main_Stage", "show off" },
      { "screen Waiting for Main Stage... | The session has not been heard on this network yet.", "status Waiting for Main Stage...",
        "screen off" } },
};

// A single test runs every case, and SCOPED_TRACE names the failing one in the report.
TEST (SessionKeeper, FollowsItsRules)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh Harness per case keeps the keeper, registry, clock, flags and transcript of one
        // case from reaching the next.
        Harness harness;

        for (const auto& step : c.steps)
            harness.step (step);

        std::vector<std::string> expected;

        for (const auto& line : c.said)
            expected.push_back (line.toStdString());

        // Comparing the vectors whole checks both which calls were made and their order, so an
        // extra, missing or reordered line fails the case.
        EXPECT_EQ (harness.lines, expected);
    }
}
} // namespace
