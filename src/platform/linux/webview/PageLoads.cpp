#include "PageLoads.h"

#include "Downloads.h"
#include "OriginRule.h"

namespace
{
// How long a stopped load may take to say that it ended before the next one goes anyway.
constexpr guint stopWaitMs = 1000;

std::string text (LoadTracker::Number number)
{
    return std::to_string (number);
}
} // namespace

PageLoads::PageLoads (WebKitWebView* viewToUse, ParentChannel& channelToUse, BrowserHandOff& handOffToUse)
    : view (viewToUse), channel (channelToUse), handOff (handOffToUse)
{
    g_signal_connect (view, "load-changed", G_CALLBACK (changed), this);
    g_signal_connect (view, "load-failed", G_CALLBACK (failed), this);
    g_signal_connect (view, "web-process-terminated", G_CALLBACK (processEnded), this);
    g_signal_connect (view, "notify::estimated-load-progress", G_CALLBACK (progressed), this);
    g_signal_connect (view, "resource-load-started", G_CALLBACK (resourceStarted), this);
}

void PageLoads::resourceStarted (WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer self)
{
    // Every piece of a document or its resources that arrives is progress: a heavy page on a slow
    // server arrives for long without the engine's estimate moving.
    g_signal_connect (resource, "received-data", G_CALLBACK (received), self);
}

void PageLoads::received (WebKitWebResource*, guint64, gpointer self)
{
    auto& loads = *static_cast<PageLoads*> (self);
    loads.documentArriving = true;
    progressed (loads.view, nullptr, self);
}

void PageLoads::progressed (WebKitWebView* view, GParamSpec*, gpointer self)
{
    auto& loads = *static_cast<PageLoads*> (self);
    const auto number = loads.tracker.current();
    const auto percent = (int) (webkit_web_view_get_estimated_load_progress (view) * 100.0);

    // Told in steps of a tenth, and a slow page's smaller steps once a second: enough to see a
    // slow page arrive, and no flood. Nothing is told before the server answers: the engine's
    // estimate starts above nothing while a server that hangs has sent nothing at all.
    const auto now = g_get_monotonic_time() / 1000;

    if (! number.has_value() || ! loads.documentArriving || (percent / 10 == loads.toldProgress / 10 && now - loads.toldProgressAt < 1000))
        return;

    loads.toldProgress = percent;
    loads.toldProgressAt = now;
    loads.channel.send ({ WebViewKind::loadProgress, { text (*number), std::to_string (percent) } });
}

PageLoads::~PageLoads()
{
    if (waitTimer != 0)
        g_source_remove (waitTimer);
}

void PageLoads::load (LoadTracker::Number number, const std::string& url)
{
    // The pages of the server that the client loads are the session's pages.
    pageOrigin = OriginRule::originOf (url);
    clientLoadStarting = true;

    if (tracker.ownerAsks (number))
        return give ({ false, url });

    waitingRequest = { false, url };
    stopForTheWaitingLoad();
}

void PageLoads::warmUp()
{
    // Under a number of its own that nobody waits for: a load asked for meanwhile waits for it.
    if (tracker.ownerAsks (0))
        give ({ false, "about:blank" });
}

void PageLoads::reload (LoadTracker::Number number)
{
    clientLoadStarting = true;

    if (tracker.ownerAsks (number))
        return give ({ true, {} });

    waitingRequest = { true, {} };
    stopForTheWaitingLoad();
}

void PageLoads::stop()
{
    // A load that waited for the one under way is not wanted any more either.
    tracker.ownerStopped();
    clientLoadStarting = false;

    if (waitTimer != 0)
        g_source_remove (std::exchange (waitTimer, 0u));

    webkit_web_view_stop_loading (view);
}

void PageLoads::stopForTheWaitingLoad()
{
    if (waitTimer == 0)
        waitTimer = g_timeout_add (stopWaitMs, waitedTooLong, this);

    webkit_web_view_stop_loading (view);
}

void PageLoads::give (const Request& request)
{
    notShownKind.clear();
    notShownWhy.clear();

    // The engine's estimate moves before the load says that it started.
    documentArriving = false;

    if (request.isReload)
        webkit_web_view_reload (view);
    else
        webkit_web_view_load_uri (view, request.url.c_str());
}

void PageLoads::giveWaiting (LoadTracker::Number)
{
    if (waitTimer != 0)
        g_source_remove (std::exchange (waitTimer, 0u));

    give (waitingRequest);
}

gboolean PageLoads::waitedTooLong (gpointer self)
{
    auto& loads = *static_cast<PageLoads*> (self);
    loads.waitTimer = 0;

    if (const auto number = loads.tracker.waitedTooLong())
    {
        loads.channel.log ("warning", "the stopped load did not end within " + std::to_string (stopWaitMs) + " ms; the next one goes anyway");
        loads.give (loads.waitingRequest);
    }

    return G_SOURCE_REMOVE;
}

void PageLoads::keptByThePage()
{
    clientLoadStarting = false;

    if (const auto number = tracker.current())
    {
        channel.send ({ WebViewKind::pageKeptItself, { text (*number) } });
        const auto end = tracker.finished();

        if (end.loadNow.has_value())
            giveWaiting (*end.loadNow);
    }
}

std::string PageLoads::currentUri() const
{
    const auto* uri = webkit_web_view_get_uri (view);
    return WebViewMessage::sendable (uri != nullptr ? uri : "");
}

int PageLoads::statusOfDocument() const
{
    if (auto* resource = webkit_web_view_get_main_resource (view))
        if (auto* response = webkit_web_resource_get_response (resource))
            return (int) webkit_uri_response_get_status_code (response);

    return 0;
}

void PageLoads::changed (WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    auto& loads = *static_cast<PageLoads*> (self);

    switch (event)
    {
        case WEBKIT_LOAD_STARTED:
            loads.clientLoadStarting = false;
            loads.documentArriving = false;
            loads.toldProgress = -1;
            loads.notShownKind.clear();
            loads.notShownWhy.clear();
            loads.channel.send ({ WebViewKind::loadStarted, { text (loads.tracker.started()), loads.currentUri() } });
            break;

        case WEBKIT_LOAD_COMMITTED:
        {
            loads.documentArriving = true;
            loads.channel.send ({ WebViewKind::loadCommitted, { text (loads.tracker.committed()), loads.currentUri() } });
            const auto origin = OriginRule::originOf (loads.currentUri());

            if (origin != loads.shownOrigin && ! std::exchange (loads.shownOrigin, origin).empty() && loads.onOriginShownChanged != nullptr)
                loads.onOriginShownChanged();

            break;
        }

        case WEBKIT_LOAD_FINISHED:
        {
            const auto end = loads.tracker.finished();

            if (end.finished.has_value())
                loads.channel.send ({ WebViewKind::loadFinished, { text (*end.finished), loads.currentUri(), std::to_string (loads.statusOfDocument()) } });

            if (end.loadNow.has_value())
                loads.giveWaiting (*end.loadNow);

            break;
        }

        case WEBKIT_LOAD_REDIRECTED:
            break;
    }
}

gboolean PageLoads::failed (WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self)
{
    auto& loads = *static_cast<PageLoads*> (self);
    const auto cancelled = error != nullptr && error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
    const auto kind = std::exchange (loads.notShownKind, std::string());
    const auto why = std::exchange (loads.notShownWhy, std::string());

    // A load that was stopped or replaced did not fail: the client asked for it. One that the
    // view decided not to show says why, rather than the engine's "frame load interrupted".
    const auto failure = loads.tracker.failed (cancelled && kind.empty());

    if (failure.report)
        loads.channel.send ({ WebViewKind::loadFailed, { text (failure.number), kind.empty() ? std::string ("error") : kind, WebViewMessage::sendable (! why.empty() ? why : error != nullptr ? std::string (error->message)
                                                                                                                                                                                              : std::string ("unknown error")) } });

    // Handled: the engine shows no error page of its own, which would then report that it
    // finished loading.
    return TRUE;
}

void PageLoads::processEnded (WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self)
{
    auto& loads = *static_cast<PageLoads*> (self);
    loads.tracker.engineLost();
    loads.clientLoadStarting = false;
    loads.channel.send ({ WebViewKind::pageProcessEnded, { reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                                                                                                                 : "ended" } });

    if (const auto number = loads.tracker.waitedTooLong())
        loads.giveWaiting (*number);
}

bool PageLoads::decideNavigation (WebKitNavigationPolicyDecision* decision)
{
    auto* action = webkit_navigation_policy_decision_get_navigation_action (decision);

    // The frame a navigation targets has a name only where it is not the page itself.
    if (webkit_navigation_action_get_frame_name (action) != nullptr)
        return false;

    navigationByGesture = webkit_navigation_action_is_user_gesture (action);
    const auto* uri = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));
    const std::string url = uri != nullptr ? uri : "";

    if (OriginRule::isOfOrigin (url, pageOrigin) || url.rfind ("data:", 0) == 0)
        return false;

    // Another server's page is not even asked for: the desktop's browser shows it, if the user
    // asked for it. (One that a server redirects to is refused at its answer, below.)
    webkit_policy_decision_ignore (WEBKIT_POLICY_DECISION (decision));

    // A load under way that is sent elsewhere (a server's redirect) fails, and says why.
    if (tracker.current().has_value())
    {
        notShownKind = "elsewhere";
        notShownWhy = "the document comes from elsewhere (" + url + ")";
    }

    handOff.offer (url, navigationByGesture, "page");
    return true;
}

bool PageLoads::decideResponse (WebKitResponsePolicyDecision* decision)
{
    if (! webkit_response_policy_decision_is_main_frame_main_resource (decision))
        return false;

    // The server has answered: what arrives from now on is the page coming, however slowly (the
    // engine may hold its first pieces back for a while).
    documentArriving = true;
    progressed (view, nullptr, this);

    auto* policy = WEBKIT_POLICY_DECISION (decision);

    // Saved, as a browser does; such a document used to be shown as text in place of the page.
    if (Downloads::isDownload (decision))
    {
        webkit_policy_decision_download (policy);
        notShownKind = "download";
        notShownWhy = "the document is saved as a download, not shown";
        return true;
    }

    const auto* uri = webkit_uri_response_get_uri (webkit_response_policy_decision_get_response (decision));
    const std::string url = uri != nullptr ? uri : "";

    if (OriginRule::isOfOrigin (url, pageOrigin))
        return false;

    // The page stays as it was; another server's page is the desktop's browser's to show.
    webkit_policy_decision_ignore (policy);
    notShownKind = "elsewhere";
    notShownWhy = "the document comes from elsewhere (" + url + ")";
    handOff.offer (url, navigationByGesture, "page");
    return true;
}
