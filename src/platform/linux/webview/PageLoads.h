#pragma once

#include "BrowserHandOff.h"
#include "LoadTracker.h"
#include "ParentChannel.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

// The loads of the session's page and what the client hears of them, each under its load's
// number (LoadTracker): started, committed, finished with the HTTP status of the document, or
// failed with why. Only documents of the session's own server are shown (OriginRule): another
// server's document is not, and goes to the desktop's browser when the user asked for it with a
// click or a key (BrowserHandOff). A document to save rather than to show is downloaded.
class PageLoads final
{
public:
    PageLoads (WebKitWebView* view, ParentChannel& channel, BrowserHandOff& handOff);
    ~PageLoads();

    void load (LoadTracker::Number number, const std::string& url);
    void reload (LoadTracker::Number number);

    // A blank page, which has WebKit's processes started before the client's first load.
    void warmUp();
    void stop();

    // The page asked to stay when the client's load would have left it: that load is given up.
    void keptByThePage();

    // Whether one of the client's loads is about to replace the page (its question before it is
    // left is then the client's to answer).
    bool isClientLoadStarting() const noexcept { return clientLoadStarting; }

    // The session's origin: that of the client's last load.
    const std::string& origin() const noexcept { return pageOrigin; }

    // Called when the page shown comes to be of another origin than the one before (another
    // session's page, a backup's in place of its main's).
    std::function<void()> onOriginShownChanged;

    // The load under way, if any.
    std::optional<LoadTracker::Number> current() const noexcept { return tracker.current(); }

    // From the view's policy decisions; true where decided here.
    bool decideNavigation (WebKitNavigationPolicyDecision* decision);
    bool decideResponse (WebKitResponsePolicyDecision* decision);

    PageLoads (const PageLoads&) = delete;
    PageLoads& operator= (const PageLoads&) = delete;

private:
    struct Request
    {
        bool isReload = false;
        std::string url;
    };

    void give (const Request& request);
    void stopForTheWaitingLoad();
    void giveWaiting (LoadTracker::Number number);

    static void changed (WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean failed (WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
    static void processEnded (WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void progressed (WebKitWebView*, GParamSpec*, gpointer self);
    static void resourceStarted (WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer self);
    static void received (WebKitWebResource*, guint64, gpointer self);
    static gboolean waitedTooLong (gpointer self);

    int statusOfDocument() const;
    std::string currentUri() const;

    WebKitWebView* view;
    ParentChannel& channel;
    BrowserHandOff& handOff;
    LoadTracker tracker;
    Request waitingRequest;
    guint waitTimer = 0;
    std::string pageOrigin, shownOrigin;
    bool clientLoadStarting = false;

    // Why the main document of the load under way is not shown, when the view decided so.
    std::string notShownKind, notShownWhy;

    // Whether the last navigation of the main frame followed the user's click or key.
    bool navigationByGesture = false;

    // Whether the server has answered the load under way (its headers, data, or the document).
    bool documentArriving = false;

    // The last progress told of the load under way, in percent.
    int toldProgress = -1;
    gint64 toldProgressAt = 0;
};
