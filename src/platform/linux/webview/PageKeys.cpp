#include "PageKeys.h"

#include <gdk/gdkkeysyms.h>

#include <cmath>
#include <string>

PageKeys::PageKeys (WebKitWebView* mainView, GtkWidget* mainWindow, GtkWidget* noteToUse, ParentChannel& channelToUse)
    : view (mainView), note (noteToUse), channel (channelToUse)
{
    // The window of the page's view hears a key before the view, and again after it when the page
    // did not take it.
    g_signal_connect (mainWindow, "key-press-event", G_CALLBACK (keyBeforeThePage), this);
    g_signal_connect_after (mainWindow, "key-press-event", G_CALLBACK (keyAfterThePage), this);
    g_signal_connect (view, "scroll-event", G_CALLBACK (scrolled), this);
    g_signal_connect (view, "enter-fullscreen", G_CALLBACK (enterFullScreen), this);
    g_signal_connect (view, "leave-fullscreen", G_CALLBACK (leaveFullScreen), this);
}

void PageKeys::watchWindow (GtkWidget* window)
{
    g_signal_connect (window, "key-press-event", G_CALLBACK (keyInAWindow), this);
}

void PageKeys::setTakenBeforeThePage (std::vector<std::pair<guint, guint>> keys)
{
    takenBeforeThePage = std::move (keys);
}

PageKeys::~PageKeys()
{
    if (noteTimer != 0)
        g_source_remove (noteTimer);
}

void PageKeys::setZoom (double factor, bool showIt)
{
    webkit_web_view_set_zoom_level (view, factor);

    if (! showIt)
        return;

    gtk_label_set_text (GTK_LABEL (note), (std::to_string ((int) std::lround (factor * 100.0)) + " %").c_str());
    gtk_widget_show (note);

    if (noteTimer != 0)
        g_source_remove (noteTimer);

    noteTimer = g_timeout_add (1500, hideNote, this);
}

gboolean PageKeys::hideNote (gpointer self)
{
    auto& keys = *static_cast<PageKeys*> (self);
    keys.noteTimer = 0;
    gtk_widget_hide (keys.note);
    return G_SOURCE_REMOVE;
}

void PageKeys::setShown (bool isShown)
{
    shown = isShown;

    // A page sent behind the list leaves its full screen: the list is never shown full screen for
    // the page.
    if (! shown && fullScreen)
        webkit_web_view_evaluate_javascript (view, "document.fullscreenElement && document.exitFullscreen()", -1, nullptr, nullptr,
                                             nullptr, nullptr, nullptr);
}

bool PageKeys::isTakenBeforeThePage (const GdkEventKey& key) const
{
    const auto keyval = gdk_keyval_to_lower (key.keyval);
    const auto state = key.state & modifierMask;

    for (const auto& [takenKey, takenState] : takenBeforeThePage)
        if (takenKey == keyval && takenState == state)
            return true;

    return false;
}

void PageKeys::send (const GdkEventKey& key)
{
    channel.send ({ WebViewKind::key, { std::to_string (key.keyval), std::to_string (key.state & modifierMask), std::to_string (gdk_keyval_to_unicode (key.keyval)) } });
}

gboolean PageKeys::keyBeforeThePage (GtkWidget*, GdkEventKey* key, gpointer self)
{
    auto& keys = *static_cast<PageKeys*> (self);

    if (! keys.isTakenBeforeThePage (*key))
        return FALSE;

    keys.send (*key);
    return TRUE;
}

gboolean PageKeys::keyAfterThePage (GtkWidget*, GdkEventKey* key, gpointer self)
{
    if (key->is_modifier == 0)
        static_cast<PageKeys*> (self)->send (*key);

    return FALSE;
}

gboolean PageKeys::keyInAWindow (GtkWidget*, GdkEventKey* key, gpointer self)
{
    auto& keys = *static_cast<PageKeys*> (self);

    // The client's own keys, and full screen, whichever of the page's windows has the keyboard.
    if (keys.isTakenBeforeThePage (*key) || (key->keyval == GDK_KEY_F11 && (key->state & modifierMask) == 0))
    {
        keys.send (*key);
        return TRUE;
    }

    return FALSE;
}

gboolean PageKeys::scrolled (GtkWidget*, GdkEventScroll* scroll, gpointer self)
{
    if ((scroll->state & GDK_CONTROL_MASK) == 0)
        return FALSE;

    // Ctrl and the wheel zoom, as in browsers: the client decides how much.
    const auto steps = scroll->direction == GDK_SCROLL_UP     ? 1
                       : scroll->direction == GDK_SCROLL_DOWN ? -1
                       : scroll->direction == GDK_SCROLL_SMOOTH
                           ? (scroll->delta_y < 0 ? 1 : scroll->delta_y > 0 ? -1
                                                                            : 0)
                           : 0;

    if (steps != 0)
        static_cast<PageKeys*> (self)->channel.send ({ WebViewKind::zoomGesture, { std::to_string (steps) } });

    return TRUE;
}

gboolean PageKeys::enterFullScreen (WebKitWebView*, gpointer self)
{
    auto& keys = *static_cast<PageKeys*> (self);

    // Refused while the page is behind the list: a page cannot take the screen from there.
    if (! keys.shown)
        return TRUE;

    // The view's window is embedded in the client's: the engine's own full screen would only
    // fill the embedded part. The client makes its window full screen.
    keys.fullScreen = true;
    keys.channel.send ({ WebViewKind::fullScreen, { "1" } });
    return FALSE;
}

gboolean PageKeys::leaveFullScreen (WebKitWebView*, gpointer self)
{
    auto& keys = *static_cast<PageKeys*> (self);

    if (std::exchange (keys.fullScreen, false))
        keys.channel.send ({ WebViewKind::fullScreen, { "0" } });

    return FALSE;
}
