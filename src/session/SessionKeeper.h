#pragma once

#include "SessionRegistry.h"

#include <functional>
#include <optional>

// The session that the client keeps on screen by itself. A session named on the command line
// (by its id or its name) is waited for and connected to wherever it is announced. In show mode,
// for a screen that nobody attends, the client also recovers by itself: a page that could not be
// shown is tried again, with back-off, instead of a message box that waits for a click; a lost
// page whose session is announced from a new address is followed there; and what it waits for is
// said in large type (showScreen) in place of the list. Once the operator has asked for the list,
// nothing is done by itself until a page is shown again.
//
// It touches no component: it asks the connection for loads through the callbacks below, counts
// time with one alarm that comes back through alarmRang(), and reads the list of heard sessions.
// Everything runs on the message thread.
class SessionKeeper final
{
public:
    // heard must outlive the keeper.
    explicit SessionKeeper (const SessionRegistry& heard);
    ~SessionKeeper();

    // The back-off between tries: 1 s, 1 s, 2 s, 4 s, 8 s, then every 15 s.
    static constexpr int firstRetryMs = 1000, longestRetryMs = 15000;

    //==============================================================================
    // What the keeper asks for. connectTo gets a session only where it is listed at that address.
    std::function<void (const juce::String& address, const QuorelSession& session)> connectTo;
    std::function<void()> followMove; // to where the shown page's session is announced now
    std::function<bool()> isConnecting; // a load under way is never replaced
    std::function<void (int delayMs)> setAlarm;
    std::function<void()> cancelAlarm;

    // In show mode: the screen in place of the list, and what it says.
    std::function<void (const juce::String& headline, const juce::String& detail)> showScreen;
    std::function<void()> hideScreen;

    // Out of show mode: the panel's line while a named session is waited for (its "Cancel" calls
    // cancelled()), and what the panel itself would say of a session too old to connect.
    std::function<void (const juce::String& text)> showStatus;
    std::function<void()> hideStatus;
    std::function<void (const juce::String& title, const juce::String& message)> warn;

    //==============================================================================
    // Events.
    void setShowMode (bool shouldBeOn, bool pageIsShownNow);
    void waitForSession (const juce::String& nameOrId);
    void connecting (const juce::String& address, const QuorelSession& fromList); // the operator's, or the command line's
    void reopening (const juce::String& url); // the stored page, at start
    void cancelled();
    void operatorTookTheList();
    void sessionsHeard();

    // What the connection says and shows.
    void statusShown (const juce::String& text);
    void statusHidden();
    void pageShown();
    void panelShown();
    void serverLost (const juce::String& movedTo);
    void serverBack();

    // A failure that the client would tell in a message box; true where the keeper took it (in
    // show mode: no box, the screen says it and the page is tried again).
    bool failed (const juce::String& title, const juce::String& message);

    void alarmRang();

    bool isShowMode() const noexcept { return showMode; }
    bool isScreenShown() const noexcept { return screenShown; }

private:
    struct Wanted
    {
        juce::String asked; // the name or id given on the command line
        juce::String id, name, address;
    };

    enum class Alarm
    {
        none,
        retry,
        followAgain
    };

    std::optional<QuorelSession> findAsked();
    std::optional<QuorelSession> listedAt (const juce::String& address) const;
    bool isWantedListed() const;
    void connect (const QuorelSession& session);
    void retry();
    void follow();
    void set (Alarm, int delayMs);
    void cancel();
    int retryDelayMs (int tries) const;
    juce::String describeWanted() const;
    void update();

    const SessionRegistry& heard;

    std::optional<Wanted> wanted;
    bool showMode = false, atTheList = false, pageIsShown = false;
    bool waitingToHear = false, warnedOfVersion = false, warnedOfNames = false;

    // What the connection's line says (connecting, loading, waiting for a server), why the last
    // try failed and how often in a row, and what keeps a named session from being connected.
    juce::String connectionText, problem, versionProblem;
    int failures = 0, follows = 0;
    bool listedAtFailure = false;

    // The shown page's server is lost; movedTo is where its session is announced now, if elsewhere.
    bool lost = false;
    juce::String movedTo;

    Alarm alarm = Alarm::none;
    bool screenShown = false, ownsStatusLine = false;
    juce::String shownHeadline, shownDetail, shownStatus;

    JUCE_DECLARE_NON_COPYABLE (SessionKeeper)
};
