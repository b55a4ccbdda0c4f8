/*
 * Runs the web child: it owns the pipe to the client, turns each message from it into a call on
 * the matching component, and reports back through the same channel. An init message builds the
 * PageView and then each component in an order set by what each one takes; until then every
 * message but quit and init is dropped. The main view's policy decisions are sent to PageLoads and
 * PageWindows, and scripts are evaluated asynchronously, with their result sent back under the
 * client's request number. Quitting stops GTK's loop, after which the destructor takes the
 * components down.
 */
#include "WebChild.h"

namespace
{
// The child that answers a script: the request number travels with the engine's answer.
struct Evaluation
{
    // Made on the heap for each evaluation and freed in evaluated(); it points at the WebChild's
    // channel.
    ParentChannel* channel;
    std::int64_t request;
};

// A null or undefined value gives an empty string, as does a value that cannot be turned into JSON
// (to_json returns null); an indent of 0 gives compact JSON.
std::string jsonOf (JSCValue* value)
{
    if (value == nullptr || jsc_value_is_undefined (value))
        return {};

    auto* json = jsc_value_to_json (value, 0);
    std::string text = json != nullptr ? json : "";
    g_free (json);
    return text;
}
} // namespace

WebChild::WebChild (int inputFd, int outputFd, mode_t umaskToUse)
    : channel (inputFd, outputFd), userUmask (umaskToUse)
{
    // The client that is gone ends the loop just as a quit message does.
    channel.onMessage = [this] (const WebViewMessage& message) { received (message); };
    channel.onGone = [this] { quit(); };
}

WebChild::~WebChild()
{
    // The page's windows and the view go first, while everything that hears their last signals
    // (a load cancelled, a login question ended) is still there to hear them.
    windows.reset();
    // The other members then go in reverse order of their declaration, so loads, handOff and the
    // rest still exist while the windows and view are being torn down.
    page.reset();
}

int WebChild::run()
{
    channel.start();

    // The client may say quit before the loop runs (a client closed right after its start): GTK
    // cannot quit a loop that is not running, so it is not started then.
    if (! quitAsked)
        gtk_main();

    return 0;
}

void WebChild::quit()
{
    quitAsked = true;

    // gtk_main_quit may only be called while the loop runs; otherwise quitAsked alone keeps run()
    // from starting it.
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

void WebChild::received (const WebViewMessage& message)
{
    const auto& kind = message.kind;

    // Honoured even before init.
    if (kind == WebViewKind::quit)
        return quit();

    if (kind == WebViewKind::init)
    {
        // A second init is ignored: the view is built once.
        if (page == nullptr)
            start (message);

        return;
    }

    // Nothing can be done before the view exists.
    if (page == nullptr)
        return;

    if (kind == WebViewKind::load)
    {
        // A missing or unreadable number drops the request.
        if (const auto number = message.number (0))
            loads->load (*number, message.field (1));
    }
    else if (kind == WebViewKind::reload)
    {
        if (const auto number = message.number (0))
            loads->reload (*number);
    }
    else if (kind == WebViewKind::stop)
    {
        loads->stop();
    }
    else if (kind == WebViewKind::evaluate)
    {
        if (const auto request = message.number (0))
            evaluate (*request, message.field (1));
    }
    else if (kind == WebViewKind::viewSize)
    {
        // Missing numbers become 0.
        focusAndSize->setViewSize ((int) message.number (0).value_or (0), (int) message.number (1).value_or (0));
    }
    else if (kind == WebViewKind::shown)
    {
        // Only "1" means shown; any other text, or none, means hidden.
        const auto isShown = message.field (0) == "1";
        keys->setShown (isShown);

        if (isShown)
            focusAndSize->focus();
    }
    else if (kind == WebViewKind::zoom)
    {
        // Factors outside 0.1 to 10 are ignored: 0.05 or 12 changes nothing.
        if (const auto factor = message.decimal (0); factor.has_value() && *factor >= 0.1 && *factor <= 10.0)
            keys->setZoom (*factor, message.field (1) == "1");
    }
    else if (kind == WebViewKind::keysBeforeThePage)
    {
        std::vector<std::pair<guint, guint>> taken;

        // Fields are read in pairs, and a lone last field is dropped: five fields give two pairs.
        // An unreadable number becomes 0.
        for (size_t i = 0; i + 1 < message.fields.size(); i += 2)
            taken.emplace_back ((guint) message.number (i).value_or (0), (guint) message.number (i + 1).value_or (0));

        keys->setTakenBeforeThePage (std::move (taken));
    }
    else if (kind == WebViewKind::whenAPageAsks)
    {
        const auto& answer = message.field (0);
        // "stay" and "ask" are recognised; any other text, including an empty one, means leave.
        questions->setAnswer (answer == "stay" ? PageQuestions::Answer::stay : answer == "ask" ? PageQuestions::Answer::askTheUser
                                                                                               : PageQuestions::Answer::leave);
    }
    else if (kind == WebViewKind::askToClose)
    {
        questions->askToClose();
    }
    else if (kind == WebViewKind::watchActivity)
    {
        activity->watch();
    }
    else if (kind == WebViewKind::tabLeavesThePage)
    {
        focusAndSize->setTabLeavesThePage (message.field (0) == "1");
    }
    else if (kind == WebViewKind::showMode)
    {
        contextMenu.setShowMode (message.field (0) == "1");
        handOff->setShowMode (message.field (0) == "1");
    }
}

void WebChild::start (const WebViewMessage& init)
{
    PageView::Setup setup;
    setup.nativeIntegration = init.field (0) == "1";
    setup.userScript = init.field (1);
    setup.desktopScale = init.decimal (2).value_or (0.0);
    setup.dataFolder = init.field (3);
    setup.cacheFolder = init.field (4);

    // Without both folders no view is made, so page stays null and later messages are ignored
    // until the loop ends.
    if (setup.dataFolder.empty() || setup.cacheFolder.empty())
    {
        channel.log ("warning", "no folders for the website data: nothing is shown");
        return quit();
    }

    page = std::make_unique<PageView> (setup);
    auto* view = page->view();

    // The problem text goes through sendable() so it can be put into a message.
    if (! page->dataProblem().empty())
        channel.log ("warning", WebViewMessage::sendable (page->dataProblem()));

    // The order matters: handOff comes before loads and windows, which take it; loads before
    // windows, questions, activity and logins; keys before windows.
    handOff = std::make_unique<BrowserHandOff> (channel);
    handOff->watch (page->window());
    handOff->watch (GTK_WIDGET (view));
    loads = std::make_unique<PageLoads> (view, channel, *handOff);

    if (setup.nativeIntegration)
        bridge = std::make_unique<PageBridge> (page->pageContent(), channel);

    downloads = std::make_unique<Downloads> (page->context(), channel, userUmask);
    keys = std::make_unique<PageKeys> (view, page->window(), page->note(), channel);
    windows = std::make_unique<PageWindows> (view, *loads, *handOff, *keys, contextMenu, channel);
    questions = std::make_unique<PageQuestions> (view, *loads, channel);
    focusAndSize = std::make_unique<FocusAndSize> (view, page->window(), page->desktopScale());
    activity = std::make_unique<PageActivity> (view, page->pageContent(), *loads, channel);
    logins = std::make_unique<PageLogins> (view, page->window(), *loads, channel);
    contextMenu.attach (view);
    // Only the main view's decisions arrive here; views opened by the page use
    // PageWindows::decidePolicy.
    g_signal_connect (view, "decide-policy", G_CALLBACK (decidePolicy), this);

    // The id of the window that the client embeds into its own.
    channel.send ({ WebViewKind::window, { std::to_string (page->windowId()) } });

    // WebKit starts the processes that load and show pages with the first load: a blank page now
    // has them ready by the time the client asks for the session's.
    loads->warmUp();
}

gboolean WebChild::decidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
{
    auto& child = *static_cast<WebChild*> (self);

    switch (type)
    {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            // Each component returns true where it decided; false leaves WebKit's default.
            return child.loads->decideNavigation (WEBKIT_NAVIGATION_POLICY_DECISION (decision)) ? TRUE : FALSE;

        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            return child.windows->decideNewWindow (WEBKIT_NAVIGATION_POLICY_DECISION (decision)) ? TRUE : FALSE;

        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            return child.loads->decideResponse (WEBKIT_RESPONSE_POLICY_DECISION (decision)) ? TRUE : FALSE;
    }

    return FALSE;
}

void WebChild::evaluate (std::int64_t request, const std::string& script)
{
    // The length is passed explicitly, and there is no world name, source URI or cancellable; the
    // Evaluation is freed by evaluated().
    webkit_web_view_evaluate_javascript (page->view(), script.c_str(), (gssize) script.size(), nullptr, nullptr, nullptr, evaluated,
                                         new Evaluation { &channel, request });
}

void WebChild::evaluated (GObject* view, GAsyncResult* result, gpointer data)
{
    // Owned from here, so it is freed on both the error and the success path.
    std::unique_ptr<Evaluation> evaluation (static_cast<Evaluation*> (data));
    GError* error = nullptr;
    auto* value = webkit_web_view_evaluate_javascript_finish (WEBKIT_WEB_VIEW (view), result, &error);
    const auto request = std::to_string (evaluation->request);

    if (value == nullptr)
    {
        // An error without a GError is reported with empty text.
        evaluation->channel->send ({ WebViewKind::evaluated, { request, "error", WebViewMessage::sendable (error != nullptr ? error->message : "") } });
        g_clear_error (&error);
        return;
    }

    // A script whose value is undefined comes back "ok" with an empty field; the value is then
    // released.
    evaluation->channel->send ({ WebViewKind::evaluated, { request, "ok", WebViewMessage::sendable (jsonOf (value)) } });
    g_object_unref (value);
}
