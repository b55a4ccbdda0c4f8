#pragma once

#include "PageLoads.h"
#include "ParentChannel.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

// A page, or one of its requests, that asks for credentials (HTTP basic or digest): the engine's
// own question is shown in the view (with "remember", kept in the desktop's secret store where
// there is one), and the client hears that it was asked and when credentials were given, so that
// it can show the view over its panel while it connects, and stop counting the time while the
// operator answers. (Cancel gives the server nothing: its answer, 401, tells the rest.) Escape is
// the question's Cancel, as in a dialog.
class PageLogins final
{
public:
    PageLogins (WebKitWebView* view, GtkWidget* window, PageLoads& loads, ParentChannel& channel);
    ~PageLogins();

    PageLogins (const PageLogins&) = delete;
    PageLogins& operator= (const PageLogins&) = delete;

private:
    static gboolean asked (WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self);
    static gboolean findQuestion (gpointer self);
    static void given (WebKitAuthenticationRequest* request, WebKitCredential*, gpointer self);
    static void cancelled (WebKitAuthenticationRequest* request, gpointer self);
    static void questionGone (GtkWidget* question, gpointer self);
    static gboolean keyPressed (GtkWidget*, GdkEventKey* key, gpointer self);
    void ended (WebKitAuthenticationRequest* request, bool wasGiven);

    WebKitWebView* view;
    PageLoads& loads;
    ParentChannel& channel;
    guint pendingSearch = 0;

    // The questions still open, and the engine's widget that asks each (once it is shown). The
    // engine ends them as the view goes, after this is gone: they are let go then.
    std::map<WebKitAuthenticationRequest*, GtkWidget*> open;
};
