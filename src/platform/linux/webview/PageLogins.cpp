/*
 * Handles the view's requests for HTTP credentials. A password remembered with permanent
 * persistence answers the first try by itself. Otherwise the request is held in open, the client
 * hears it was asked, and on the next idle pass the engine's dialog widget is found and paired
 * with it. The request's "authenticated" or "cancelled" signal ends it: the client hears the
 * outcome and the reference is dropped. Escape answers the first paired request with no
 * credentials and destroys its dialog.
 */
#include "PageLogins.h"

#include <gdk/gdkkeysyms.h>

namespace
{
// Gives the number of the load under way as text, or "0" when there is none.
std::string loadNumber (PageLoads& loads)
{
    const auto number = loads.current();
    return std::to_string (number.value_or (0));
}
} // namespace

PageLogins::PageLogins (WebKitWebView* viewToUse, GtkWidget* window, PageLoads& loadsToUse, ParentChannel& channelToUse)
    : view (viewToUse), loads (loadsToUse), channel (channelToUse)
{
    g_signal_connect (view, "authenticate", G_CALLBACK (asked), this);
    g_signal_connect (window, "key-press-event", G_CALLBACK (keyPressed), this);
}

PageLogins::~PageLogins()
{
    if (pendingSearch != 0)
        g_source_remove (pendingSearch);

    for (auto& [request, question] : open)
    {
        g_signal_handlers_disconnect_by_data (request, this);

        if (question != nullptr)
            g_signal_handlers_disconnect_by_data (question, this);

        g_object_unref (request);
    }
}

gboolean PageLogins::asked (WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self)
{
    auto& logins = *static_cast<PageLogins*> (self);
    const auto* host = webkit_authentication_request_get_host (request);
    const auto port = webkit_authentication_request_get_port (request);
    // For example, host "h" on port 8080 becomes "h:8080", and a missing host gives ":8080".
    const auto server = WebViewMessage::sendable (std::string (host != nullptr ? host : "") + ":" + std::to_string (port));

    // A password the operator chose to remember (kept by the engine in the desktop's secret store)
    // answers the question itself, once: where the server refuses it, the operator is asked.
    if (! webkit_authentication_request_is_retry (request))
    {
        if (auto* stored = webkit_authentication_request_get_proposed_credential (request))
        {
            // A credential kept only for the session, or one without a password, does not count:
            // the operator is asked instead.
            const auto remembered = webkit_credential_has_password (stored) && webkit_credential_get_persistence (stored) == WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT;

            if (remembered)
            {
                webkit_authentication_request_authenticate (request, stored);
                logins.channel.send ({ WebViewKind::log, { "info", "the remembered user name and password for " + server + " were given" } });
            }

            // The proposed credential is a new copy owned here, so it is freed whether it was used
            // or not.
            webkit_credential_free (stored);

            if (remembered)
                return TRUE;
        }
    }

    // The reference taken here is held until ended or the destructor drops it. The widget stays
    // null until findQuestion pairs one.
    logins.open[WEBKIT_AUTHENTICATION_REQUEST (g_object_ref (request))] = nullptr;
    g_signal_connect (request, "authenticated", G_CALLBACK (given), self);
    g_signal_connect (request, "cancelled", G_CALLBACK (cancelled), self);
    logins.channel.send ({ WebViewKind::loginAsked, { loadNumber (logins.loads), server } });

    // The engine makes its own question once this signal is through.
    if (logins.pendingSearch == 0)
        logins.pendingSearch = g_idle_add (findQuestion, self);

    // FALSE lets the engine's default handler go on to show its own dialog.
    return FALSE;
}

gboolean PageLogins::findQuestion (gpointer self)
{
    auto& logins = *static_cast<PageLogins*> (self);
    logins.pendingSearch = 0;

    GtkWidget* question = nullptr;
    // The last visible child of the view is taken as the dialog.
    gtk_container_forall (
        GTK_CONTAINER (logins.view), [] (GtkWidget* child, gpointer found) {
        if (gtk_widget_get_visible (child))
            *static_cast<GtkWidget**> (found) = child; }, &question);

    for (auto& [request, widget] : logins.open)
    {
        // Every open request still unpaired gets the same widget. Where nothing is visible yet,
        // they stay unpaired, and Escape passes them over.
        if (widget == nullptr && question != nullptr)
        {
            widget = question;
            // Clears the pairing when the widget is destroyed, so no request keeps a pointer to a
            // dead widget.
            g_signal_connect (question, "destroy", G_CALLBACK (questionGone), self);
        }
    }

    return G_SOURCE_REMOVE;
}

void PageLogins::questionGone (GtkWidget* question, gpointer self)
{
    // Answered, either way (its Cancel gives the server no credentials, and the server's answer
    // tells the client so): nothing is left to Escape.
    for (auto& [request, widget] : static_cast<PageLogins*> (self)->open)
        if (widget == question)
            widget = nullptr;
}

gboolean PageLogins::keyPressed (GtkWidget*, GdkEventKey* key, gpointer self)
{
    auto& logins = *static_cast<PageLogins*> (self);

    // FALSE lets the key go on to the page.
    if (key->keyval != GDK_KEY_Escape || logins.open.empty())
        return FALSE;

    for (auto& [request, question] : logins.open)
    {
        if (question != nullptr)
        {
            // The widget is kept before authenticating, because ending the request through given
            // erases its entry. The loop is left at once for the same reason, so only one dialog
            // closes per key press.
            auto* widget = question;
            webkit_authentication_request_authenticate (request, nullptr);
            gtk_widget_destroy (widget);
            return TRUE;
        }
    }

    return FALSE;
}

void PageLogins::given (WebKitAuthenticationRequest* request, WebKitCredential*, gpointer self)
{
    static_cast<PageLogins*> (self)->ended (request, true);
}

void PageLogins::cancelled (WebKitAuthenticationRequest* request, gpointer self)
{
    static_cast<PageLogins*> (self)->ended (request, false);
}

void PageLogins::ended (WebKitAuthenticationRequest* request, bool wasGiven)
{
    const auto found = open.find (request);

    // A second end signal for the same request, or a request never stored, is ignored.
    if (found == open.end())
        return;

    channel.send ({ WebViewKind::loginEnded, { loadNumber (loads), wasGiven ? "1" : "0" } });

    if (found->second != nullptr)
        g_signal_handlers_disconnect_by_data (found->second, this);

    g_signal_handlers_disconnect_by_data (request, this);
    open.erase (found);
    // Drops the reference taken in asked.
    g_object_unref (request);
}
