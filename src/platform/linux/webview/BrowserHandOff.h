#pragma once

#include "HandOffLimit.h"
#include "ParentChannel.h"

#include <gtk/gtk.h>

#include <set>
#include <string>

// Hands a page of another server to the desktop's browser (xdg-open), as a browser opens a link
// in another application, within HandOffLimit: only what follows the user's click or key, a few
// at a time. Whatever a page asks for beyond that is refused, and the client hears of the first
// refusal of a burst only, so that a page cannot fill the log either.
class BrowserHandOff final
{
public:
    explicit BrowserHandOff (ParentChannel& channel);

    // what: "window" (a new window the page opens) or "page" (the page going elsewhere).
    void offer (const std::string& url, bool byUserGesture, const char* what);

    // Watches a widget of the page's for the user's clicks and keys.
    void watch (GtkWidget* widget);

    // In show mode nothing is handed over: a browser over an unattended screen is a way off it.
    void setShowMode (bool isOn) { showMode = isOn; }

    BrowserHandOff (const BrowserHandOff&) = delete;
    BrowserHandOff& operator= (const BrowserHandOff&) = delete;

private:
    static void openerEnded (GPid pid, gint status, gpointer self);
    static gboolean openerRanLong (gpointer self);
    static gboolean userActed (GtkWidget*, GdkEvent*, gpointer self);
    void refuse (const std::string& url, const char* what, const char* why);
    void noteEnded (GPid pid);

    ParentChannel& channel;
    HandOffLimit limit;
    std::set<GPid> starting;
    std::uint32_t lastRefusalReported = 0;
    bool anyRefusalReported = false;
    bool showMode = false;
};
