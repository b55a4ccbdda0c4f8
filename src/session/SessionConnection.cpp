#include "SessionConnection.h"

#include "../shared/Log.h"

namespace
{
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
const juce::String connectionFailed { "Connection failed" };
const juce::String couldNotConnect { "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again." };
const juce::String clientNotFound { "Quorel Client was not found. Please reinstall Quorel Director." };

// How often a stored page whose server answers is tried at most: as often as servers are probed.
constexpr juce::uint32 waitedLoadIntervalMs = 2000;

// The same page at another host.
juce::String withHost (const juce::String& url, const juce::String& host)
{
    return url.replaceFirstOccurrenceOf ("//" + juce::URL (url).getDomain(), "//" + host);
}
} // namespace

SessionConnection::Server SessionConnection::Server::of (const juce::String& url)
{
    const juce::URL parsed (url);
    const auto port = parsed.getPort();
    return { parsed.getDomain().toLowerCase(), port > 0 ? port : (url.startsWithIgnoreCase ("https:") ? 443 : 80) };
}

SessionConnection::SessionConnection (View& viewToUse, ServerWatch& watch, ServerWatch& mainWatchToUse, Timing& timingToUse, StoredPage& stored,
                                      const SessionRegistry& heardSessions, const BackupPairs& backupPairs, bool& autoConnectingFlag)
    : view (viewToUse), serverWatch (watch), mainWatch (mainWatchToUse), timing (timingToUse), storedPage (stored), heard (heardSessions),
      pairs (backupPairs), autoConnecting (autoConnectingFlag)
{
}

SessionConnection::~SessionConnection() = default;

juce::String SessionConnection::pageUrlFor (const juce::String& address)
{
    return "http://" + address + ":" + juce::String (sessionPagePort);
}

const char* SessionConnection::describe (Kind kind)
{
    switch (kind)
    {
        case Kind::user:
            return "asked for by the user";
        case Kind::storedPage:
            return "the stored session";
        case Kind::shownPageAgain:
            return "the shown page, again";
        case Kind::movedPage:
            return "the shown page, where its session is announced now";
        case Kind::backupAsked:
            return "the backup, as the operator asked";
        case Kind::backupByItself:
            return "the backup, by itself";
        case Kind::returnToMain:
            return "the main again, as the operator asked";
    }

    return "";
}

//==============================================================================
void SessionConnection::connectTo (const juce::String& address, const QuorelSession& heardSession)
{
    // A session picked from the list is named on the panel, and its page is watched through its
    // announcements too.
    const auto fromList = heardSession.id.isNotEmpty() && heardSession.ipAddress == address;
    const auto url = pageUrlFor (address);

    // A stored page still loading at start is replaced by the operator's own load, which is no
    // automatic reconnection: its failure is told.
    if (pending.has_value() && pending->kind == Kind::storedPage)
        autoConnecting = false;

    stopWaiting();

    // The page of that server is alive behind the list: it is shown again as it was.
    if (behind.has_value() && behind->server == Server::of (url) && ! pending.has_value())
    {
        applyAutoToggle (behind->url);
        showPageBehind();
        return;
    }

    pageLosses.clear();
    startLoad ({ { url, Server::of (url), fromList ? heardSession.id : juce::String(), fromList ? heardSession.name : juce::String(), {}, {} }, Kind::user });
}

void SessionConnection::reopenStoredPage (const juce::String& url)
{
    autoConnecting = true;
    startLoad ({ { url, Server::of (url), {}, {}, {}, {} }, Kind::storedPage });
}

void SessionConnection::cancel()
{
    if (! pending.has_value())
    {
        stopWaiting();
        return;
    }

    // A stopped load reports nothing, and the panel stays as it was. The automatic reconnection
    // that the user stopped is over: a later failure of the user's own is no longer quiet.
    if (finishLoad()->kind == Kind::storedPage)
    {
        autoConnecting = false;
        stopWaiting();
    }

    view.stopLoading();
}

void SessionConnection::backToPanel()
{
    finishLoad();
    view.stopLoading();

    if (shown.has_value())
        behind = shown;

    leaveShownPage();
}

void SessionConnection::showPageBehind()
{
    if (! behind.has_value() || pending.has_value())
        return;

    shown = std::exchange (behind, std::nullopt);
    Log::info ("the page of " + shown->url + " is shown again as it was (kept behind the list)");
    pageLosses.clear();
    watchShownServer();
    updateKeepListed();
    updateLive();
    updateMainWatch();
    updateStrip();
    showPage();
}

void SessionConnection::applyAutoToggle (const juce::String& url)
{
    if (storedPage.isAutoOn())
        storedPage.store (url);
    else if (! autoConnecting && storedPage.hasStoredPage())
        storedPage.forget();
}

void SessionConnection::autoTurnedOff()
{
    stopWaiting();
}

void SessionConnection::connectWhereAnnounced()
{
    if (! shown.has_value() || movedTo.isEmpty())
        return;

    auto page = *shown;
    page.url = withHost (shown->url, movedTo);
    page.server = Server::of (page.url);
    startLoad ({ page, Kind::movedPage });
}

void SessionConnection::switchToBackup()
{
    if (! shown.has_value() || ! lost)
        return;

    if (pending.has_value() && (pending->kind == Kind::backupAsked || pending->kind == Kind::backupByItself))
        return;

    if (const auto backup = heardBackup(); backup.has_value())
        switchTo (*backup, false);
}

void SessionConnection::switchTo (const QuorelSession& backup, bool byItself)
{
    Page page { pageUrlFor (backup.ipAddress), {}, backup.id, backup.name, shown->sessionId, shown->sessionName };
    page.server = Server::of (page.url);

    Log::warning ("switching to " + backup.name + " at " + backup.ipAddress + ", the backup of " + nameOf (*shown) + ", whose server stopped answering "
                  + juce::String ((timing.now() - lostSince) / 1000.0, 1) + " s ago: " + (byItself ? "by itself" : "as the operator asked"));
    switchDue = false;
    timing.cancel (Alarm::switchToBackup);
    pageLosses.clear();
    startLoad ({ page, byItself ? Kind::backupByItself : Kind::backupAsked });
}

void SessionConnection::returnToMain()
{
    if (! shown.has_value() || shown->mainId.isEmpty() || ! mainIsBack || heard.count (shown->mainId) == 0 || pending.has_value())
        return;

    const auto& main = heard.at (shown->mainId);
    Log::info ("returning to " + main.name + " at " + main.ipAddress + " from its backup " + nameOf (*shown) + ", as the operator asked");
    pageLosses.clear();
    startLoad ({ { pageUrlFor (main.ipAddress), Server::of (pageUrlFor (main.ipAddress)), main.id, main.name, {}, {} }, Kind::returnToMain });
}

void SessionConnection::pairsChanged()
{
    if (shown.has_value())
    {
        watchShownServer();
        updateStrip();
    }

    updateLive();
    updateKeepListed();
}

//==============================================================================
void SessionConnection::startLoad (Load load)
{
    const auto& page = load.page;

    // The panel says what the client connects to; a page that is shown stays under its strip.
    if (load.kind == Kind::user || load.kind == Kind::storedPage)
        showStatus ("Connecting to " + nameOf (page) + ellipsis);

    Log::info ("loading " + page.url + " (" + describe (load.kind) + ")");

    const auto url = page.url;
    const auto kind = load.kind;
    pending = std::move (load);
    behind.reset();
    awaitingPage = false;
    waitingForLogin = loginWasAsked = false;
    loadBegan = loadLastArrived = timing.now();
    timing.cancel (Alarm::pageComeBack);
    check.reset();
    ++checkNumber;
    timing.cancel (Alarm::checkAgain);
    timing.set (Alarm::loadTimeout, loadTimeoutMs);

    // Loading a page by itself never throws away what the user entered in the shown one.
    view.loadPage (url, kind == Kind::shownPageAgain || kind == Kind::backupByItself);
}

std::optional<SessionConnection::Load> SessionConnection::finishLoad()
{
    timing.cancel (Alarm::loadTimeout);
    timing.cancel (Alarm::checkAgain);
    check.reset();
    waitingForLogin = false;

    if (pending.has_value() && (pending->kind == Kind::user || pending->kind == Kind::storedPage))
        hideStatus();

    return std::exchange (pending, std::nullopt);
}

void SessionConnection::pageFinished (const juce::String& url, int httpStatus)
{
    // Nobody waits for a page: a load that was cancelled or timed out as it finished. The page
    // behind the list that went elsewhere by itself is not the one the operator left there.
    if (! pending.has_value() && ! shown.has_value())
    {
        if (behind.has_value() && (! url.startsWith ("http") || Server::of (url) != behind->server))
            behind.reset();

        return;
    }

    if (! url.startsWith ("http"))
    {
        // The framework's blank page and other schemes are no session pages. The shown page that
        // went to one by itself (about:blank, or back in its history to before the session)
        // shows nothing of the session any more: the user is given the list back.
        if (! pending.has_value())
        {
            Log::warning ("the page of " + shown->url + " left for " + url + "; back to the list");
            view.stopLoading();
            leaveShownPage();
        }

        return;
    }

    // Only a page of the server that was connected to is a session page (a page that sent the
    // web view elsewhere, or a server that redirected there, is not).
    const auto& expected = pending.has_value() ? pending->page.server : shown->server;

    if (Server::of (url) != expected)
    {
        refuse (url, "it does not come from " + expected.host + ":" + juce::String (expected.port) + ", the server connected to", couldNotConnect);
        return;
    }

    check = Check { url, httpStatus, 0 };
    startCheck();
}

void SessionConnection::pageKeptItself()
{
    if (! pending.has_value() || ! shown.has_value())
        return;

    // The lost page holds what the user entered and asked to stay: the switch is the operator's.
    if (pending->kind == Kind::backupByItself)
    {
        finishLoad();
        Log::warning ("the page of " + shown->url + " holds unsaved work (it asked to stay): not switched to its backup by itself; the strip offers it");
        updateStrip();
        return;
    }

    // The page holds what the user entered and asked to stay: it was not loaded again, and it
    // reconnects by itself now that its server answers.
    if (pending->kind != Kind::shownPageAgain)
        return;

    finishLoad();
    Log::info ("the page of " + shown->url + " kept its own state (it asked to stay): not loaded again");
    setLost (false);
}

void SessionConnection::startCheck()
{
    view.checkPage ([this, number = ++checkNumber, alive = std::weak_ptr<bool> (alive)] (std::optional<bool> hasMarker) {
        if (alive.lock() != nullptr)
            checked (number, hasMarker);
    });
}

void SessionConnection::checked (int number, std::optional<bool> hasMarker)
{
    // The check of a page that another load or page has replaced since is of no use.
    if (number != checkNumber || ! check.has_value())
        return;

    // The question cannot be evaluated while the page's process is busy or has just been
    // replaced: it is asked again a few times before anything is decided.
    if (! hasMarker.has_value() && ++check->attempt < checkAttempts)
    {
        timing.set (Alarm::checkAgain, checkRetryMs);
        return;
    }

    const auto done = *std::exchange (check, std::nullopt);

    if (! hasMarker.has_value())
        refuse (done.url, "it could not be checked", couldNotConnect);
    else if (done.status == 401 && loginWasAsked)
        refuseLogin (done.url);
    else if (done.status >= 400)
        refuse (done.url, "the server answered with HTTP status " + juce::String (done.status), clientNotFound);
    else if (*hasMarker)
        refuse (done.url, "it has no client for Quorel Client", clientNotFound);
    else
        accept (done.url);
}

void SessionConnection::refuseLogin (const juce::String& url)
{
    const auto load = finishLoad();
    Log::warning ("the login to " + url + " was cancelled or refused; not connected");
    autoConnecting = false;
    leaveShownPage();
    warn ("Login needed", "The page of " + (load.has_value() ? nameOf (load->page) : Server::of (url).host)
                              + " asks for a user name and password. Without them Quorel Client cannot show it.");
}

void SessionConnection::refuse (const juce::String& url, const juce::String& why, const juce::String& message)
{
    finishLoad();
    Log::warning ("page refused, as " + why + ": " + url);
    leaveShownPage();
    warn (connectionFailed, message);
}

void SessionConnection::accept (const juce::String& url)
{
    const auto load = finishLoad();
    applyAutoToggle (url);
    Log::info ("page accepted: " + url);
    autoConnecting = false;
    waitingFor.reset();

    // A page that the session's interface loads, or the shown page loaded again, belongs to the
    // same session as the page before it.
    Page page { url, Server::of (url), {}, {}, {}, {} };

    const auto sameSession = shown.has_value() && (! load.has_value() || load->kind == Kind::shownPageAgain || load->kind == Kind::movedPage);
    const auto& from = sameSession ? *shown : (load.has_value() ? load->page : page);
    page.sessionId = from.sessionId, page.sessionName = from.sessionName;
    page.mainId = from.mainId, page.mainName = from.mainName;
    page.adopted = from.adopted;

    if (load.has_value() && (load->kind == Kind::backupAsked || load->kind == Kind::backupByItself))
        Log::warning ("the backup " + nameOf (page) + " stands in for " + page.mainName + " now");

    // Another session's page (the backup, or the main again) replaces a lost one: nothing of the
    // loss is left.
    if (! sameSession)
    {
        lost = false;
        switchDue = false;
        timing.cancel (Alarm::switchToBackup);
    }

    shown = page;

    for (const auto& entry : heard)
        adopt (entry.second);

    movedTo = {};
    setLost (false);
    watchShownServer();
    updateKeepListed();
    updateLive();
    updateMainWatch();
    updateStrip();
    showPage();
}

void SessionConnection::loadFailed (const juce::String& why)
{
    const auto load = finishLoad();

    // The failure of a load that was cancelled or timed out has been dealt with.
    if (! load.has_value() && ! shown.has_value())
        return;

    Log::warning ("load failed: " + (load.has_value() ? load->page.url : "a page of " + shown->url) + " (" + why + ")");

    // A navigation of the shown page that failed left that page as it was: it still works.
    if (! load.has_value())
        return;

    view.stopLoading();

    // A page that is being loaded again stays shown under its strip, and its server is watched
    // until it answers again.
    if (load->kind == Kind::shownPageAgain || load->kind == Kind::movedPage)
    {
        setLost (true);
        return;
    }

    // The page of the pair that is shown stays, with what its strip offered.
    if (load->kind == Kind::backupAsked || load->kind == Kind::backupByItself || load->kind == Kind::returnToMain)
    {
        if (shown.has_value())
        {
            updateStrip();
            return;
        }
    }

    if (autoConnecting)
    {
        autoConnecting = false;
        showPanel ({}, {});

        // The stored page's server may not be up yet: the client waits for it.
        if (load->kind == Kind::storedPage)
            startWaiting (load->page.url);

        return;
    }

    warn (connectionFailed, couldNotConnect);
}

void SessionConnection::pageProcessEnded()
{
    const auto reloading = pending.has_value() && (pending->kind == Kind::shownPageAgain || pending->kind == Kind::movedPage);

    if (! shown.has_value() && behind.has_value())
    {
        Log::warning ("the process that showed " + behind->url + " (behind the list) ended");
        behind.reset();
    }

    // A load under way has failed with its process.
    if (! shown.has_value() || (pending.has_value() && ! reloading))
    {
        if (pending.has_value())
            loadFailed ("the web view's process ended");

        return;
    }

    Log::warning ("the process that showed " + shown->url + " ended");

    // The shown page is gone with its process: it is loaded again, unless its process ended
    // shortly before as well, or too often lately (a page that runs out of memory again and
    // again).
    const auto now = timing.now();

    while (! pageLosses.empty() && now - pageLosses.front() >= pageLossWindowMs)
        pageLosses.pop_front();

    const auto quickly = ! pageLosses.empty() && now - pageLosses.back() < quickPageLossMs;
    pageLosses.push_back (now);

    if (quickly || (int) pageLosses.size() >= maxPageLossesInWindow)
    {
        Log::warning (juce::String ("its process ended ") + (quickly ? "twice within 10 s" : juce::String (maxPageLossesInWindow) + " times within a minute")
                      + "; back to the list");
        finishLoad();
        leaveShownPage();
        warn (connectionFailed, couldNotConnect);
        return;
    }

    startLoad ({ *shown, Kind::shownPageAgain });
}

void SessionConnection::serverAnswered (bool answers)
{
    if (waitingFor.has_value())
    {
        // The stored page's server is up: it is opened as the automatic reconnection would, at
        // most once a probe's interval.
        const auto now = timing.now();

        if (answers && ! pending.has_value() && now - lastWaitedLoad >= waitedLoadIntervalMs)
        {
            lastWaitedLoad = now;
            reopenStoredPage (*waitingFor);
        }

        return;
    }

    if (! shown.has_value())
        return;

    // The page's server is lost when it stops taking connections, or when its session (where it
    // has one) stops being announced from it: a server that hangs may still take connections.
    if (! answers || ! isAnnouncedFromShownServer())
    {
        if (std::exchange (awaitingPage, false))
            timing.cancel (Alarm::pageComeBack);

        // Whether the page tries to reach its server meanwhile tells whether it reconnects by
        // itself once the server is back.
        if (! lost)
        {
            pageTriedDuringLoss = pageReachedDuringLoss = false;
            view.watchForActivity();
        }

        setLost (true);
        updateMoved();
        return;
    }

    if (! lost || pending.has_value() || awaitingPage)
        return;

    // It answers again. A page that it has answered already is back.
    if (pageReachedDuringLoss)
    {
        Log::info ("the page of " + shown->url + " reconnected by itself (its server answered it): not loaded again, nothing of it lost");
        setLost (false);
        return;
    }

    // A page that kept trying to reach it is a live application that comes back by itself, with
    // everything the operator had in it: it is left to do so. One that made no sign is loaded
    // again, at its own address only.
    if (pageTriedDuringLoss)
    {
        awaitingPage = true;
        Log::info ("the server of " + shown->url + " answers again; its page is reconnecting by itself");
        updateStrip();
        view.watchForActivity();
        timing.set (Alarm::pageComeBack, pageComeBackMs);
        return;
    }

    startLoad ({ *shown, Kind::shownPageAgain });
}

void SessionConnection::sessionsHeard (const std::vector<QuorelSession>& records)
{
    for (const auto& session : records)
    {
        adopt (session);

        // The stored page's server announces itself: it is up.
        if (waitingFor.has_value() && session.ipAddress == Server::of (*waitingFor).host)
            serverAnswered (true);
    }

    updateMoved();

    if (! shown.has_value())
        return;

    // A backup heard only now is offered now, and switched to if its time has come.
    const auto backup = lost ? heardBackup() : std::nullopt;

    if (switchDue && backup.has_value() && ! pending.has_value() && ! awaitingPage)
        switchTo (*backup, true);
    else if (lost)
        updateStrip();

    updateMainWatch();
}

void SessionConnection::mainAnswered (bool answers)
{
    if (mainWatched.isEmpty())
        return;

    updateMainWatch();
    const auto isBack = answers && mainWatched.isNotEmpty();

    if (std::exchange (mainIsBack, isBack) == isBack)
        return;

    if (isBack)
        Log::info (shown->mainName + " is heard and answers again at " + mainWatched + "; the strip offers to return to it");

    updateStrip();
}

void SessionConnection::alarmRang (Alarm alarm)
{
    switch (alarm)
    {
        case Alarm::loadTimeout:
            loadFailed ("no page after " + juce::String ((loadLastArrived != loadBegan ? loadLimitMs : loadTimeoutMs) / 1000) + " s");
            return;

        case Alarm::checkAgain:
            if (check.has_value())
                startCheck();
            return;

        case Alarm::switchToBackup:
            if (! shown.has_value() || ! lost || pending.has_value() || awaitingPage)
                return;

            if (const auto backup = heardBackup(); backup.has_value())
            {
                switchTo (*backup, true);
            }
            else if (! std::exchange (switchDue, true))
            {
                Log::warning ("the backup of " + nameOf (*shown) + " is not heard, or not where it can stand in; switching as soon as it is");
            }
            return;

        case Alarm::pageComeBack:
            if (std::exchange (awaitingPage, false) && shown.has_value() && lost && ! pending.has_value())
            {
                Log::info ("the page of " + shown->url + " did not reconnect by itself within " + juce::String (pageComeBackMs / 1000) + " s; loading it again");
                startLoad ({ *shown, Kind::shownPageAgain });
            }
            return;
    }
}

void SessionConnection::pageActivity (bool reachedItsServer)
{
    if (! shown.has_value() || ! lost)
        return;

    // A server answered the page: it has reconnected by itself, often before the client's own
    // probe sees its server again, and then makes no request that would tell. The probe tries at
    // once; the page is taken as back as soon as it answers too.
    if (reachedItsServer && ! awaitingPage)
    {
        if (! std::exchange (pageReachedDuringLoss, true))
            serverWatch.watch (shown->server.host, shown->server.port);

        return;
    }

    if (! awaitingPage)
    {
        pageTriedDuringLoss = true;
        return;
    }

    awaitingPage = false;
    timing.cancel (Alarm::pageComeBack);
    Log::info ("the page of " + shown->url + " reconnected by itself: not loaded again, nothing of it lost");
    setLost (false);
}

void SessionConnection::loadArriving()
{
    if (arrived() && (pending->kind == Kind::user || pending->kind == Kind::storedPage))
        showStatus ("Loading " + nameOf (pending->page) + ellipsis);
}

void SessionConnection::loadProgressed (int percent)
{
    if (arrived() && (pending->kind == Kind::user || pending->kind == Kind::storedPage))
        showStatus ("Loading " + nameOf (pending->page) + ellipsis + " " + juce::String (juce::jlimit (0, 100, percent)) + " %");
}

bool SessionConnection::arrived()
{
    if (! pending.has_value() || waitingForLogin)
        return false;

    // The server answered and its page arrives: however slowly, it has up to a minute.
    const auto now = timing.now();
    loadLastArrived = now;
    const auto left = (juce::int64) loadLimitMs - (juce::int64) (now - loadBegan);

    if (left > 0)
        timing.set (Alarm::loadTimeout, (int) left);

    return true;
}

void SessionConnection::loginAsked()
{
    if (! pending.has_value())
        return;

    // The operator answers: the question is shown, over the panel, and no time limit runs.
    Log::info ("the page of " + pending->page.url + " asks for a user name and password");
    waitingForLogin = loginWasAsked = true;
    timing.cancel (Alarm::loadTimeout);

    if (showForLogin != nullptr)
        showForLogin();
}

void SessionConnection::loginEnded (bool given)
{
    if (! pending.has_value() || ! std::exchange (waitingForLogin, false))
        return;

    // Answered: the load goes on, and its time runs again. Without credentials the server's
    // answer says so (see checked()).
    if (given)
        Log::info ("credentials given for " + pending->page.url);

    loadBegan = loadLastArrived = timing.now();
    timing.set (Alarm::loadTimeout, loadTimeoutMs);
}

juce::String SessionConnection::nameOf (const Page& page) const
{
    return page.sessionName.isNotEmpty() ? page.sessionName + " (" + page.server.host + ")" : page.server.host;
}

//==============================================================================
void SessionConnection::leaveShownPage()
{
    // Nothing is shown any more whose server would be worth watching. The panel comes back with
    // the session that was shown, if any, selected.
    const auto wasShown = shown.has_value();
    const auto session = wasShown ? shown->sessionId : juce::String();
    const auto address = wasShown ? shown->server.host : juce::String();

    // The strip goes without a word: nothing reconnected.
    lost = false;
    switchDue = false;
    timing.cancel (Alarm::switchToBackup);
    awaitingPage = false;
    timing.cancel (Alarm::pageComeBack);
    shown.reset();
    movedTo = {};
    updateStrip();
    updateMainWatch();
    updateLive();

    if (wasShown && ! waitingFor.has_value())
        serverWatch.stopWatching();

    updateKeepListed();
    showPanel (session, address);
}

void SessionConnection::startWaiting (const juce::String& url)
{
    if (! storedPage.isAutoOn())
        return;

    const auto server = Server::of (url);
    waitingFor = url;
    lastWaitedLoad = timing.now();
    Log::info ("waiting for " + server.host + " to answer, to open " + url);
    showStatus ("Waiting for " + server.host + ellipsis);
    serverWatch.watch (server.host, server.port);
    updateKeepListed();
}

void SessionConnection::stopWaiting()
{
    if (! std::exchange (waitingFor, std::nullopt).has_value())
        return;

    // A try of the stored page that is still under way is no automatic reconnection any more:
    // what replaces it is the user's.
    if (pending.has_value() && pending->kind == Kind::storedPage)
        autoConnecting = false;

    if (! pending.has_value())
        hideStatus();

    if (! shown.has_value())
        serverWatch.stopWatching();

    updateKeepListed();
}

void SessionConnection::setLost (bool isLost)
{
    if (std::exchange (lost, isLost) == isLost)
        return;

    if (shown.has_value())
        Log::write (isLost ? Log::Level::warning : Log::Level::info,
                    isLost ? "the server of " + shown->url + " stopped answering; reconnecting" : "reconnected: " + shown->url);

    switchDue = false;
    timing.cancel (Alarm::switchToBackup);

    if (isLost && shown.has_value())
    {
        lostSince = timing.now();
        offerBackup();
    }

    updateStrip();
}

void SessionConnection::offerBackup()
{
    const auto pair = shown->sessionId.isNotEmpty() ? pairs.backupOf (shown->sessionId) : std::nullopt;

    if (! pair.has_value())
        return;

    const auto backup = heardBackup();
    Log::info (backup.has_value() ? "its backup " + backup->name + " at " + backup->ipAddress + " is offered"
                                  : "its backup " + pair->backupName + " is not offered: not heard, or announced from the same address");

    if (pair->switchByItself)
    {
        Log::info ("switching to the backup by itself in " + juce::String (pair->delayMs) + " ms unless the server answers again");
        timing.set (Alarm::switchToBackup, pair->delayMs);
    }
}

void SessionConnection::updateStrip()
{
    std::optional<Strip> strip;

    if (shown.has_value() && (lost || shown->mainId.isNotEmpty()))
    {
        strip = Strip {};
        strip->lost = lost;
        strip->name = shown->sessionName.isNotEmpty() ? shown->sessionName : shown->server.host;

        if (lost)
        {
            strip->movedTo = movedTo;
            strip->answersAgain = awaitingPage;

            if (const auto backup = heardBackup(); backup.has_value())
                strip->backupName = backup->name, strip->backupAddress = backup->ipAddress;
        }

        if (shown->mainId.isNotEmpty())
        {
            strip->mainName = heard.count (shown->mainId) > 0 ? heard.at (shown->mainId).name : shown->mainName;
            strip->mainAddress = mainWatched;
            strip->mainIsBack = mainIsBack;
        }
    }

    // The owner hears of changes only.
    const auto same = strip.has_value() == stripShown.has_value() && (! strip.has_value() || *strip == *stripShown);

    if (same)
        return;

    stripShown = strip;

    if (strip.has_value())
        showStrip (*strip);
    else
        hideStrip();
}

std::optional<QuorelSession> SessionConnection::heardBackup() const
{
    if (! shown.has_value() || shown->sessionId.isEmpty())
        return {};

    const auto pair = pairs.backupOf (shown->sessionId);

    if (! pair.has_value() || heard.count (pair->backupId) == 0)
        return {};

    // A backup that has come to be announced from the lost server's own address goes down with
    // it: it is no backup.
    auto backup = heard.at (pair->backupId);
    QuorelSession main;
    main.id = shown->sessionId;
    main.name = shown->sessionName;
    main.ipAddress = shown->server.host;

    if (BackupPairs::whyNotABackup (main, backup).isNotEmpty())
        return {};

    backup.button = nullptr;
    return backup;
}

bool SessionConnection::offersBackup() const
{
    return stripShown.has_value() && stripShown->backupAddress.isNotEmpty();
}

void SessionConnection::watchShownServer()
{
    serverWatch.watchClosely (shown->sessionId.isNotEmpty() && pairs.backupOf (shown->sessionId).has_value());
    serverWatch.watch (shown->server.host, shown->server.port);
}

void SessionConnection::updateMainWatch()
{
    // The main that the shown backup stands in for is watched wherever it is announced from now.
    juce::String address;

    if (shown.has_value() && shown->mainId.isNotEmpty() && heard.count (shown->mainId) > 0)
        address = heard.at (shown->mainId).ipAddress;

    if (address == mainWatched)
        return;

    mainWatched = address;
    mainIsBack = false;

    if (address.isNotEmpty())
        mainWatch.watch (address, sessionPagePort);
    else
        mainWatch.stopWatching();

    updateStrip();
}

void SessionConnection::updateLive()
{
    juce::String name;
    auto isBackup = false;

    if (shown.has_value() && shown->sessionId.isNotEmpty())
    {
        const auto hasBackup = pairs.backupOf (shown->sessionId).has_value();
        isBackup = shown->mainId.isNotEmpty() || (! hasBackup && pairs.mainOf (shown->sessionId).has_value());

        if (isBackup || hasBackup)
            name = shown->sessionName;
    }

    if (name == liveName && isBackup == liveIsBackup)
        return;

    liveName = name;
    liveIsBackup = isBackup;

    if (showLive != nullptr)
        showLive (name, isBackup);
}

void SessionConnection::adopt (const QuorelSession& session)
{
    // A page opened by address, or before its session was first heard, belongs to the session
    // announced from its server: that it stops being announced tells of a server that hangs. A
    // server may announce several sessions; the one with a backup is the one worth watching.
    if (! shown.has_value() || session.id.isEmpty() || session.ipAddress != shown->server.host || session.id == shown->sessionId)
        return;

    const auto hasBackup = [this] (const juce::String& id) { return pairs.backupOf (id).has_value(); };

    if (shown->sessionId.isNotEmpty() && ! (shown->adopted && ! hasBackup (shown->sessionId) && hasBackup (session.id)))
        return;

    shown->sessionId = session.id;
    shown->sessionName = session.name;
    shown->adopted = true;
    serverWatch.watchClosely (hasBackup (session.id));
    updateKeepListed();
    updateLive();

    // Lost before its session was known: the backup is offered now.
    if (lost)
        offerBackup();
}

bool SessionConnection::isAnnouncedFromShownServer() const
{
    return shown->sessionId.isEmpty() || (heard.count (shown->sessionId) > 0 && heard.at (shown->sessionId).ipAddress == shown->server.host);
}

void SessionConnection::updateMoved()
{
    // The lost page's session is announced from another address now (its own has been silent
    // for the registry's expiry time): the strip says so and offers to connect there. Where a
    // session announces itself is the network's to say, so the client never follows by itself.
    juce::String announcedFrom;

    if (shown.has_value() && shown->sessionId.isNotEmpty() && heard.count (shown->sessionId) > 0
        && heard.at (shown->sessionId).ipAddress != shown->server.host)
        announcedFrom = heard.at (shown->sessionId).ipAddress;

    if (announcedFrom == movedTo)
        return;

    movedTo = announcedFrom;

    if (movedTo.isNotEmpty())
        Log::info (shown->sessionName + " (id " + shown->sessionId + ") is now announced from " + movedTo + ", not from " + shown->server.host);

    if (lost)
        updateStrip();
}

void SessionConnection::updateKeepListed()
{
    juce::StringArray ids, addresses;

    if (shown.has_value())
    {
        ids.add (shown->sessionId);
        ids.add (shown->mainId);
        addresses.add (shown->server.host);

        // The pair's other session must be heard however full the list is, to be switched to.
        if (const auto pair = pairs.backupOf (shown->sessionId); pair.has_value() && shown->sessionId.isNotEmpty())
            ids.add (pair->backupId);
    }

    if (waitingFor.has_value())
        addresses.add (Server::of (*waitingFor).host);

    if (const auto stored = storedPage.storedUrl(); stored.isNotEmpty())
        addresses.add (Server::of (stored).host);

    ids.removeEmptyStrings();
    ids.removeDuplicates (false);
    addresses.removeDuplicates (false);

    if (keepListed != nullptr)
        keepListed (ids, addresses);
}
