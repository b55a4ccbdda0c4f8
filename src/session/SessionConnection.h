#pragma once

#include "BackupPairs.h"
#include "SessionRegistry.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <optional>
#include <tuple>

// What the client is doing with the connection to one session's page, and every rule of it: a
// load and who started it, the page check that decides whether the page is shown, the stored
// page and the automatic reconnection, the shown page and its server, a server that stops
// answering or moves, and a page whose process ends. It touches no component: it drives the web
// view through View, watches servers through ServerWatch, counts time through Timing, and tells
// its owner what to show through the callbacks below. Everything runs on the message thread.
//
// A page is a session page only while it comes from the server that was connected to (its host
// and port): the page that the load was for, and the pages the session's interface loads from
// there afterwards. Only such a page is shown, and only its URL is stored.
//
// A session may have a backup (BackupPairs): while its server is lost, the strip offers the
// backup's page, and switches to it by itself after the pair's delay where the operator chose so.
// The backup's page then stands in for the main's, and the strip says so; once the main is heard
// and answering again the strip offers to return to it. The client never returns by itself, and
// only one of the two pages is ever shown: a switch replaces the page.
class SessionConnection final
{
public:
    // What the connection asks of the web view.
    struct View
    {
        virtual ~View() = default;

        // Loads a page in place of the one shown. A page that asks before it is left (unsaved
        // work) is left, or, where keepAPageThatAsks, kept: the load is then given up, and
        // pageKeptItself() says so.
        virtual void loadPage (const juce::String& url, bool keepAPageThatAsks) = 0;
        virtual void stopLoading() = 0;

        // Asks the shown document whether it holds the marker of a server without the client's
        // web application ("quorel-error"), and calls done with the answer: true or false, or
        // nothing when the question could not be evaluated.
        virtual void checkPage (std::function<void (std::optional<bool> hasMarker)> done) = 0;

        // Tells, through pageActivity(), of the next request that the shown page makes to its
        // server, and of the next answer of that server to one; a page that reconnects by itself
        // makes one, and is answered once the server is back.
        virtual void watchForActivity() = 0;
    };

    // Tells whether a server takes connections: outcomes come back through serverAnswered().
    struct ServerWatch
    {
        virtual ~ServerWatch() = default;
        virtual void watch (const juce::String& host, int port) = 0;
        virtual void stopWatching() = 0;

        // Whether a loss must be noticed at once (a session with a backup), rather than within
        // a few seconds.
        virtual void watchClosely (bool closely) { juce::ignoreUnused (closely); }
    };

    // The clock, and alarms that come back through alarmRang().
    enum class Alarm
    {
        loadTimeout,
        checkAgain,
        pageComeBack,
        switchToBackup
    };

    struct Timing
    {
        virtual ~Timing() = default;
        virtual juce::uint32 now() = 0;
        virtual void set (Alarm, int delayMs) = 0;
        virtual void cancel (Alarm) = 0;
    };

    // The stored page of the "Auto" toggle.
    struct StoredPage
    {
        virtual ~StoredPage() = default;
        virtual bool isAutoOn() = 0;
        virtual bool hasStoredPage() = 0; // whatever it holds, an empty text too
        virtual juce::String storedUrl() = 0;
        virtual void store (const juce::String& url) = 0;
        virtual void forget() = 0;
    };

    // The collaborators must outlive the connection. mainWatch tells whether the main that a
    // shown backup stands in for answers again. autoConnecting is the main component's flag of the
    // automatic reconnection, which the connection alone sets and clears.
    SessionConnection (View&, ServerWatch&, ServerWatch& mainWatch, Timing&, StoredPage&, const SessionRegistry& heard,
                       const BackupPairs&, bool& autoConnecting);
    ~SessionConnection();

    static constexpr int sessionPagePort = 51561;
    static constexpr int loadTimeoutMs = 10000; // of silence: a page that arrives has up to loadLimitMs
    static constexpr int loadLimitMs = 60000;
    static constexpr int pageComeBackMs = 6000;
    static constexpr int checkAttempts = 4, checkRetryMs = 250;
    static constexpr juce::uint32 pageLossWindowMs = 60000;
    static constexpr int maxPageLossesInWindow = 3;
    static constexpr juce::uint32 quickPageLossMs = 10000;

    //==============================================================================
    // What the owner shows. The connection says where a page goes (the panel or the page) and
    // what the line under the panel's details and the strip above the page say.
    std::function<void()> showPage;

    // Shows the view over the panel while a load waits for the operator's login.
    std::function<void()> showForLogin;
    std::function<void (const juce::String& sessionToSelect, const juce::String& addressToSelect)> showPanel;
    std::function<void (const juce::String& text)> showStatus;
    std::function<void()> hideStatus;

    // What the strip above the page says: that the shown page's server is lost, and what the
    // operator can do about it; or that a backup's page stands in for its main's.
    struct Strip
    {
        bool lost = false;
        juce::String name; // the shown session's name, or its server's address
        juce::String movedTo; // where the lost session is announced from now, if elsewhere
        bool answersAgain = false; // the server is back, and the page is reconnecting by itself
        juce::String backupName, backupAddress; // the lost session's backup, heard: a switch is offered
        juce::String mainName, mainAddress; // the main that the shown backup stands in for
        bool mainIsBack = false; // heard and answering again: a return is offered

        bool operator== (const Strip& o) const
        {
            return std::tie (lost, name, movedTo, answersAgain, backupName, backupAddress, mainName, mainAddress, mainIsBack)
                   == std::tie (o.lost, o.name, o.movedTo, o.answersAgain, o.backupName, o.backupAddress, o.mainName, o.mainAddress, o.mainIsBack);
        }
    };

    std::function<void (const Strip&)> showStrip;
    std::function<void()> hideStrip;

    // The shown page's session where it is one of a pair, and whether it is the backup; an empty
    // name when no page of a pair is shown.
    std::function<void (const juce::String& sessionName, bool isBackup)> showLive;
    std::function<void (const juce::String& title, const juce::String& message)> warn;

    // The sessions that must always be listed however full the list is: the shown page's and the
    // stored page's, by id and by the address they are announced from.
    std::function<void (const juce::StringArray& ids, const juce::StringArray& addresses)> keepListed;

    //==============================================================================
    // Events.
    void connectTo (const juce::String& address, const QuorelSession& heardSession);
    void reopenStoredPage (const juce::String& url);
    void cancel();
    void backToPanel();
    void autoTurnedOff();
    void connectWhereAnnounced();
    void switchToBackup();
    void returnToMain();
    void pairsChanged();

    void pageFinished (const juce::String& url, int httpStatus);
    void pageKeptItself();
    void pageActivity (bool reachedItsServer);
    void loadArriving();
    void loadProgressed (int percent);
    void loginAsked();
    void loginEnded (bool given);
    void showPageBehind();
    void loadFailed (const juce::String& why);
    void pageProcessEnded();
    void serverAnswered (bool answers);
    void mainAnswered (bool answers);
    void sessionsHeard (const std::vector<QuorelSession>& heard);
    void alarmRang (Alarm);

    bool isShowingPage() const noexcept { return shown.has_value(); }

    // Whether a load is under way.
    bool isLoading() const noexcept { return pending.has_value(); }

    // Whether the page shown last is kept, as it was, behind the list.
    bool hasPageBehind() const noexcept { return behind.has_value(); }

    // Whether the strip offers the shown session's backup now.
    bool offersBackup() const;

    // What "http://" + address + ":51561" gives.
    static juce::String pageUrlFor (const juce::String& address);

private:
    enum class Kind
    {
        user, // Connect, Manual IP, the command line
        storedPage, // the stored page at start, or once its server answers
        shownPageAgain, // the shown page, after its server or its process was lost
        movedPage, // the shown page at the address its session moved to, as the operator asked
        backupAsked, // the backup of the lost page's session, as the operator asked
        backupByItself, // the same, after the pair's delay
        returnToMain // the main of the shown backup, as the operator asked
    };

    struct Server
    {
        juce::String host;
        int port = 80;

        bool operator== (const Server& other) const { return host == other.host && port == other.port; }
        bool operator!= (const Server& other) const { return ! operator== (other); }
        static Server of (const juce::String& url);
    };

    struct Page
    {
        juce::String url;
        Server server;
        juce::String sessionId, sessionName;
        juce::String mainId, mainName; // the main session that this backup's page stands in for
        bool adopted = false; // the session was taken from the address: the page was opened by it
    };

    struct Load
    {
        Page page;
        Kind kind;
    };

    struct Check
    {
        juce::String url;
        int status = 0;
        int attempt = 0;
    };

    static const char* describe (Kind);

    void startLoad (Load);
    std::optional<Load> finishLoad();
    void startCheck();
    void checked (int number, std::optional<bool> hasMarker);
    void refuse (const juce::String& url, const juce::String& why, const juce::String& message);
    void refuseLogin (const juce::String& url);
    void accept (const juce::String& url);
    void leaveShownPage();
    void applyAutoToggle (const juce::String& url);
    bool arrived();
    void updateStrip();
    std::optional<QuorelSession> heardBackup() const;
    void switchTo (const QuorelSession& backup, bool byItself);
    void watchShownServer();
    void updateMainWatch();
    void updateLive();
    juce::String nameOf (const Page&) const;
    void startWaiting (const juce::String& url);
    void stopWaiting();
    void setLost (bool isLost);
    void offerBackup();
    void adopt (const QuorelSession& session);
    void updateMoved();
    void updateKeepListed();
    bool isAnnouncedFromShownServer() const;

    View& view;
    ServerWatch& serverWatch;
    ServerWatch& mainWatch;
    Timing& timing;
    StoredPage& storedPage;
    const SessionRegistry& heard;
    const BackupPairs& pairs;
    bool& autoConnecting;

    // The load under way.
    std::optional<Load> pending;

    // The page whose check is under way and how often it was tried, and a number that tells the
    // answers to earlier checks apart.
    std::optional<Check> check;
    int checkNumber = 0;

    std::optional<Page> shown;
    bool lost = false;
    juce::uint32 lostSince = 0;
    juce::String movedTo;

    // A switch by itself whose delay is over, made once the backup is heard.
    bool switchDue = false;

    // The address of the main that the shown backup stands in for, watched while it is heard, and
    // whether it answers there.
    juce::String mainWatched;
    bool mainIsBack = false;

    // What the strip shows, as the owner was told last.
    std::optional<Strip> stripShown;

    // What showLive said last.
    juce::String liveName;
    bool liveIsBackup = false;

    // The page shown last, alive behind the list (Alt+Home, the page's way back): shown again as
    // it was, without a load, until another load replaces it.
    std::optional<Page> behind;

    // A lost page that tried to reach its server meanwhile reconnects by itself: once the server
    // answers, it is given pageComeBackMs to show it, and loaded again only if it does not.
    bool pageTriedDuringLoss = false, awaitingPage = false;

    // A server answered the lost page meanwhile: the page is back as soon as its server answers
    // the client too.
    bool pageReachedDuringLoss = false;

    // When the load under way began, when anything of it last arrived, and whether it waits for
    // the operator's login.
    juce::uint32 loadBegan = 0, loadLastArrived = 0;
    bool waitingForLogin = false, loginWasAsked = false;

    // The stored page waited for at start-up, until its server answers, and when it was last
    // tried.
    std::optional<juce::String> waitingFor;
    juce::uint32 lastWaitedLoad = 0;

    // When the process that showed the page ended lately.
    std::deque<juce::uint32> pageLosses;

    // Answers of the web view that come after the connection has gone are not taken in.
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (SessionConnection)
};
