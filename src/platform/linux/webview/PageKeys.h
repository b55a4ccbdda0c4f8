#pragma once

#include "ParentChannel.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>
#include <vector>

// Keys, zoom and full screen: what of the keyboard and the wheel is the client's, and what the
// page's. The client's own keys (the way back to the list) reach it before the page sees them, from
// the page and from every window of the page; keys that the page leaves alone reach the client
// after it (browser keys: reload, zoom, full screen). Ctrl with the wheel zooms, at the client's
// say. A page's full screen is the client's window's: the client hears of it, and a page that is
// not shown gets none.
class PageKeys final
{
public:
    PageKeys (WebKitWebView* mainView, GtkWidget* mainWindow, GtkWidget* note, ParentChannel& channel);
    ~PageKeys();

    // The page's own windows: the client's keys work there too.
    void watchWindow (GtkWidget* window);

    // Key values (GDK's, in lower case) with their modifiers (Shift, Ctrl, Alt).
    void setTakenBeforeThePage (std::vector<std::pair<guint, guint>> keys);
    // The page's zoom; a change that the operator asked for is shown over the page for a moment.
    void setZoom (double factor, bool showIt);
    void setShown (bool isShown);

    static constexpr guint modifierMask = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK;

    PageKeys (const PageKeys&) = delete;
    PageKeys& operator= (const PageKeys&) = delete;

private:
    static gboolean keyBeforeThePage (GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean keyAfterThePage (GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean keyInAWindow (GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean scrolled (GtkWidget*, GdkEventScroll* scroll, gpointer self);
    static gboolean enterFullScreen (WebKitWebView*, gpointer self);
    static gboolean leaveFullScreen (WebKitWebView*, gpointer self);
    static gboolean hideNote (gpointer self);

    bool isTakenBeforeThePage (const GdkEventKey& key) const;
    void send (const GdkEventKey& key);

    WebKitWebView* view;
    GtkWidget* note;
    guint noteTimer = 0;
    ParentChannel& channel;
    std::vector<std::pair<guint, guint>> takenBeforeThePage;
    bool shown = false, fullScreen = false;
};
