#include "PageQuestions.h"

PageQuestions::PageQuestions (WebKitWebView* viewToUse, PageLoads& loadsToUse, ParentChannel& channelToUse)
    : view (viewToUse), loads (loadsToUse), channel (channelToUse)
{
    g_signal_connect (view, "script-dialog", G_CALLBACK (dialog), this);
    g_signal_connect (view, "close", G_CALLBACK (closing), this);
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
        return FALSE;

    if (std::exchange (questions.closeQuestionDue, false))
    {
        questions.channel.send ({ WebViewKind::pageAsksBeforeClosing, {} });
        return FALSE;
    }

    if (! questions.loads.isClientLoadStarting() || questions.clientsAnswer == Answer::askTheUser)
        return FALSE;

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
