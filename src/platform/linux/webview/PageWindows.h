#pragma once

#include "BrowserHandOff.h"
#include "ContextMenu.h"
#include "PageKeys.h"
#include "PageLoads.h"
#include "ParentChannel.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <set>

// The page's own windows: window.open and target=_blank to the session's origin open a window
// of the child, with a view related to the page's (the opener gets a working window object, and
// the window's window.close() closes it), at the size the page asks for within the screen's work
// area, at most WindowLimits::maxOpen at once; they close with the child. Another server's window
// goes to the desktop's browser, if the user asked for it (BrowserHandOff). The windows have no
// way to the client of their own (PageBridge): only the session's page speaks to it. The client's
// keys work in them (PageKeys). They close when the page is replaced by another server's, so that
// no window of one server is left driving it while another's page is shown.
class PageWindows final
{
public:
    PageWindows (WebKitWebView* mainView, PageLoads& loads, BrowserHandOff& handOff, PageKeys& keys, ContextMenu& menu, ParentChannel& channel);
    ~PageWindows();

    // A new window that a view's page asks for, by a link (true where decided here).
    bool decideNewWindow (WebKitNavigationPolicyDecision* decision);

    PageWindows (const PageWindows&) = delete;
    PageWindows& operator= (const PageWindows&) = delete;

private:
    static GtkWidget* create (WebKitWebView* opener, WebKitNavigationAction* action, gpointer self);
    static void readyToShow (WebKitWebView* view, gpointer self);
    static void closeRequested (WebKitWebView* view, gpointer);
    static void titleChanged (WebKitWebView* view, GParamSpec*, gpointer);
    static void destroyed (GtkWidget* window, gpointer self);
    static gboolean decidePolicy (WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);

    bool isOfThePage (const std::string& url) const;
    void refuse (const std::string& why);

    PageLoads& loads;
    BrowserHandOff& handOff;
    PageKeys& keys;
    ContextMenu& menu;
    ParentChannel& channel;
    std::set<GtkWidget*> windows;
    bool reportedTooMany = false;
};
