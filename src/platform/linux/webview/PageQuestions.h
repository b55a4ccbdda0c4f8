#pragma once

#include "PageLoads.h"
#include "ParentChannel.h"

#include <webkit2/webkit2.h>

// The page's questions before it is left or closed ("leave this page?": unsaved work). A page
// that the user leaves (a link, F5) asks the user, as in a browser. A load of the client's own (a
// reload after its server came back, say) would pile question upon question, or throw the user's
// work away: the client says beforehand what its loads answer (leave, stay, or ask the user),
// and the page is never asked twice. Asked whether it may close (the window's close button), the
// page's question is the user's, and the client hears that it asked, or that it agrees.
//
// The engine titles its questions "JavaScript - " and the page's whole address; they are titled as
// a browser titles them: "127.0.0.1:51561 says".
class PageQuestions final
{
public:
    enum class Answer
    {
        leave,
        stay,
        askTheUser
    };

    PageQuestions (WebKitWebView* view, PageLoads& loads, ParentChannel& channel);
    ~PageQuestions();

    void setAnswer (Answer answer) noexcept { clientsAnswer = answer; }
    void askToClose();

    PageQuestions (const PageQuestions&) = delete;
    PageQuestions& operator= (const PageQuestions&) = delete;

private:
    static gboolean dialog (WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static void closing (WebKitWebView*, gpointer self);
    static gboolean retitle (gpointer self);
    static void retitleLabels (GtkWidget* widget, const std::string& title);
    gboolean shownToTheUser();

    WebKitWebView* view;
    PageLoads& loads;
    ParentChannel& channel;
    Answer clientsAnswer = Answer::leave;
    guint pendingRetitle = 0;

    // The client asked whether the page may close: the next question is about closing (and only
    // that one: whatever the operator answers, later questions are about the client's loads), and
    // the view's "close" says that the page agreed.
    bool closeQuestionDue = false, closeAsked = false;
};
