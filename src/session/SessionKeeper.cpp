#include "SessionKeeper.h"

#include "../shared/Log.h"
#include "ConnectionChecks.h"

namespace
{
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

juce::String hostOf (const juce::String& url)
{
    return juce::URL (url).getDomain().toLowerCase();
}

// A message box's text in one line: its first paragraph.
juce::String firstParagraph (const juce::String& message)
{
    return message.upToFirstOccurrenceOf ("\n", false, false).trim();
}
} // namespace

SessionKeeper::SessionKeeper (const SessionRegistry& heardSessions)
    : heard (heardSessions)
{
}

SessionKeeper::~SessionKeeper() = default;

//==============================================================================
void SessionKeeper::setShowMode (bool shouldBeOn, bool pageIsShownNow)
{
    if (std::exchange (showMode, shouldBeOn) == shouldBeOn)
        return;

    // Turned on over the list, the operator is there: nothing is done by itself until a page is
    // shown (or a named session is still waited for).
    pageIsShown = pageIsShownNow;
    atTheList = ! pageIsShown && ! waitingToHear;

    if (! showMode)
        cancel();

    update();
}

void SessionKeeper::waitForSession (const juce::String& nameOrId)
{
    wanted = Wanted { nameOrId, {}, {}, {} };
    waitingToHear = true;
    atTheList = false;
    failures = 0;
    Log::info ("waiting for the session \"" + nameOrId + "\" to be heard, to open its page wherever it is announced");
    sessionsHeard();
    update();
}

void SessionKeeper::connecting (const juce::String& address, const QuorelSession& fromList)
{
    const auto listed = fromList.id.isNotEmpty() && fromList.ipAddress == address;
    wanted = Wanted { {}, listed ? fromList.id : juce::String(), listed ? fromList.name : juce::String(), address };
    waitingToHear = false;
    atTheList = false;
    failures = 0;
    problem = versionProblem = {};
    cancel();
    update();
}

void SessionKeeper::reopening (const juce::String& url)
{
    wanted = Wanted { {}, {}, {}, hostOf (url) };
    atTheList = false;
    update();
}

void SessionKeeper::cancelled()
{
    if (! std::exchange (waitingToHear, false))
        return;

    Log::info ("no longer waiting for the session \"" + wanted->asked + "\", as the user asked");
    update();
}

void SessionKeeper::operatorTookTheList()
{
    atTheList = true;
    waitingToHear = false;
    cancel();
    update();
}

void SessionKeeper::sessionsHeard()
{
    if (! wanted.has_value())
        return;

    // A page opened by address belongs to the session announced from there: should the page be
    // lost for good, that session is looked for wherever it is announced then.
    if (wanted->id.isEmpty() && wanted->asked.isEmpty())
        if (const auto session = listedAt (wanted->address))
            wanted->id = session->id, wanted->name = session->name;

    if (waitingToHear)
    {
        const auto session = findAsked();

        if (! session.has_value())
            return;

        if (! isAcceptedServerVersion (session->version))
        {
            versionProblem = session->name + " runs Quorel Director " + session->version + "; Quorel Client needs 1.2.0 or newer.";

            if (! warnedOfVersion)
                Log::warning ("the session \"" + wanted->asked + "\" was heard, but " + versionProblem);

            // Without show mode the operator is told as the panel tells it, once; in show mode the
            // screen says it, and the session may come back upgraded.
            if (! showMode && ! std::exchange (warnedOfVersion, true))
            {
                waitingToHear = false;

                if (warn != nullptr)
                    warn ("Incompatible version", "This version of Quorel Client needs Quorel Director version 1.2.0 or above.");
            }

            update();
            return;
        }

        versionProblem = {};
        waitingToHear = false;
        connect (*session);
        update();
        return;
    }

    // A try that waits for its back-off goes at once when the session it wants comes back.
    if (alarm == Alarm::retry && ! listedAtFailure && isWantedListed())
    {
        Log::info ("show mode: " + describeWanted() + " is announced again; trying now");
        cancel();
        retry();
    }
}

//==============================================================================
void SessionKeeper::statusShown (const juce::String& text)
{
    connectionText = text;
    ownsStatusLine = false;
    update();
}

void SessionKeeper::statusHidden()
{
    connectionText = {};
    update();
}

void SessionKeeper::pageShown()
{
    pageIsShown = true;
    atTheList = false;
    waitingToHear = false;
    failures = 0;
    problem = versionProblem = {};

    if (alarm == Alarm::retry)
        cancel();

    update();
}

void SessionKeeper::panelShown()
{
    pageIsShown = false;
    lost = false;
    movedTo = {};

    if (alarm == Alarm::followAgain)
        cancel();

    // The page went without the operator asking (it left for another page, or its process ended
    // too often): in show mode it is tried again. A failure that follows sets the back-off.
    if (showMode && ! atTheList && wanted.has_value() && ! waitingToHear && alarm == Alarm::none)
        set (Alarm::retry, retryDelayMs (failures + 1));

    update();
}

void SessionKeeper::serverLost (const juce::String& announcedFrom)
{
    lost = true;
    movedTo = announcedFrom;

    if (! showMode || atTheList || movedTo.isEmpty())
    {
        if (alarm == Alarm::followAgain)
            cancel();

        return;
    }

    // Nobody is there to press "Connect there": the session is followed by itself, once its first
    // address has been silent for the list's expiry time and its page there is lost. The page at
    // the new address goes through the same checks as any page.
    if (alarm != Alarm::followAgain)
        follow();
}

void SessionKeeper::serverBack()
{
    lost = false;
    movedTo = {};
    follows = 0;

    if (alarm == Alarm::followAgain)
        cancel();
}

bool SessionKeeper::failed (const juce::String& title, const juce::String& message)
{
    if (! showMode)
        return false;

    problem = title + ": " + firstParagraph (message);

    if (atTheList || ! wanted.has_value())
    {
        Log::warning ("show mode: " + problem + " (no message box)");
        return true;
    }

    ++failures;
    listedAtFailure = isWantedListed();
    const auto delay = retryDelayMs (failures);
    Log::warning ("show mode: " + problem + " Trying " + describeWanted() + " again in " + juce::String (delay / 1000) + " s (no message box)");
    set (Alarm::retry, delay);
    update();
    return true;
}

void SessionKeeper::alarmRang()
{
    const auto rang = std::exchange (alarm, Alarm::none);

    if (rang == Alarm::retry)
        retry();
    else if (rang == Alarm::followAgain && showMode && ! atTheList && lost && movedTo.isNotEmpty())
    {
        if (isConnecting != nullptr && isConnecting())
            set (Alarm::followAgain, retryDelayMs (follows + 1));
        else
            follow();
    }
}

//==============================================================================
std::optional<QuorelSession> SessionKeeper::findAsked()
{
    const auto& asked = wanted->asked;

    if (heard.count (asked) > 0)
        return heard.at (asked);

    // By its name: where two sessions share it, the same one every time (the first id).
    std::optional<QuorelSession> found;
    int named = 0;

    for (const auto& [id, session] : heard)
    {
        if (session.name != asked)
            continue;

        ++named;

        if (! found.has_value() || id < found->id)
            found = session;
    }

    if (named > 1 && ! std::exchange (warnedOfNames, true))
        Log::warning (juce::String (named) + " sessions are named \"" + asked + "\": opening the one with the id " + found->id
                      + " (name it by its id with --session to choose)");

    return found;
}

std::optional<QuorelSession> SessionKeeper::listedAt (const juce::String& address) const
{
    for (const auto& entry : heard)
        if (entry.second.ipAddress == address)
            return entry.second;

    return std::nullopt;
}

bool SessionKeeper::isWantedListed() const
{
    if (wanted->id.isNotEmpty())
        return heard.count (wanted->id) > 0;

    return wanted->address.isNotEmpty() && listedAt (wanted->address).has_value();
}

void SessionKeeper::connect (const QuorelSession& session)
{
    wanted->id = session.id;
    wanted->name = session.name;
    wanted->address = session.ipAddress;
    Log::info ("opening the page of " + session.name + " (id " + session.id + ") at " + session.ipAddress);

    if (connectTo != nullptr)
        connectTo (session.ipAddress, session);
}

void SessionKeeper::retry()
{
    if (! showMode || atTheList || pageIsShown || ! wanted.has_value() || waitingToHear)
        return;

    if (isConnecting != nullptr && isConnecting())
    {
        set (Alarm::retry, retryDelayMs (failures));
        return;
    }

    // The session goes wherever it is announced now; where it is not heard, its last address is
    // tried (its server may answer without its announcements reaching this computer).
    if (wanted->id.isNotEmpty() && heard.count (wanted->id) > 0)
        return connect (heard.at (wanted->id));

    if (wanted->address.isEmpty())
    {
        waitingToHear = true;
        update();
        return;
    }

    Log::info ("show mode: trying " + describeWanted() + " again");

    if (connectTo != nullptr)
        connectTo (wanted->address, listedAt (wanted->address).value_or (QuorelSession {}));
}

void SessionKeeper::follow()
{
    ++follows;
    Log::info ("show mode: following " + (wanted.has_value() && wanted->name.isNotEmpty() ? wanted->name : juce::String ("the shown page's session")) + " to "
               + movedTo + ", where it is announced now");

    if (wanted.has_value())
        wanted->address = movedTo;

    set (Alarm::followAgain, retryDelayMs (follows + 1));

    if (followMove != nullptr)
        followMove();
}

void SessionKeeper::set (Alarm which, int delayMs)
{
    alarm = which;

    if (setAlarm != nullptr)
        setAlarm (delayMs);
}

void SessionKeeper::cancel()
{
    if (std::exchange (alarm, Alarm::none) != Alarm::none && cancelAlarm != nullptr)
        cancelAlarm();
}

int SessionKeeper::retryDelayMs (int tries) const
{
    if (tries <= 1)
        return firstRetryMs;

    return juce::jmin (longestRetryMs, firstRetryMs << juce::jmin (tries - 2, 10));
}

juce::String SessionKeeper::describeWanted() const
{
    if (! wanted.has_value())
        return {};

    if (wanted->name.isNotEmpty())
        return wanted->name + (wanted->address.isNotEmpty() ? " (" + wanted->address + ")" : juce::String());

    return wanted->asked.isNotEmpty() ? wanted->asked : wanted->address;
}

// Shows what the state calls for, and only what changed: the screen in show mode, the panel's
// line without it.
void SessionKeeper::update()
{
    const auto statusText = ! showMode && waitingToHear ? "Waiting for " + wanted->asked + ellipsis : juce::String();

    if (statusText.isNotEmpty() && (! ownsStatusLine || statusText != shownStatus))
    {
        ownsStatusLine = true;
        shownStatus = statusText;

        if (showStatus != nullptr)
            showStatus (statusText);
    }
    else if (statusText.isEmpty() && std::exchange (ownsStatusLine, false) && hideStatus != nullptr)
    {
        hideStatus();
    }

    const auto shouldShowScreen = showMode && ! atTheList && ! pageIsShown && wanted.has_value();

    if (! shouldShowScreen)
    {
        if (std::exchange (screenShown, false) && hideScreen != nullptr)
            hideScreen();

        return;
    }

    const auto headline = connectionText.isNotEmpty() ? connectionText : "Waiting for " + describeWanted() + ellipsis;
    juce::String detail;

    if (versionProblem.isNotEmpty())
        detail = versionProblem;
    else if (waitingToHear)
        detail = "The session has not been heard on this network yet.";
    else if (problem.isNotEmpty() && alarm == Alarm::retry)
        detail = problem + " Trying again in " + juce::String (retryDelayMs (failures) / 1000) + " s.";
    else if (problem.isNotEmpty())
        detail = "The last try: " + problem;

    if (screenShown && headline == shownHeadline && detail == shownDetail)
        return;

    screenShown = true;
    shownHeadline = headline;
    shownDetail = detail;

    if (showScreen != nullptr)
        showScreen (headline, detail);
}
