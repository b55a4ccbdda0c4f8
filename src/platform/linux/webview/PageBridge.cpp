#include "PageBridge.h"

#include "PageMessageRule.h"

#include <cstring>
#include <utility>

namespace
{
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
    webkit_user_content_manager_register_script_message_handler (manager, "__JUCE__");
}

const char* PageBridge::integrationScript()
{
    return "window.__JUCE__ = {\n"
           "  postMessage: function (object) {\n"
           "    window.webkit.messageHandlers.__JUCE__.postMessage(object);\n"
           "  },\n"
           "};\n";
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
