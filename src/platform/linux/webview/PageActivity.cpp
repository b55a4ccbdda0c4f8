#include "PageActivity.h"

#include "OriginRule.h"

namespace
{
const char* world = "quorel-activity";

// In the page's world: a WebSocket made is told by an event, nothing else changes. (A Proxy keeps
// instanceof, the constructor's statics and subclasses as they were.)
const char* hookScript = "window.WebSocket = new Proxy(window.WebSocket, {\n"
                         "  construct(target, args, newTarget) {\n"
                         "    document.dispatchEvent(new Event('quorel-websocket'));\n"
                         "    return Reflect.construct(target, args, newTarget);\n"
                         "  }\n"
                         "});\n";

// In a world of its own: the event goes to the child.
const char* relayScript = "document.addEventListener('quorel-websocket', function () {\n"
                          "  window.webkit.messageHandlers.quorelActivity.postMessage('');\n"
                          "}, true);\n";
} // namespace

PageActivity::PageActivity (WebKitWebView* view, WebKitUserContentManager* content, PageLoads& loadsToUse, ParentChannel& channelToUse)
    : loads (loadsToUse), channel (channelToUse)
{
    g_signal_connect (view, "resource-load-started", G_CALLBACK (resourceLoading), this);
    g_signal_connect (content, "script-message-received::quorelActivity", G_CALLBACK (webSocketMade), this);
    webkit_user_content_manager_register_script_message_handler_in_world (content, "quorelActivity", world);

    for (const auto& [source, scriptWorld] : { std::pair { hookScript, (const char*) nullptr }, { relayScript, world } })
    {
        auto* script = scriptWorld == nullptr ? webkit_user_script_new (source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
                                              : webkit_user_script_new_for_world (source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, scriptWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script (content, script);
        webkit_user_script_unref (script);
    }
}

void PageActivity::resourceLoading (WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer self)
{
    auto& activity = *static_cast<PageActivity*> (self);
    const auto* uri = webkit_uri_request_get_uri (request);

    if (activity.watching && uri != nullptr && OriginRule::originOf (uri) == activity.loads.origin())
        activity.seen();
}

void PageActivity::webSocketMade (WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self)
{
    auto& activity = *static_cast<PageActivity*> (self);

    if (activity.watching)
        activity.seen();
}

void PageActivity::seen()
{
    watching = false;
    channel.send ({ WebViewKind::pageActivity, {} });
}
