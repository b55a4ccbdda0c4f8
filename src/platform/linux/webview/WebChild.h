#pragma once

#include "BrowserHandOff.h"
#include "ContextMenu.h"
#include "Downloads.h"
#include "FocusAndSize.h"
#include "PageActivity.h"
#include "PageBridge.h"
#include "PageKeys.h"
#include "PageLoads.h"
#include "PageLogins.h"
#include "PageQuestions.h"
#include "PageView.h"
#include "PageWindows.h"
#include "ParentChannel.h"

#include <memory>

// The client's web child: the program that shows the session's page for the client, in a window
// that the client embeds into its own. It does what the client says through its pipe and reports
// what becomes of it; each concern has a class of its own, and this one only puts them together.
// It lives until the client says quit, or is gone.
class WebChild final
{
public:
    WebChild (int inputFd, int outputFd, mode_t userUmask);
    ~WebChild();

    // Runs GTK's loop until the end; the process's exit status.
    int run();

    WebChild (const WebChild&) = delete;
    WebChild& operator= (const WebChild&) = delete;

private:
    void received (const WebViewMessage& message);
    void start (const WebViewMessage& init);
    void evaluate (std::int64_t request, const std::string& script);
    void quit();

    static gboolean decidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static void evaluated (GObject* view, GAsyncResult* result, gpointer request);

    ParentChannel channel;
    const mode_t userUmask;
    bool quitAsked = false;

    // Before the views that it is attached to, so that it outlives them.
    ContextMenu contextMenu;

    std::unique_ptr<PageView> page;
    std::unique_ptr<BrowserHandOff> handOff;
    std::unique_ptr<PageLoads> loads;
    std::unique_ptr<PageBridge> bridge;
    std::unique_ptr<Downloads> downloads;
    std::unique_ptr<PageKeys> keys;
    std::unique_ptr<PageWindows> windows;
    std::unique_ptr<PageQuestions> questions;
    std::unique_ptr<FocusAndSize> focusAndSize;
    std::unique_ptr<PageActivity> activity;
    std::unique_ptr<PageLogins> logins;
};
