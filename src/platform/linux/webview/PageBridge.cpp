#include "PageBridge.h"

#include "PageMessageRule.h"

#include <cstring>
#include <utility>

namespace
{
const char* world = "quorel-bridge";

std::uint32_t now()
{
    return (std::uint32_t) (g_get_monotonic_time() / 1000);
}
} // namespace

PageBridge::PageBridge (WebKitUserContentManager* manager, ParentChannel& channelToUse)
    : channel (channelToUse),
      events (PageMessageRule::maxPerSecond, now()),
      calls (PageMessageRule::maxPerSecond / 10.0, now())
{
    g_signal_connect (manager, "script-message-received::__JUCE__", G_CALLBACK (received), this);
    webkit_user_content_manager_register_script_message_handler_in_world (manager, "__JUCE__", world);

    auto* relay = webkit_user_script_new_for_world (relayScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                    world, nullptr, nullptr);
    webkit_user_content_manager_add_script (manager, relay);
    webkit_user_script_unref (relay);
}

const char* PageBridge::integrationScript()
{
    // The page's own windows get the session page's scripts too (the engine shares them between
    // related pages): only the page that no other opened gets a way to the client.
    return "if (window.opener === null) {\n"
           "  window.__JUCE__ = {\n"
           "    postMessage: function (object) {\n"
           "      document.dispatchEvent(new CustomEvent('quorel-bridge', { detail: String(object) }));\n"
           "    },\n"
           "  };\n"
           "}\n";
}

const char* PageBridge::relayScript()
{
    // In a world of its own, out of the page's reach: the handler is not there for the page's
    // scripts to call, and what the page's window.__JUCE__ hands over goes on only from the page
    // itself, never from a window that another opened.
    return "document.addEventListener('quorel-bridge', function (event) {\n"
           "  if (window.opener === null && window.top === window && typeof event.detail === 'string')\n"
           "    window.webkit.messageHandlers.__JUCE__.postMessage(event.detail);\n"
           "}, true);\n";
}

void PageBridge::received (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
{
    auto& bridge = *static_cast<PageBridge*> (self);
    auto* value = webkit_javascript_result_get_js_value (result);

    if (value == nullptr || ! jsc_value_is_string (value))
        return bridge.drop (bridge.reportedNotText, "a message that is not text");

    auto* message = jsc_value_to_string (value);
    bridge.take (message);
    g_free (message);
}

void PageBridge::take (const char* message)
{
    const auto length = std::strlen (message);
    const std::string text (message, length);

    if (length > PageMessageRule::maxBytes)
        return drop (reportedLarge, "a message larger than " + std::to_string (PageMessageRule::maxBytes / 1024) + " KiB");

    if (! (PageMessageRule::isNativeCall (text) ? calls : events).take (now()))
        return drop (reportedFlood, "a message beyond " + std::to_string (PageMessageRule::maxPerSecond) + " a second");

    channel.send ({ WebViewKind::pageMessage, { WebViewMessage::sendable (text) } });
}

void PageBridge::drop (bool& reported, const std::string& reason)
{
    if (! std::exchange (reported, true))
        channel.send ({ WebViewKind::pageMessageDropped, { reason } });
}
