/*
 * Drives SessionConnection through scripted events and compares everything it does with an
 * expected transcript. Harness plays the web view, the server probe, the clock and the stored
 * page, plus a second probe for the main that a backup stands in for, a SessionRegistry and
 * BackupPairs kept in a temporary file; every call becomes one text line. A step string names an
 * event, and step turns it into the matching SessionConnection call or state change; "wait" moves
 * the clock, expires silent sessions and rings the alarms that are due. Each case runs on a fresh
 * Harness, and a second test reads which sessions the connection asks to keep listed.
 */
#include "session/SessionConnection.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Alarm = SessionConnection::Alarm;
// Status texts have this character replaced by three dots, so the expected lines in the cases stay
// plain ASCII.
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

// The connection with everything around it played by the test: the web view, the server probe,
// the clock and the stored page, and the owner that shows what it is told. Everything the
// connection does is written down as one line, in order.
struct Harness final : SessionConnection::View,
                       SessionConnection::ServerWatch,
                       SessionConnection::Timing,
                       SessionConnection::StoredPage
{
    // Every callback of the connection is wired to a said line before any step runs, so nothing it
    // shows or asks for is left out of the transcript.
    Harness()
    {
        connection.showPage = [this] { said ("page"); };
        // The second argument is not recorded; a panel shown with a session selected reads "panel
        // <id>".
        connection.showPanel = [this] (const juce::String& session, const juce::String&) { said (session.isEmpty() ? "panel" : "panel " + session); };
        connection.showStatus = [this] (const juce::String& text) { said ("status " + text.replace (ellipsis, "...")); };
        connection.hideStatus = [this] { said ("status off"); };
        connection.showStrip = [this] (const SessionConnection::Strip& strip) {
            const auto main = strip.mainName.isEmpty() ? juce::String() : (strip.mainIsBack ? " main " + strip.mainName + " back at " + strip.mainAddress : " for " + strip.mainName);

            // A strip that is not lost is a backup standing in; a lost one adds in order the new
            // address, "answering", the offered backup and the main part.
            if (! strip.lost)
                said ("standing in " + strip.name + main);
            else
                said ("lost " + strip.name + (strip.movedTo.isNotEmpty() ? " moved to " + strip.movedTo : juce::String()) + (strip.answersAgain ? " answering" : "")
                      + (strip.backupAddress.isNotEmpty() ? " backup " + strip.backupName + " at " + strip.backupAddress : juce::String()) + main);
        };
        connection.hideStrip = [this] { said ("strip off"); };
        // An empty name means nothing is live, as after leaving a backup's page for the list.
        connection.showLive = [this] (const juce::String& name, bool isBackup) { said (name.isEmpty() ? "live none" : "live " + name + (isBackup ? " (backup)" : "")); };
        // A pairing changed during a case reaches the connection through this, just as a connect
        // or heard step does.
        pairs.onChange = [this] { connection.pairsChanged(); };
        connection.showForLogin = [this] { said ("view for the login"); };
        connection.warn = [this] (const juce::String& title, const juce::String& message) {
            // Only the first line of a warning is kept, so the expected lines need not carry the
            // rest of the message.
            said ("warn " + title + ": " + message.upToFirstOccurrenceOf ("\n", false, false));
        };
        connection.keepListed = [this] (const juce::StringArray& ids, const juce::StringArray& addresses) {
            kept = ids.joinIntoString (",") + " / " + addresses.joinIntoString (",");
        };
    }

    void said (const juce::String& line) { lines.push_back (line.toStdString()); }

    // The suffix marks a load over a shown page, which may ask to stay, so the cases can tell a
    // reload from a first load.
    void loadPage (const juce::String& url, bool keepAPageThatAsks) override { said ("load " + url + (keepAPageThatAsks ? " keeping a page that asks" : "")); }
    void stopLoading() override { said ("stop"); }
    void watchForActivity() override { said ("watch the page"); }
    // The answer is held until a "checked" step, so other events can happen while a check is under
    // way, as in the case of a replaced load.
    void checkPage (std::function<void (std::optional<bool>)> done) override
    {
        said ("check");
        pendingCheck = std::move (done);
    }

    void watch (const juce::String& host, int port) override { said ("watch " + host + ":" + juce::String (port)); }
    void stopWatching() override { said ("unwatch"); }

    // The probe of the main that a shown backup stands in for.
    struct MainWatch final : SessionConnection::ServerWatch
    {
        explicit MainWatch (Harness& h) : harness (h) {}
        // The "main" prefix tells this probe's lines apart from the shown server's watch and
        // unwatch.
        void watch (const juce::String& host, int port) override { harness.said ("watch main " + host + ":" + juce::String (port)); }
        void stopWatching() override { harness.said ("unwatch main"); }
        Harness& harness;
    };

    juce::uint32 now() override { return clock; }
    // A map keyed by alarm, so setting an alarm again moves its due time rather than adding a
    // second one.
    void set (Alarm alarm, int delayMs) override { alarms[alarm] = clock + (juce::uint32) delayMs; }
    void cancel (Alarm alarm) override { alarms.erase (alarm); }

    // Read by the connection whenever it asks; it follows the "auto" step.
    bool isAutoOn() override { return autoOn; }
    bool hasStoredPage() override { return stored.has_value(); }
    juce::String storedUrl() override { return stored.value_or (juce::String()); }
    // Both store and forget change stored as well as saying a line, so hasStoredPage and storedUrl
    // answer what was last done.
    void store (const juce::String& url) override
    {
        stored = url;
        said ("store " + url);
    }
    void forget() override
    {
        stored.reset();
        said ("forget");
    }

    // One step of a case, written as the event it stands for (see the cases below).
    void step (const juce::String& text)
    {
        // Out-of-range indexes of a juce::StringArray give an empty string, so a step with fewer
        // words reads empty arguments; names with spaces are written with "_".
        const auto words = juce::StringArray::fromTokens (text, " ", "");
        const auto what = words[0];
        const auto argument = words[1];

        // A listed id connects with the registry's address and record. Any other argument is taken
        // as a typed address, with an empty session record.
        if (what == "connect")
        {
            // To a listed session by its id, or to a typed address.
            if (registry.count (argument) > 0)
                connection.connectTo (registry.at (argument).ipAddress, registry.at (argument));
            else
                connection.connectTo (argument, {});
        }
        else if (what == "reopen")
        {
            // Set as at a start that reopens the stored page; after each case it is compared with
            // the case's autoConnectingAfter.
            autoConnecting = true;
            connection.reopenStoredPage (argument);
        }
        else if (what == "finished")
            connection.pageFinished (argument, words[2].isEmpty() ? 200 : words[2].getIntValue());
        else if (what == "checked")
        {
            // The exchange clears the held check, so each check is answered at most once;
            // answering with none under way fails the case.
            auto done = std::exchange (pendingCheck, nullptr);
            ASSERT_TRUE (done != nullptr) << "no check under way";
            // "error" stands for a check that could not be evaluated, "marker" for a page that has
            // the marker, and any other word for a page without it.
            done (argument == "error" ? std::nullopt : std::optional<bool> (argument == "marker"));
        }
        else if (what == "failed")
            connection.loadFailed ("refused");
        else if (what == "ended")
            connection.pageProcessEnded();
        else if (what == "answers" || what == "silent")
            connection.serverAnswered (what == "answers");
        else if (what == "heard")
        {
            // A heard session takes the test's clock as lastSeen, so the "wait" steps age it the
            // same way as the registry's entries.
            QuorelSession session;
            session.id = argument;
            session.name = words[2].replace ("_", " ");
            session.ipAddress = words[3];
            session.lastSeen = clock;
            // The registry hears the session first, so the connection finds it listed when it is
            // told of it.
            registry.hear (session, clock);
            connection.sessionsHeard ({ session });
        }
        else if (what == "wait")
        {
            // Time passes; alarms that are due ring, and the list forgets what fell silent.
            clock += (juce::uint32) argument.getIntValue();
            // Expiry runs before any alarm rings, so an alarm that looks up a session sees the
            // list as it stands at the new time.
            registry.expire (clock);

            for (auto alarm = alarms.begin(); alarm != alarms.end();)
            {
                // The signed difference counts an alarm as due once the clock has reached it, even
                // across a wrap of the 32-bit clock; due at 1000 with the clock at 999 gives -1,
                // not yet due.
                if ((juce::int32) (clock - alarm->second) >= 0)
                {
                    const auto ringing = alarm->first;
                    alarms.erase (alarm);
                    connection.alarmRang (ringing);
                    // The scan starts over after each ring, because alarmRang may set or cancel
                    // alarms. Due alarms therefore ring in the map's key order, not in the order
                    // of their due times.
                    alarm = alarms.begin();
                }
                else
                {
                    // An alarm not yet due stays set for a later wait.
                    ++alarm;
                }
            }
        }
        else if (what == "kept")
            connection.pageKeptItself();
        else if (what == "activity" || what == "reached")
            connection.pageActivity (what == "reached");
        else if (what == "progress")
            connection.loadProgressed (argument.getIntValue());
        else if (what == "arriving")
            connection.loadArriving();
        else if (what == "login")
            connection.loginAsked();
        else if (what == "logged-in" || what == "login-cancelled")
            connection.loginEnded (what == "logged-in");
        else if (what == "glance")
            connection.showPageBehind();
        else if (what == "cancel")
            connection.cancel();
        else if (what == "back")
            connection.backToPanel();
        else if (what == "auto")
        {
            // Only turning Auto off is told to the connection; turning it on is seen the next time
            // the connection asks isAutoOn.
            autoOn = argument == "on";

            if (! autoOn)
                connection.autoTurnedOff();
        }
        else if (what == "there")
            connection.connectWhereAnnounced();
        else if (what == "pair")
        {
            // The second heard session named the backup of the first; a refusal is said.
            const auto why = pairs.set (registry.at (argument), registry.at (words[2]));

            // A refused pair leaves the pairs unchanged, so no change reaches the connection; the
            // reason is said instead.
            if (why.isNotEmpty())
                said ("refused: " + why);
        }
        else if (what == "by-itself")
            pairs.setSwitchByItself (argument, true, words[2].getIntValue());
        else if (what == "switch")
            connection.switchToBackup();
        else if (what == "return")
            connection.returnToMain();
        else if (what == "main")
            connection.mainAnswered (argument == "answers");
        else
            FAIL() << "no such step: " << text;
    }

    // Every line the harness said, in the order it was said, compared whole with the case's
    // expected lines.
    std::vector<std::string> lines;
    std::function<void (std::optional<bool>)> pendingCheck;
    // Starts well above zero, so due times and the intervals of a case never go below the start.
    juce::uint32 clock = 1000000;
    // The due time of each alarm now set; an alarm appears here at most once.
    std::map<Alarm, juce::uint32> alarms;
    bool autoOn = false;
    // Empty when no page is stored; store and forget change it.
    std::optional<juce::String> stored;
    // The last ids and addresses the connection asked to keep listed.
    juce::String kept;
    SessionRegistry registry;
    bool autoConnecting = false;
    // A fresh file for each harness, so pairs made in one case are never read back in another.
    juce::TemporaryFile pairsFile { ".json" };
    BackupPairs pairs { pairsFile.getFile() };
    MainWatch mainWatch { *this };
    // Declared last, so it is built after everything it is given and destroyed first. The harness
    // serves as the view, the server watch, the timing and the stored page, with mainWatch as the
    // probe of a shown backup's main.
    SessionConnection connection { *this, *this, mainWatch, *this, *this, registry, pairs, autoConnecting };
};

struct Case
{
    const char* what;
    // The events of the case, each in the words that step understands.
    std::vector<juce::String> steps;
    // The transcript the connection must produce, line for line.
    std::vector<std::string> said;
    // The value autoConnecting must have once the case has run.
    bool autoConnectingAfter = false;
};

// The page that a connection by address finishes at. A typed or listed connect loads the address
// without the final "/", while a reopen loads this URL as it is stored.
const juce::String page5 = "http://10.0.0.5:51561/";

// Each case is a sequence of events, and everything the connection did in answer, in order.
const Case cases[] = {
    { "a session from the list is checked and shown",
      { "heard main-stage Main_Stage 10.0.0.5", "connect main-stage", "finished " + page5, "checked no-marker" },
      { "status Connecting to Main Stage (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page" } },

    { "a page with the marker is refused, an error status too",
      { "connect 10.0.0.5", "finished " + page5, "checked marker", "connect 10.0.0.5", "finished " + page5 + " 404", "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "panel",
        "warn Connection failed: Quorel Client was not found. Please reinstall Quorel Director.", "status Connecting to 10.0.0.5...",
        "load http://10.0.0.5:51561", "check", "status off", "panel", "warn Connection failed: Quorel Client was not found. Please reinstall Quorel Director." } },

    { "a page that comes from another server is refused, and never stored",
      { "auto on", "connect 10.0.0.5", "finished http://203.0.113.7/login" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "status off", "panel",
        "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a check that cannot be evaluated is asked again, then decided",
      { "connect 10.0.0.5", "finished " + page5, "checked error", "wait 250", "checked error", "wait 250", "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "check", "check", "status off", "watch 10.0.0.5:51561", "page" } },

    { "a check that never can be evaluated is a refusal the user hears of",
      { "connect 10.0.0.5", "finished " + page5, "checked error", "wait 250", "checked error", "wait 250", "checked error", "wait 250",
        "checked error" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "check", "check", "check", "status off", "panel",
        "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a replaced load is not reported, and its check counts for nothing",
      { "connect 10.0.0.5", "finished " + page5, "connect 10.0.0.6", "checked no-marker", "failed" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status Connecting to 10.0.0.6...", "load http://10.0.0.6:51561",
        "status off", "stop", "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a cancelled load stops, and what finishes afterwards is not shown",
      { "connect 10.0.0.5", "cancel", "finished " + page5 },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "status off", "stop" } },

    { "a load that does not finish fails after 10 s",
      { "connect 10.0.0.5", "wait 9999", "wait 1" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "status off", "stop",
        "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "with Auto on an accepted page is stored; with Auto off a stored one is forgotten",
      { "auto on", "connect 10.0.0.5", "finished " + page5, "checked no-marker", "back", "auto off", "connect 10.0.0.6",
        "finished http://10.0.0.6:51561/", "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "store " + page5.toStdString(),
        "watch 10.0.0.5:51561", "page", "stop", "unwatch", "panel", "status Connecting to 10.0.0.6...", "load http://10.0.0.6:51561", "check",
        "status off", "forget", "watch 10.0.0.6:51561", "page" } },

    { "the stored page reopens at start and keeps what is stored",
      { "auto on", "reopen " + page5, "finished " + page5, "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "check", "status off", "store " + page5.toStdString(),
        "watch 10.0.0.5:51561", "page" } },

    { "a stored server that is late is waited for, then opened",
      { "auto on", "reopen " + page5, "failed", "wait 1000", "answers", "wait 1000", "answers", "finished " + page5, "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "status off", "stop", "panel", "status Waiting for 10.0.0.5...",
        "watch 10.0.0.5:51561", "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "check", "status off",
        "store " + page5.toStdString(), "watch 10.0.0.5:51561", "page" } },

    { "turning Auto off gives up waiting",
      { "auto on", "reopen " + page5, "failed", "auto off", "wait 3000", "answers" },
      { "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "status off", "stop", "panel", "status Waiting for 10.0.0.5...",
        "watch 10.0.0.5:51561", "status off", "unwatch" } },

    { "a stored page whose first load is refused leaves the automatic reconnection pending",
      { "reopen " + page5, "finished " + page5, "checked marker", "connect 10.0.0.6", "failed" },
      { "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "check", "status off", "panel",
        "warn Connection failed: Quorel Client was not found. Please reinstall Quorel Director.", "status Connecting to 10.0.0.6...",
        "load http://10.0.0.6:51561", "status off", "stop", "panel" } },

    { "a server lost under its page is reloaded when it answers again",
      { "heard main-stage Main_Stage 10.0.0.5", "connect main-stage", "finished " + page5, "checked no-marker", "silent", "answers",
        "finished " + page5, "checked no-marker" },
      { "status Connecting to Main Stage (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page",
        "watch the page", "lost Main Stage", "load " + page5.toStdString() + " keeping a page that asks", "check", "strip off", "watch 10.0.0.5:51561", "page" } },

    { "a session that comes back from another address is offered there, not followed",
      { "heard main-stage Main_Stage 10.0.0.5", "connect main-stage", "finished " + page5, "checked no-marker", "silent", "wait 2600",
        "heard main-stage Main_Stage 10.0.0.9", "answers", "there", "finished http://10.0.0.9:51561/", "checked no-marker" },
      { "status Connecting to Main Stage (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page",
        "watch the page", "lost Main Stage", "lost Main Stage moved to 10.0.0.9", "load http://10.0.0.9:51561/", "check", "strip off", "watch 10.0.0.9:51561",
        "page" } },

    { "a page whose process ends is loaded again once; a second end within 10 s gives up",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "ended", "finished " + page5, "checked no-marker", "wait 5000", "ended" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page",
        "load " + page5.toStdString() + " keeping a page that asks", "check", "watch 10.0.0.5:51561", "page", "unwatch", "panel",
        "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a page whose process ends every 20 s is given up at the third end within a minute",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "ended", "finished " + page5, "checked no-marker", "wait 20000", "ended",
        "finished " + page5, "checked no-marker", "wait 20000", "ended" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page",
        "load " + page5.toStdString() + " keeping a page that asks", "check", "watch 10.0.0.5:51561", "page",
        "load " + page5.toStdString() + " keeping a page that asks", "check", "watch 10.0.0.5:51561", "page", "unwatch", "panel",
        "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a navigation of the shown page that fails leaves the page as it is",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "failed" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page" } },

    { "a shown page that leaves for a blank page gives the list back",
      { "heard main-stage Main_Stage 10.0.0.5", "connect main-stage", "finished " + page5, "checked no-marker", "finished about:blank" },
      { "status Connecting to Main Stage (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page",
        "stop", "unwatch", "panel main-stage" } },

    { "a page with unsaved work that asks to stay is kept when its server comes back, and the strip goes",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "silent", "answers", "kept", "wait 10000" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "watch the page", "lost 10.0.0.5",
        "load " + page5.toStdString() + " keeping a page that asks", "strip off" } },

    { "the page's way back stops what loads and gives the list back with its session selected",
      { "heard main-stage Main_Stage 10.0.0.5", "connect main-stage", "finished " + page5, "checked no-marker", "silent", "back" },
      { "status Connecting to Main Stage (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page",
        "watch the page", "lost Main Stage", "stop", "strip off", "unwatch", "panel main-stage" } },

    { "a page that tries to reach its server while the server is lost comes back by itself: nothing is loaded",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "silent", "activity", "answers", "answers", "activity", "wait 10000" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "watch the page",
        "lost 10.0.0.5", "lost 10.0.0.5 answering", "watch the page", "strip off" } },

    { "a page answered while the client still sees its server lost is back once the server answers the client: nothing is loaded",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "silent", "activity", "reached", "silent", "reached", "answers", "wait 10000" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "watch the page",
        "lost 10.0.0.5", "watch 10.0.0.5:51561", "strip off" } },

    { "a page that tried but does not come back within a few seconds of its server is loaded again",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "silent", "activity", "answers", "wait 5999", "wait 1" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "watch the page",
        "lost 10.0.0.5", "lost 10.0.0.5 answering", "watch the page", "load " + page5.toStdString() + " keeping a page that asks" } },

    { "the list is a glance: the page behind it comes back as it was, by the key or by Connect on its session, with Auto as it says",
      { "heard main-stage Main_Stage 10.0.0.5", "connect main-stage", "finished " + page5, "checked no-marker", "back", "glance", "back", "auto on",
        "connect main-stage" },
      { "status Connecting to Main Stage (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "stop",
        "unwatch", "panel main-stage", "watch 10.0.0.5:51561", "page", "stop", "unwatch", "panel main-stage", "store " + page5.toStdString(),
        "watch 10.0.0.5:51561", "page" } },

    { "Connect on another session replaces the page behind the list, which is then gone",
      { "connect 10.0.0.5", "finished " + page5, "checked no-marker", "back", "connect 10.0.0.6", "glance" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "stop", "unwatch",
        "panel", "status Connecting to 10.0.0.6...", "load http://10.0.0.6:51561" } },

    { "the 10 s are for silence: a page that arrives is given up to a minute",
      { "connect 10.0.0.5", "progress 10", "wait 9000", "progress 40", "wait 9000", "progress 80", "wait 9000", "finished " + page5, "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "status Loading 10.0.0.5... 10 %", "status Loading 10.0.0.5... 40 %",
        "status Loading 10.0.0.5... 80 %", "check", "status off", "watch 10.0.0.5:51561", "page" } },

    { "a server that answers and then sends its page slowly has a minute, and says so",
      { "connect 10.0.0.5", "wait 3000", "arriving", "wait 50000", "finished " + page5, "checked no-marker", "connect 10.0.0.6", "arriving",
        "wait 59999", "wait 1" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "status Loading 10.0.0.5...", "check", "status off",
        "watch 10.0.0.5:51561", "page", "status Connecting to 10.0.0.6...", "load http://10.0.0.6:51561", "status Loading 10.0.0.6...",
        "status off", "stop", "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a page that arrives for longer than a minute fails",
      { "connect 10.0.0.5", "progress 10", "wait 9000", "progress 20", "wait 9000", "progress 30", "wait 9000", "progress 40", "wait 9000",
        "progress 50", "wait 9000", "progress 60", "wait 9000", "progress 70", "wait 6000" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "status Loading 10.0.0.5... 10 %", "status Loading 10.0.0.5... 20 %",
        "status Loading 10.0.0.5... 30 %", "status Loading 10.0.0.5... 40 %", "status Loading 10.0.0.5... 50 %", "status Loading 10.0.0.5... 60 %",
        "status Loading 10.0.0.5... 70 %", "status off", "stop", "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    { "a login asked for while connecting is shown over the panel and stops the clock; once given, the load goes on",
      { "connect 10.0.0.5", "login", "wait 60000", "logged-in", "finished " + page5, "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "view for the login", "check", "status off", "watch 10.0.0.5:51561", "page" } },

    { "a login that the operator cancels ends the connection with a word of its own, not as a server without the client",
      { "auto on", "reopen " + page5, "login", "wait 30000", "login-cancelled", "finished " + page5 + " 401", "checked no-marker" },
      { "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "view for the login", "check", "status off", "panel",
        "warn Login needed: The page of 10.0.0.5 asks for a user name and password. Without them Quorel Client cannot show it." } },

    { "the operator's Connect while the stored page still loads at start is the operator's: its failure is told",
      { "reopen " + page5, "connect 10.0.0.6", "failed" },
      { "status Connecting to 10.0.0.5...", "load " + page5.toStdString(), "status Connecting to 10.0.0.6...", "load http://10.0.0.6:51561",
        "status off", "stop", "warn Connection failed: Quorel Client could not connect to the Quorel Director session." } },

    // A session with a backup: Main at 10.0.0.5, Backup at 10.0.0.7.
    { "a lost session offers its backup; the backup stands in until the operator returns, however the main comes back",
      { "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main backup", "connect main", "finished " + page5, "checked no-marker",
        "silent", "switch", "finished http://10.0.0.7:51561/", "checked no-marker", "main answers", "main answers", "silent", "return",
        "finished " + page5, "checked no-marker" },
      { "status Connecting to Main (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "live Main", "page",
        "watch the page", "lost Main backup Backup at 10.0.0.7", "load http://10.0.0.7:51561", "check", "watch 10.0.0.7:51561", "live Backup (backup)",
        "watch main 10.0.0.5:51561", "standing in Backup for Main", "page", "standing in Backup main Main back at 10.0.0.5", "watch the page",
        "lost Backup main Main back at 10.0.0.5", "load http://10.0.0.5:51561", "check", "watch 10.0.0.5:51561", "live Main", "unwatch main",
        "strip off", "page" } },

    { "with a switch by itself, the backup is loaded after the pair's delay of loss, never over a page with unsaved work",
      { "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main backup", "by-itself main 3000", "connect main", "finished " + page5,
        "checked no-marker", "silent", "wait 2000", "heard backup Backup 10.0.0.7", "wait 999", "wait 1", "kept", "switch",
        "finished http://10.0.0.7:51561/", "checked no-marker" },
      { "status Connecting to Main (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "live Main", "page",
        "watch the page", "lost Main backup Backup at 10.0.0.7", "load http://10.0.0.7:51561 keeping a page that asks", "load http://10.0.0.7:51561",
        "check", "watch 10.0.0.7:51561", "live Backup (backup)", "standing in Backup for Main", "page" } },

    { "a main that answers again within the delay is kept; the switch is not made later",
      { "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main backup", "by-itself main 3000", "connect main", "finished " + page5,
        "checked no-marker", "silent", "wait 1000", "answers", "finished " + page5, "checked no-marker", "wait 5000" },
      { "status Connecting to Main (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "live Main", "page",
        "watch the page", "lost Main backup Backup at 10.0.0.7", "load http://10.0.0.5:51561/ keeping a page that asks", "check", "strip off",
        "watch 10.0.0.5:51561", "page" } },

    { "a backup not heard when its time comes is switched to as soon as it is heard",
      { "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main backup", "by-itself main 1000", "connect main", "finished " + page5,
        "checked no-marker", "wait 2600", "heard main Main 10.0.0.5", "silent", "wait 1000", "heard backup Backup 10.0.0.7" },
      { "status Connecting to Main (10.0.0.5)...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "live Main", "page",
        "watch the page", "lost Main", "load http://10.0.0.7:51561 keeping a page that asks" } },

    { "a pair of one address, or of a session with itself, is refused; a backup come to share its main's address is not offered",
      { "heard main Main 10.0.0.5", "heard other Other 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main other", "pair main main",
        "pair main backup", "wait 2600", "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.5", "connect main", "finished " + page5,
        "checked no-marker", "silent", "switch", "wait 5000" },
      { "refused: announced from the same address as Main", "refused: a session is not its own backup", "status Connecting to Main (10.0.0.5)...",
        "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "live Main", "page", "watch the page", "lost Main" } },

    { "a page opened by address belongs to the session of its server that has a backup",
      { "heard aaa Other 10.0.0.5", "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main backup", "connect 10.0.0.5",
        "finished " + page5, "checked no-marker", "silent" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "live Main", "watch 10.0.0.5:51561", "page",
        "watch the page", "lost Main backup Backup at 10.0.0.7" } },

    { "a session with a backup heard only after its page was lost is offered then",
      { "heard main Main 10.0.0.9", "heard backup Backup 10.0.0.7", "pair main backup", "wait 2600", "heard aaa Other 10.0.0.5",
        "heard backup Backup 10.0.0.7", "connect 10.0.0.5", "finished " + page5, "checked no-marker", "silent", "heard main Main 10.0.0.5" },
      { "status Connecting to 10.0.0.5...", "load http://10.0.0.5:51561", "check", "status off", "watch 10.0.0.5:51561", "page", "watch the page",
        "lost Other", "live Main", "lost Main backup Backup at 10.0.0.7" } },

    { "a backup connected to from the list says that it is the backup, with no strip",
      { "heard main Main 10.0.0.5", "heard backup Backup 10.0.0.7", "pair main backup", "connect backup", "finished http://10.0.0.7:51561/",
        "checked no-marker", "back" },
      { "status Connecting to Backup (10.0.0.7)...", "load http://10.0.0.7:51561", "check", "status off", "watch 10.0.0.7:51561",
        "live Backup (backup)", "page", "stop", "live none", "unwatch", "panel backup" } },
};

TEST (SessionConnection, FollowsItsRules)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new harness for each case, so no clock, alarm, stored page, pair or held check carries
        // over.
        Harness harness;

        // Steps run in order; a split such as "wait 9999" then "wait 1" pins the exact moment an
        // alarm rings.
        for (const auto& step : c.steps)
            harness.step (step);

        // The whole transcript is compared at once, so a missing, extra or reordered line fails
        // the case.
        EXPECT_EQ (harness.lines, c.said);
        // Only the reopen step sets the flag, so a case that ends true shows the connection left
        // it set.
        EXPECT_EQ (harness.autoConnecting, c.autoConnectingAfter);
    }
}

// The sessions that must stay listed however full the list is: the stored page's (by address)
// and the shown page's (by id and address).
TEST (SessionConnection, NamesTheSessionsToKeepListed)
{
    Harness harness;
    // Auto on and a stored page, as at a start with a page to reopen.
    harness.autoOn = true;
    harness.stored = page5;

    for (const auto* step : { "reopen http://10.0.0.5:51561/", "failed" })
        harness.step (step);

    // While the stored page's server is waited for, it is named by address only; no id is known
    // yet.
    EXPECT_EQ (harness.kept, " / 10.0.0.5") << "waited for, and stored";

    for (const auto* step : { "heard main-stage Main_Stage 10.0.0.7", "connect main-stage", "finished http://10.0.0.7:51561/", "checked no-marker" })
        harness.step (step);

    // Once the page is shown, its session is named by id and address, and the stored page is now
    // that one.
    EXPECT_EQ (harness.kept, "main-stage / 10.0.0.7") << "shown, and stored now";

    // The shown session's backup, and then the main that the backup stands in for.
    for (const auto* step : { "heard backup Backup 10.0.0.8", "pair main-stage backup" })
        harness.step (step);

    // Pairing adds the shown session's backup by id, while the address stays the shown page's.
    EXPECT_EQ (harness.kept, "main-stage,backup / 10.0.0.7") << "the backup of the shown session";

    for (const auto* step : { "silent", "switch", "finished http://10.0.0.8:51561/", "checked no-marker" })
        harness.step (step);

    // After the switch, the shown backup comes first, then the main it stands in for, with the
    // backup's address.
    EXPECT_EQ (harness.kept, "backup,main-stage / 10.0.0.8") << "the main that the shown backup stands in for";
}
} // namespace
