/*
 * Reports to the parent, once per watch(), the page's first attempt to reach its own origin and
 * the first answer from it. Requests are seen through the view's resource-load-started signal and
 * filtered by origin. Answers are seen through each such resource's finished signal. WebSockets
 * are seen by a script in the page's world that wraps the constructor and fires document events; a
 * relay script in an isolated world forwards those events to the quorelActivity handler. tried and
 * reached each clear their flag, so a second event sends nothing until watch() is called again.
 */
#include "PageActivity.h"

#include "OriginRule.h"

#include <string>

namespace
{
// This name is shared by the handler registration and the relay script, so the handler exists only
// in this world.
const char* world = "quorel-activity";

// In the page's world: a WebSocket made, and one that opens, are told by events, nothing else
// changes. (A Proxy keeps instanceof, the constructor's statics and subclasses as they were.)
const char* hookScript = "window.WebSocket = new Proxy(window.WebSocket, {\n"
                         "  construct(target, args, newTarget) {\n"
                         "    document.dispatchEvent(new Event('quorel-websocket'));\n"
                         "    const socket = Reflect.construct(target, args, newTarget);\n"
                         "    socket.addEventListener('open', function () { document.dispatchEvent(new Event('quorel-websocket-open')); });\n"
                         "    return socket;\n"
                         "  }\n"
                         "});\n";

// In a world of its own: the events go to the child.
const char* relayScript = "document.addEventListener('quorel-websocket', function () {\n"
                          "  window.webkit.messageHandlers.quorelActivity.postMessage('tried');\n"
                          "}, true);\n"
                          "document.addEventListener('quorel-websocket-open', function () {\n"
                          "  window.webkit.messageHandlers.quorelActivity.postMessage('reached');\n"
                          "}, true);\n";
} // namespace

PageActivity::PageActivity (WebKitWebView* view, WebKitUserContentManager* content, PageLoads& loadsToUse, ParentChannel& channelToUse)
    : loads (loadsToUse), channel (channelToUse)
{
    g_signal_connect (view, "resource-load-started", G_CALLBACK (resourceLoading), this);
    g_signal_connect (content, "script-message-received::quorelActivity", G_CALLBACK (webSocketEvent), this);
    webkit_user_content_manager_register_script_message_handler_in_world (content, "quorelActivity", world);

    // The hook goes into the page's own world (null world), so that it replaces the page's
    // WebSocket. The relay goes into the isolated world where the handler lives. Both run at
    // document start in the top frame only, before the page's own scripts.
    for (const auto& [source, scriptWorld] : { std::pair { hookScript, (const char*) nullptr }, { relayScript, world } })
    {
        auto* script = scriptWorld == nullptr ? webkit_user_script_new (source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
                                              : webkit_user_script_new_for_world (source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, scriptWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script (content, script);
        webkit_user_script_unref (script);
    }
}

void PageActivity::resourceLoading (WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request, gpointer self)
{
    auto& activity = *static_cast<PageActivity*> (self);
    const auto* uri = webkit_uri_request_get_uri (request);

    // Requests to other origins, or with no URI, say nothing about the session's server.
    if (uri == nullptr || OriginRule::originOf (uri) != activity.loads.origin())
        return;

    if (activity.watchingTries)
        activity.tried();

    // The finished handler is connected only while answers are watched. A resource connected
    // earlier still checks the flag when it finishes.
    if (activity.watchingAnswers)
        g_signal_connect (resource, "finished", G_CALLBACK (resourceFinished), self);
}

void PageActivity::resourceFinished (WebKitWebResource* resource, gpointer self)
{
    auto& activity = *static_cast<PageActivity*> (self);
    auto* response = webkit_web_resource_get_response (resource);

    // Any status is the server's answer; a request that failed has none.
    if (activity.watchingAnswers && response != nullptr && webkit_uri_response_get_status_code (response) > 0)
        activity.reached();
}

void PageActivity::webSocketEvent (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
{
    auto& activity = *static_cast<PageActivity*> (self);
    auto* value = webkit_javascript_result_get_js_value (result);
    // Any message other than the string "reached" counts as a try, including the relay's "tried".
    const auto opened = jsc_value_is_string (value) && [&] {
        auto* text = jsc_value_to_string (value);
        const auto isReached = std::string (text) == "reached";
        g_free (text);
        return isReached;
    }();

    if (opened && activity.watchingAnswers)
        activity.reached();
    else if (! opened && activity.watchingTries)
        activity.tried();
}

void PageActivity::tried()
{
    watchingTries = false;
    channel.send ({ WebViewKind::pageActivity, { "tried" } });
}

void PageActivity::reached()
{
    watchingAnswers = false;
    channel.send ({ WebViewKind::pageActivity, { "reached" } });
}
