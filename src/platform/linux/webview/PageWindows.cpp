/*
 * Opens the page's own windows and keeps them in step with the session's page. A same-origin
 * window.open or target=_blank from the main view, or from any window opened here, gets a
 * top-level GTK window holding a view related to its opener; one from another origin is ignored
 * and offered to the BrowserHandOff with its user-gesture flag. Each window is recorded in a set,
 * and its view keeps a pointer to it under windowKey so the per-view handlers can find it. A
 * window's navigations and responses pass through decidePolicy, and every window is destroyed when
 * another server's page is shown or this object goes.
 */
#include "PageWindows.h"

#include "Downloads.h"
#include "OriginRule.h"
#include "WindowLimits.h"

namespace
{
const char* windowKey = "quorel-window";
const char* gestureKey = "quorel-gesture";

std::string uriOf (WebKitNavigationAction* action)
{
    const auto* uri = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));
    return uri != nullptr ? uri : "";
}

// Takes the primary monitor, or the first one where no monitor is primary; with no display or no
// monitor it returns a zero size.
WindowLimits::Size workArea()
{
    auto* display = gdk_display_get_default();
    auto* monitor = display != nullptr ? gdk_display_get_primary_monitor (display) : nullptr;

    if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors (display) > 0)
        monitor = gdk_display_get_monitor (display, 0);

    if (monitor == nullptr)
        return {};

    GdkRectangle area {};
    gdk_monitor_get_workarea (monitor, &area);
    return { area.width, area.height };
}
} // namespace

PageWindows::PageWindows (WebKitWebView* mainView, PageLoads& loadsToUse, BrowserHandOff& handOffToUse,
                          PageKeys& keysToUse, ContextMenu& menuToUse, ParentChannel& channelToUse)
    : loads (loadsToUse), handOff (handOffToUse),
      keys (keysToUse), menu (menuToUse), channel (channelToUse)
{
    g_signal_connect (mainView, "create", G_CALLBACK (create), this);

    // Destroying a window runs destroyed(), which erases it from the set, so the loop walks a copy
    // rather than the set itself.
    loads.onOriginShownChanged = [this] {
        if (windows.empty())
            return;

        channel.log ("info", "the page's " + std::to_string (windows.size()) + " windows close with it: another server's page is shown");

        for (auto* window : std::set<GtkWidget*> (windows))
            gtk_widget_destroy (window);
    };
}

PageWindows::~PageWindows()
{
    // Cleared first so that PageLoads cannot call into this object once it is gone; the windows
    // are then destroyed through a copy for the same reason as above.
    loads.onOriginShownChanged = nullptr;

    for (auto* window : std::set<GtkWidget*> (windows))
        gtk_widget_destroy (window);
}

bool PageWindows::isOfThePage (const std::string& url) const
{
    return OriginRule::isOfOrigin (url, loads.origin());
}

void PageWindows::refuse (const std::string& why)
{
    // std::exchange returns the flag's old value, so only the first refusal is logged; nothing
    // shown here resets the flag.
    if (! std::exchange (reportedTooMany, true))
        channel.log ("warning", why + " (further ones like it are not logged)");
}

bool PageWindows::decideNewWindow (WebKitNavigationPolicyDecision* decision)
{
    auto* action = webkit_navigation_policy_decision_get_navigation_action (decision);
    const auto url = uriOf (action);

    // Returning false leaves the decision to WebKit's default handling, which then asks create()
    // for the window.
    if (isOfThePage (url))
        return false;

    // Ignored before the hand-off, and true is returned so WebKit takes this as decided.
    webkit_policy_decision_ignore (WEBKIT_POLICY_DECISION (decision));
    handOff.offer (url, webkit_navigation_action_is_user_gesture (action), "window");
    return true;
}

GtkWidget* PageWindows::create (WebKitWebView* opener, WebKitNavigationAction* action, gpointer self)
{
    auto& windows = *static_cast<PageWindows*> (self);
    const auto url = uriOf (action);

    // window.open() asks for its window here without a policy decision first.
    if (! windows.isOfThePage (url))
    {
        windows.handOff.offer (url, webkit_navigation_action_is_user_gesture (action), "window");
        return nullptr;
    }

    // Counts every window open at the time, whichever view asked for it; with maxOpen windows
    // open, the next request is refused.
    if (windows.windows.size() >= (size_t) WindowLimits::maxOpen)
    {
        windows.refuse ("the page asked for more than " + std::to_string (WindowLimits::maxOpen) + " windows at once; refused");
        return nullptr;
    }

    // Related to the opener: the same process, and a working window object on both sides. (It has
    // the page's scripts too, but no way to the client: see PageBridge.)
    auto* view = webkit_web_view_new_with_related_view (opener);
    auto* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_container_add (GTK_CONTAINER (window), view);
    // The view-level handlers below get only the view, so they find the window through this
    // pointer.
    g_object_set_data (G_OBJECT (view), windowKey, window);
    windows.windows.insert (window);

    // Keeps the set in step with the windows, however a window ends.
    g_signal_connect (window, "destroy", G_CALLBACK (destroyed), self);
    g_signal_connect (view, "ready-to-show", G_CALLBACK (readyToShow), self);
    g_signal_connect (view, "close", G_CALLBACK (closeRequested), nullptr);
    g_signal_connect (view, "notify::title", G_CALLBACK (titleChanged), nullptr);
    g_signal_connect (view, "decide-policy", G_CALLBACK (decidePolicy), self);
    // A window opened here can open windows of its own, under the same origin rule and the same
    // limit.
    g_signal_connect (view, "create", G_CALLBACK (create), self);
    windows.menu.attach (WEBKIT_WEB_VIEW (view));
    windows.keys.watchWindow (window);
    windows.handOff.watch (window);
    windows.handOff.watch (view);
    // WebKit expects the new view; its window is shown only once ready-to-show arrives.
    return view;
}

void PageWindows::readyToShow (WebKitWebView* view, gpointer)
{
    auto* window = static_cast<GtkWidget*> (g_object_get_data (G_OBJECT (view), windowKey));

    // The size that window.open() asked for, where it asked for one, within the screen.
    GdkRectangle asked {};
    // The geometry stays at zero where the page gave no size, and workArea() may also be zero;
    // both go to fit as they are.
    webkit_window_properties_get_geometry (webkit_web_view_get_window_properties (view), &asked);
    const auto size = WindowLimits::fit ({ asked.width, asked.height }, workArea());
    gtk_window_set_default_size (GTK_WINDOW (window), size.width, size.height);
    gtk_widget_show_all (window);
}

void PageWindows::closeRequested (WebKitWebView* view, gpointer)
{
    // The lookup is null for a view not made by create(), and then nothing is destroyed.
    if (auto* window = static_cast<GtkWidget*> (g_object_get_data (G_OBJECT (view), windowKey)))
        gtk_widget_destroy (window);
}

void PageWindows::titleChanged (WebKitWebView* view, GParamSpec*, gpointer)
{
    const auto* title = webkit_web_view_get_title (view);

    if (auto* window = static_cast<GtkWidget*> (g_object_get_data (G_OBJECT (view), windowKey)))
        gtk_window_set_title (GTK_WINDOW (window), title != nullptr ? title : "");
}

void PageWindows::destroyed (GtkWidget* window, gpointer self)
{
    // Only the set changes; the view goes with its window as the window's child.
    static_cast<PageWindows*> (self)->windows.erase (window);
}

gboolean PageWindows::decidePolicy (WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
{
    auto& windows = *static_cast<PageWindows*> (self);

    switch (type)
    {
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            return windows.decideNewWindow (WEBKIT_NAVIGATION_POLICY_DECISION (decision)) ? TRUE : FALSE;

        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        {
            auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));

            // Only actions without a frame name record their gesture flag, on the view itself, for
            // the response case to use when it hands the page off.
            if (webkit_navigation_action_get_frame_name (action) == nullptr)
                g_object_set_data (G_OBJECT (view), gestureKey, GINT_TO_POINTER (webkit_navigation_action_is_user_gesture (action) ? 1 : 0));

            return FALSE;
        }

        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION (decision);

            // Subframes and subresources keep WebKit's default handling.
            if (! webkit_response_policy_decision_is_main_frame_main_resource (response))
                return FALSE;

            // Checked before the origin, so a download from another server is still saved rather
            // than handed to the browser.
            if (Downloads::isDownload (response))
            {
                webkit_policy_decision_download (decision);
                return TRUE;
            }

            const auto* uri = webkit_uri_response_get_uri (webkit_response_policy_decision_get_response (response));
            const std::string url = uri != nullptr ? uri : "";

            if (windows.isOfThePage (url))
                return FALSE;

            // A window of the page's goes elsewhere: that page is the browser's, as a new window's would be.
            webkit_policy_decision_ignore (decision);
            // Where no navigation recorded a flag, the pointer is null and reads as 0, so no
            // gesture is claimed.
            windows.handOff.offer (url, GPOINTER_TO_INT (g_object_get_data (G_OBJECT (view), gestureKey)) != 0, "window");
            return TRUE;
        }
    }

    // Every other decision type is left to WebKit.
    return FALSE;
}
