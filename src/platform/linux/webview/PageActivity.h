#pragma once

#include "PageLoads.h"
#include "ParentChannel.h"

#include <webkit2/webkit2.h>

// Whether the session's page talks to its server: when the client asks, the next request that the
// page makes to the session's origin (a fetch, a poll, a resource) or the next WebSocket it makes
// is told, once ("tried"); and so is the next that its server answers (a response, of any status,
// or a WebSocket that opens: "reached"). A live application keeps trying to reach its server while
// the server is down, and comes back by itself when it is up, often before the client sees the
// server again: such a page is never loaded again by the client (which would throw away what the
// operator had in it). The WebSockets are seen through a hook on the page's WebSocket constructor
// that only tells this child, from a script world of its own, that one was made and that it
// opened; the page's own WebSockets are otherwise untouched.
class PageActivity final
{
public:
    PageActivity (WebKitWebView* view, WebKitUserContentManager* content, PageLoads& loads, ParentChannel& channel);

    void watch() noexcept { watchingTries = watchingAnswers = true; }

    PageActivity (const PageActivity&) = delete;
    PageActivity& operator= (const PageActivity&) = delete;

private:
    static void resourceLoading (WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request, gpointer self);
    static void resourceFinished (WebKitWebResource* resource, gpointer self);
    static void webSocketEvent (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    void tried();
    void reached();

    PageLoads& loads;
    ParentChannel& channel;
    bool watchingTries = false, watchingAnswers = false;
};
