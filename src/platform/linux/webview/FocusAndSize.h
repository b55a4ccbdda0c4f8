#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

// The page's view is the one widget of its window that takes keys, from the start: whenever the
// window gets the keyboard (the client gives it when the page is shown), keys go to the page, as
// they do after a click into it. And the page is laid out at the size the view has in the client,
// whether or not the window has that size yet: the client keeps the window small while the page is
// hidden (or not yet shown), and a page that lays itself out as it loads must never see that size.
//
// The engine's own questions inside the view (a login, a page's alert) are GTK widgets of the
// view: each takes the keyboard as it comes, and Tab moves through it, round, as in a dialog,
// never out of it into the client.
class FocusAndSize final
{
public:
    FocusAndSize (WebKitWebView* view, GtkWidget* window, double desktopScale);
    ~FocusAndSize();

    // The view's size in the client's logical pixels.
    void setViewSize (int width, int height);
    void focus();

    // Tab past the page's last element leaves the view only for another stop of the client's
    // window (the strip's buttons); with none, it stays in the page, which goes round from its
    // first element as a browser's page does, and no key is lost to a window without focus.
    void setTabLeavesThePage (bool leaves) { tabLeaves = leaves; }

private:
    static gboolean keyPressed (GtkWidget* window, GdkEventKey* key, gpointer self);
    static gboolean focusMoving (GtkWidget* window, GtkDirectionType direction, gpointer self);
    static gboolean questionComing (WebKitWebView*, gpointer, gpointer self);
    static gboolean focusQuestion (gpointer self);
    static std::vector<GtkWidget*> controlsOf (GtkWidget* question);
    static void collectControls (GtkWidget* widget, std::vector<GtkWidget*>& controls);

    WebKitWebView* view;
    double scale;
    guint pendingQuestionFocus = 0;
    bool tabLeaves = false;
};
