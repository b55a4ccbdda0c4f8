#include "PageQuestions.h"

#include "OriginRule.h"

PageQuestions::PageQuestions (WebKitWebView* viewToUse, PageLoads& loadsToUse, ParentChannel& channelToUse)
    : view (viewToUse), loads (loadsToUse), channel (channelToUse)
{
    g_signal_connect (view, "script-dialog", G_CALLBACK (dialog), this);
    g_signal_connect (view, "close", G_CALLBACK (closing), this);
}

PageQuestions::~PageQuestions()
{
    if (pendingRetitle != 0)
        g_source_remove (pendingRetitle);
}

void PageQuestions::askToClose()
{
    // The engine runs the page's "beforeunload": a page that asks shows its question, and the view
    // says "close" once the page may go (at once for a page that does not ask). The page stays as
    // it is either way: what closing means is the client's.
    closeAsked = closeQuestionDue = true;
    webkit_web_view_try_close (view);
}

gboolean PageQuestions::dialog (WebKitWebView*, WebKitScriptDialog* dialog, gpointer self)
{
    auto& questions = *static_cast<PageQuestions*> (self);

    if (webkit_script_dialog_get_dialog_type (dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        return questions.shownToTheUser();

    if (std::exchange (questions.closeQuestionDue, false))
    {
        questions.channel.send ({ WebViewKind::pageAsksBeforeClosing, {} });
        return questions.shownToTheUser();
    }

    if (! questions.loads.isClientLoadStarting() || questions.clientsAnswer == Answer::askTheUser)
        return questions.shownToTheUser();

    const auto leave = questions.clientsAnswer == Answer::leave;
    webkit_script_dialog_confirm_set_confirmed (dialog, leave ? TRUE : FALSE);

    if (! leave)
        questions.loads.keptByThePage();

    return TRUE;
}

void PageQuestions::closing (WebKitWebView*, gpointer self)
{
    auto& questions = *static_cast<PageQuestions*> (self);

    questions.closeQuestionDue = false;

    if (std::exchange (questions.closeAsked, false))
        questions.channel.send ({ WebViewKind::pageAgreedToClose, {} });
}

gboolean PageQuestions::shownToTheUser()
{
    // The engine makes its question once the signal is through: it is retitled then.
    if (pendingRetitle == 0)
        pendingRetitle = g_idle_add (retitle, this);

    return FALSE;
}

gboolean PageQuestions::retitle (gpointer self)
{
    auto& questions = *static_cast<PageQuestions*> (self);
    questions.pendingRetitle = 0;
    const auto* uri = webkit_web_view_get_uri (questions.view);
    auto origin = OriginRule::originOf (uri != nullptr ? uri : "");

    if (const auto scheme = origin.find ("://"); scheme != std::string::npos)
        origin.erase (0, scheme + 3);

    if (! origin.empty())
        retitleLabels (GTK_WIDGET (questions.view), origin + " says");

    return G_SOURCE_REMOVE;
}

void PageQuestions::retitleLabels (GtkWidget* widget, const std::string& title)
{
    if (GTK_IS_LABEL (widget))
    {
        const auto* text = gtk_label_get_text (GTK_LABEL (widget));

        if (text != nullptr && g_str_has_prefix (text, "JavaScript - "))
            gtk_label_set_text (GTK_LABEL (widget), title.c_str());
    }

    if (GTK_IS_CONTAINER (widget))
        gtk_container_forall (
            GTK_CONTAINER (widget), [] (GtkWidget* child, gpointer into) { retitleLabels (child, *static_cast<const std::string*> (into)); },
            const_cast<std::string*> (&title));
}
