#pragma once

#include "MessageBudget.h"
#include "ParentChannel.h"

#include <webkit2/webkit2.h>

// The page's way to the client (the framework's native integration): what the session's page
// posts to its "__JUCE__" message handler goes to the client, within PageMessageRule's limits on
// size and rate. Calls of native functions have a budget of their own, so that a flood of events
// never holds up the page's way back. What goes beyond is dropped here, and the client hears of
// the first drop of each kind only. The handler lives in a script world of its own, which the
// page's scripts cannot reach: only the session's page itself hands anything to it, and none of its
// windows does.
class PageBridge final
{
public:
    PageBridge (WebKitUserContentManager* manager, ParentChannel& channel);

    // How the page's script reaches the handler, before the framework's own script.
    static const char* integrationScript();
    static const char* relayScript();

    PageBridge (const PageBridge&) = delete;
    PageBridge& operator= (const PageBridge&) = delete;

private:
    static void received (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    void take (const char* message);
    void drop (bool& reported, const std::string& reason);

    ParentChannel& channel;
    MessageBudget events, calls;
    bool reportedLarge = false, reportedFlood = false, reportedNotText = false;
};
