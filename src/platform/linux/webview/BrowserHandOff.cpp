/*
 * Hands URLs a page asks to open to xdg-open, or refuses them, and tells the parent over the
 * channel how each request ended. offer checks the origin rule, show mode and the HandOffLimit in
 * that order, and only then spawns the opener. A started opener is held in starting until its
 * child watch or the openerStartMs timeout fires, whichever is first. noteEnded gives its slot
 * back to the limit once. watch must be called on the page's widgets so that clicks and keys count
 * as gestures.
 */
#include "BrowserHandOff.h"

#include "OriginRule.h"

#include <memory>

namespace
{
std::uint32_t now()
{
    // Microseconds to milliseconds, cut to 32 bits; differences of two such values are unsigned
    // and stay right across a wrap.
    return (std::uint32_t) (g_get_monotonic_time() / 1000);
}

// Refusals are told at most once in this time: a page can ask a thousand times a second.
constexpr std::uint32_t refusalReportIntervalMs = 10000;

// An opener that still runs after this has become the browser itself (xdg-open runs it in its own
// process where none ran): it no longer counts as starting.
constexpr guint openerStartMs = 10000;
} // namespace

BrowserHandOff::BrowserHandOff (ParentChannel& channelToUse)
    : channel (channelToUse)
{
}

void BrowserHandOff::offer (const std::string& url, bool byUserGesture, const char* what)
{
    // These two checks come before the limit, so a request they refuse neither spends the user's
    // gesture nor counts toward the minute.
    if (! OriginRule::mayBeHandedOver (url))
        return refuse (url, what, "not a web page");

    if (showMode)
        return refuse (url, what, "show mode");

    switch (limit.ask (byUserGesture, now()))
    {
        case HandOffLimit::Verdict::noGesture:
            return refuse (url, what, "not asked for by a click or a key");

        case HandOffLimit::Verdict::tooMany:
            return refuse (url, what, "one for each click or key, a few a minute");

        case HandOffLimit::Verdict::handOver:
            break;
    }

    // No shell: the URL is one argument of the opener, whatever it holds.
    gchar* argv[] = { const_cast<gchar*> ("xdg-open"), const_cast<gchar*> (url.c_str()), nullptr };
    GPid pid = 0;
    GError* error = nullptr;

    // The child is not reaped by GLib, so the child watch can see it end; openerEnded reaps it.
    if (! g_spawn_async (nullptr, argv, nullptr, (GSpawnFlags) (G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL),
                         nullptr, nullptr, &pid, &error))
    {
        // The limit counted this opener as running in ask; a failed start gives the slot back.
        limit.openerEnded();
        channel.send ({ WebViewKind::handedOver, { WebViewMessage::sendable (url), what, "0", error != nullptr ? WebViewMessage::sendable (error->message) : "the opener did not start" } });
        g_clear_error (&error);
        return;
    }

    // Both the child watch and the timeout call noteEnded; the pair for the timeout is freed in
    // openerRanLong.
    starting.insert (pid);
    g_child_watch_add (pid, openerEnded, this);
    g_timeout_add (openerStartMs, openerRanLong, new std::pair<BrowserHandOff*, GPid> (this, pid));
    channel.send ({ WebViewKind::handedOver, { WebViewMessage::sendable (url), what, "1", {} } });
}

void BrowserHandOff::watch (GtkWidget* widget)
{
    g_signal_connect (widget, "key-press-event", G_CALLBACK (userActed), this);
    g_signal_connect (widget, "button-press-event", G_CALLBACK (userActed), this);
}

gboolean BrowserHandOff::userActed (GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<BrowserHandOff*> (self)->limit.userActed();
    // FALSE lets the click or key go on to the page.
    return FALSE;
}

void BrowserHandOff::openerEnded (GPid pid, gint, gpointer self)
{
    g_spawn_close_pid (pid);
    static_cast<BrowserHandOff*> (self)->noteEnded (pid);
}

gboolean BrowserHandOff::openerRanLong (gpointer data)
{
    // Takes ownership of the pair allocated in offer, so it is freed once the timeout has run its
    // single time.
    const std::unique_ptr<std::pair<BrowserHandOff*, GPid>> opener (static_cast<std::pair<BrowserHandOff*, GPid>*> (data));
    opener->first->noteEnded (opener->second);
    return G_SOURCE_REMOVE;
}

void BrowserHandOff::noteEnded (GPid pid)
{
    // erase gives 1 only the first time, so the running count drops once per opener: an opener
    // that exits after 3 s is counted ended then, and its timeout at 10 s finds nothing.
    if (starting.erase (pid) > 0)
        limit.openerEnded();
}

void BrowserHandOff::refuse (const std::string& url, const char* what, const char* why)
{
    const auto time = now();

    // The flag lets the first refusal through whatever the clock says. Example: a refusal at 1000
    // ms is told, one at 5000 ms is not, one at 11000 ms is told.
    if (anyRefusalReported && time - lastRefusalReported < refusalReportIntervalMs)
        return;

    anyRefusalReported = true;
    lastRefusalReported = time;
    channel.send ({ WebViewKind::handedOver, { WebViewMessage::sendable (url), what, "0", why } });
}
