/*
 * Drives the client in process against simulated director servers to check how a session's page is
 * opened, refused, stored and reopened. Each test starts DirectorSimulator processes whose options
 * shape how the server behaves, calls start() to launch the client, then acts on MainComponent
 * through onClient. It then waits on the simulator's JSON events, on which of the client's
 * components are visible, on message boxes and on the state file kept under home. Waits go through
 * waitFor and MessageThread::waitUntil with a time limit, and idle is used only to show that
 * something does not happen within a span.
 */
#include "DirectorSimulator.h"
#include "HostedClient.h"
#include "shared/PropertyIDs.h"

using namespace std::chrono_literals;

namespace
{
// Compared as a string with the stored autoConnectionUrl, so the trailing slash counts: tests
// store the address without it and expect it back with it once the page has been shown.
const juce::String sessionUrl { "http://127.0.0.1:51561/" };

// Fixture over InProcessClient with waits for the two states the main window can show, the browser
// or the session panel; each helper checks that one is visible and the other hidden.
class SessionPage : public InProcessClient
{
protected:
    // Waits until the client hears the session, then selects it and clicks "Connect".
    void connectToHeardSession (const juce::String& id = "session-1")
    {
        // An ASSERT here returns only from this helper, so the calling test goes on after a
        // failure; the session must be heard before it can be selected.
        ASSERT_TRUE (waitFor ([&] (MainComponent& m) { return m.sessionControl.sessions.count (id) > 0; }));
        // Selection and click go in one onClient call so they run back to back.
        onClient ([&] (MainComponent& m) {
                      m.sessionControl.selectSession (id);
                      m.sessionControl.connectButton.triggerClick(); });
    }

    bool showsPage()
    {
        // Waits for the switch, while showsPanel checks only once, at the moment it is called;
        // callers use showsPanel after a wait of their own.
        return waitFor ([] (MainComponent& m) { return m.browser.isVisible() && ! m.sessionControl.isVisible(); });
    }

    bool showsPanel()
    {
        return onClient ([] (MainComponent& m) { return m.sessionControl.isVisible() && ! m.browser.isVisible(); });
    }

    bool showsMessage (const juce::String& title, const juce::String& message)
    {
        // Holds only while exactly one box is open with this title and text, so a second box or
        // other wording fails it.
        return MessageThread::waitUntil ([&] {
                                             const auto boxes = MessageBoxes::showing();
                                             return boxes.size() == 1 && boxes[0].title == title && boxes[0].message == message; },
                                         15s);
    }
};

TEST_F (SessionPage, AHeardSessionOpensItsPageInPlaceOfThePanel)
{
    DirectorSimulator director;
    start();
    connectToHeardSession();

    // The client asks for the root path of the session it connected to.
    const auto request = director.waitForEvent ("page-requested", 15s);
    ASSERT_TRUE (request.isObject());
    EXPECT_EQ (request["path"].toString(), "/");

    EXPECT_TRUE (showsPage());

    // What the page learnt from the client through the framework's bridge.
    const auto report = director.waitForEvent ("page-report", 15s, [] (const juce::var& e) { return e["report"]["what"] == "loaded"; });
    ASSERT_TRUE (report.isObject());
    // The report's app field is compared as compact JSON text, so it must be an array holding
    // exactly the one string "true".
    EXPECT_EQ (juce::JSON::toString (report["report"]["app"], true), "[\"true\"]");
    EXPECT_TRUE (report["report"]["functions"].getArray()->contains ("backToSelectorFunction"));

    // With "Auto" off and nothing stored, the page changes nothing on disk.
    EXPECT_FALSE (home.stateFile().exists());
    EXPECT_TRUE (messageBoxes().empty());
}

TEST_F (SessionPage, WithAutoOnThePageIsStoredAtOnce)
{
    DirectorSimulator director;
    start();
    // Set without notification, so only the toggle's state changes and what a click would run does
    // not.
    onClient ([] (MainComponent& m) { m.sessionControl.autoConnectButton.setToggleState (true, juce::dontSendNotification); });
    connectToHeardSession();
    ASSERT_TRUE (showsPage());

    // What is stored is the URL of the page shown, not the session id that was selected.
    EXPECT_EQ (home.storedState()[PropertyIDs::autoConnectionUrl].toString(), sessionUrl);
}

TEST_F (SessionPage, WithAutoOffAStoredPageIsForgotten)
{
    // The stored page cannot be reached: the automatic reconnection ends quietly.
    home.storePageToReopen ("http://127.0.0.1:51569/");
    DirectorSimulator director;
    start();
    // Waits for the failed automatic attempt to end before connecting by hand, so that the two
    // attempts never overlap.
    ASSERT_TRUE (waitFor ([] (MainComponent& m) { return ! m.autoConnecting; }));
    EXPECT_TRUE (messageBoxes().empty());

    // With Auto off the stored page stays in place until a page is shown, and showing one is what
    // removes it.
    onClient ([] (MainComponent& m) { m.sessionControl.autoConnectButton.setToggleState (false, juce::dontSendNotification); });
    connectToHeardSession();
    ASSERT_TRUE (showsPage());

    const auto saved = home.storedState();
    // The state file is still written and valid, only without the autoConnectionUrl property.
    EXPECT_TRUE (saved.isValid());
    EXPECT_FALSE (saved.hasProperty (PropertyIDs::autoConnectionUrl));
}

TEST_F (SessionPage, ThePageSendsTheUserBackToThePanel)
{
    // The simulator's page sends the user back on its own after the delay given.
    DirectorSimulator director ({ "--back-after", "500" });
    start();
    connectToHeardSession();
    ASSERT_TRUE (showsPage());

    // pageReported waits for the page's own report that it went back; then the client must show
    // the panel again.
    EXPECT_TRUE (director.pageReported ("back"));
    EXPECT_TRUE (waitFor ([] (MainComponent& m) { return m.sessionControl.isVisible() && ! m.browser.isVisible(); }));
    EXPECT_TRUE (messageBoxes().empty());
}

TEST_F (SessionPage, APageWithTheErrorMarkerIsRefused)
{
    // The page served carries the error marker, so the client shows the reinstall message instead
    // of the page.
    DirectorSimulator director ({ "--error-page" });
    start();
    connectToHeardSession();

    EXPECT_TRUE (showsMessage ("Connection failed", "Quorel Client was not found. Please reinstall Quorel Director."));
    // Checked once, right after the box was waited for, so the panel must already be back by then.
    EXPECT_TRUE (showsPanel());
}

TEST_F (SessionPage, ARefusedConnectionIsReported)
{
    DirectorSimulator director ({ "--refuse" });
    start();
    connectToHeardSession();

    EXPECT_TRUE (showsMessage ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again."));

    // The engine's report that the failed load finished is no page to show.
    MessageThread::idle (1s);
    EXPECT_TRUE (showsPanel());
    // The failed connection wrote no state file.
    EXPECT_FALSE (home.stateFile().exists());
}

TEST_F (SessionPage, ANewConnectionQuietlyReplacesOneUnderWay)
{
    DirectorSimulator director;
    // Waits for the HTTP server first so that both connects meet a listening server.
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    start();
    // The second connect replaces the first, and the one replaced must give no failure message.
    onClient ([] (MainComponent& m) {
                  m.connectToSession ("127.0.0.1");
                  m.connectToSession ("127.0.0.1"); });

    EXPECT_TRUE (showsPage());
    // Idles after the page shows, so a late report from the replaced load has time to open a box.
    MessageThread::idle (500ms);
    EXPECT_TRUE (messageBoxes().empty());
}

TEST_F (SessionPage, ALoadTheClientReplacedIsNeverReported)
{
    // A server that accepts the connection and never answers, and one that serves the page.
    DirectorSimulator hanging ({ "--quiet", "--hang", "--http-address", "127.0.0.2" });
    DirectorSimulator serving ({ "--quiet" });
    // Both servers must listen before the client starts, so each connect meets a server.
    ASSERT_TRUE (hanging.waitForEvent ("http-listening", 10s).isObject());
    ASSERT_TRUE (serving.waitForEvent ("http-listening", 10s).isObject());
    start();

    // Two rounds: first the held load at the hanging address is replaced by another at the same
    // address, then by the serving address; in both, no box may appear.
    for (const auto* then : { "127.0.0.2", "127.0.0.1" })
    {
        SCOPED_TRACE (juce::String ("then ") + then);
        onClient ([] (MainComponent& m) { m.connectToSession ("127.0.0.2"); });
        // Waits until the simulator holds the connection, so the replacement happens mid-load.
        ASSERT_TRUE (hanging.waitForEvent ("http-connection-held", 15s).isObject());

        onClient ([then] (MainComponent& m) { m.connectToSession (then); });
        MessageThread::idle (1500ms);
        EXPECT_TRUE (messageBoxes().empty());
    }

    // The second round ends on the serving address, whose page must show.
    EXPECT_TRUE (showsPage());
}

// Connect to a server that hangs, Cancel, Connect again at once: the cancelled load's late end was
// now and then taken for the end of the next one, and the empty document that the view then held
// was shown (and stored) as the session's page. The server hangs all along: no page may ever show.
TEST_F (SessionPage, ACancelledLoadNeverEndsTheNextOne)
{
    DirectorSimulator hanging ({ "--quiet", "--hang" });
    ASSERT_TRUE (hanging.waitForEvent ("http-listening", 10s).isObject());
    start();
    // Auto is on so that a page shown by mistake would also be stored, which the last check rules
    // out.
    onClient ([] (MainComponent& m) { m.sessionControl.autoConnectButton.setToggleState (true, juce::dontSendNotification); });

    // Connect, Cancel a moment later, Connect again a moment after that: every pair of moments
    // from at once to half a second.
    const int moments[] = { 0, 20, 60, 150, 300, 500 };

    for (int attempt = 0; attempt < 24; ++attempt)
    {
        // Each block of six attempts pairs every loading time with the cancel time k places later,
        // where k = attempt / 6 runs from 0 to 3; for example attempt 7 loads for 20 ms, then
        // stays cancelled for 60 ms.
        const auto loading = std::chrono::milliseconds (moments[attempt % 6]), cancelled = std::chrono::milliseconds (moments[(attempt / 6 + attempt) % 6]);
        SCOPED_TRACE ("loading for " + std::to_string (loading.count()) + " ms, then cancelled for " + std::to_string (cancelled.count()) + " ms");

        onClient ([] (MainComponent& m) { m.connectToSession ("127.0.0.1"); });
        MessageThread::idle (loading);
        onClient ([] (MainComponent& m) { m.sessionControl.connectionStatus.cancel(); });
        MessageThread::idle (cancelled);
        onClient ([] (MainComponent& m) { m.connectToSession ("127.0.0.1"); });

        // The browser must stay hidden for the whole second, since the server never answers.
        EXPECT_FALSE (waitFor ([] (MainComponent& m) { return m.browser.isVisible(); }, 1s));
        // Cancels again so the next attempt starts with no load under way.
        onClient ([] (MainComponent& m) { m.sessionControl.connectionStatus.cancel(); });
    }

    // With no time to wait, the event must already have been logged during the attempts.
    EXPECT_TRUE (hanging.waitForEvent ("http-connection-held", 0ms).isObject()) << "the server was reached";
    EXPECT_TRUE (messageBoxes().empty());
    EXPECT_FALSE (home.storedState().hasProperty (PropertyIDs::autoConnectionUrl));
}

TEST_F (SessionPage, AServersErrorPageIsRefusedAndNeverStored)
{
    // Each status gets its own simulator and client, and the end of the body dismisses boxes,
    // quits the client and deletes the state file, so the second round starts with no boxes and no
    // stored state.
    for (const auto* status : { "404", "500" })
    {
        SCOPED_TRACE (status);
        DirectorSimulator director ({ "--quiet", "--status", status });
        start();
        onClient ([] (MainComponent& m) { m.sessionControl.autoConnectButton.setToggleState (true, juce::dontSendNotification); });
        connectToHeardSession();

        EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
        // Even with Auto on, an error status brings the reinstall message and no state file.
        EXPECT_TRUE (showsMessage ("Connection failed", "Quorel Client was not found. Please reinstall Quorel Director."));
        EXPECT_TRUE (showsPanel());
        EXPECT_FALSE (home.stateFile().exists());

        MessageThread::run ([] { MessageBoxes::dismissAll(); });
        quit();
        home.stateFile().deleteFile();
    }
}

TEST_F (SessionPage, TurningAutoOffGivesUpWaitingForTheStoredPage)
{
    home.storePageToReopen ("http://127.0.0.1:51561");
    start();

    // A hidden status line counts as empty, so the later wait for an empty line also ends when the
    // line is merely hidden.
    const auto statusLine = [&] { return onClient ([] (MainComponent& m) { return m.sessionControl.connectionStatus.isVisible() ? m.sessionControl.connectionStatus.getText() : juce::String(); }); };
    // No server runs yet, so the client waits for the stored address.
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return statusLine() == juce::String::fromUTF8 ("Waiting for 127.0.0.1\xe2\x80\xa6"); }, 5s));

    // A real click, so the button's own handling runs, unlike the setToggleState calls elsewhere.
    onClient ([] (MainComponent& m) { m.sessionControl.autoConnectButton.triggerClick(); });
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return statusLine().isEmpty(); }, 5s));

    // A server started only now must get no request within 3 s, because the client gave up.
    DirectorSimulator director ({ "--quiet" });
    EXPECT_FALSE (director.waitForEvent ("page-requested", 3s).isObject());
    EXPECT_TRUE (showsPanel());
}

TEST_F (SessionPage, CancellingTheAutomaticReconnectionEndsIt)
{
    DirectorSimulator hanging ({ "--quiet", "--hang", "--http-address", "127.0.0.2" });
    ASSERT_TRUE (hanging.waitForEvent ("http-listening", 10s).isObject());
    home.storePageToReopen ("http://127.0.0.2:51561");
    start();

    // The connection is held, so the client is still connecting when Escape is pressed.
    ASSERT_TRUE (hanging.waitForEvent ("http-connection-held", 15s).isObject());
    EXPECT_EQ (onClient ([] (MainComponent& m) { return m.sessionControl.connectionStatus.getText(); }),
               juce::String::fromUTF8 ("Connecting to 127.0.0.2\xe2\x80\xa6"));

    onClient ([] (MainComponent& m) {
                  // Escape must be handled by the panel and must end the reconnection within the
                  // same call: the status is hidden and autoConnecting is cleared.
                  EXPECT_TRUE (m.sessionControl.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
                  EXPECT_FALSE (m.sessionControl.connectionStatus.isVisible());
                  EXPECT_FALSE (m.autoConnecting) << "what the user connects to next is no automatic reconnection"; });

    // Nothing listens here: the user's own failure is reported.
    onClient ([] (MainComponent& m) { m.connectToSession ("127.0.0.3"); });
    EXPECT_TRUE (showsMessage ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again."));
    // Cancelling leaves the storage untouched.
    EXPECT_EQ (home.storedState()[PropertyIDs::autoConnectionUrl].toString(), "http://127.0.0.2:51561") << "the stored page stays";
}

TEST_F (SessionPage, ManualIpAsksForTheAddressAndChecksIt)
{
    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    start();

    // Selecting the empty id and clicking Connect opens the address dialog; the helper finds it as
    // the top modal component and types into its first custom component.
    const auto answerDialog = [&] (const juce::String& typed) {
        onClient ([] (MainComponent& m) {
                      m.sessionControl.selectSession ({});
                      m.sessionControl.connectButton.triggerClick(); });

        const auto dialog = [] { return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)); };
        ASSERT_TRUE (MessageThread::waitUntil ([&] { return dialog() != nullptr; }, 5s));

        MessageThread::run ([&] {
                                EXPECT_EQ (dialog()->getName(), "Enter manual IP");
                                dynamic_cast<juce::TextEditor*> (dialog()->getCustomComponent (0))->setText (typed);
                                dialog()->getButton ("OK")->triggerClick(); });
    };

    // The last part is above 255, so the address is refused.
    answerDialog ("127.0.0.256");
    EXPECT_TRUE (showsMessage ("IP not valid", "The entered IP is not a valid IPv4 address"));
    // Half a second is allowed for a request that must not come.
    EXPECT_FALSE (director.waitForEvent ("page-requested", 500ms).isObject());
    MessageThread::run ([] { MessageBoxes::dismissAll(); });

    answerDialog ("127.0.0.1");
    EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
    EXPECT_TRUE (showsPage());
}

TEST_F (SessionPage, AnOldServerIsRefusedBeforeAnythingLoads)
{
    // The session announces 1.1.0, below the version the message asks for, so the client refuses
    // it before any page request.
    DirectorSimulator director ({ "--session", "name=Old,id=old,version=1.1.0" });
    start();
    connectToHeardSession ("old");

    EXPECT_TRUE (showsMessage ("Incompatible version", "This version of Quorel Client needs Quorel Director version 1.2.0 or above."));
    EXPECT_FALSE (director.waitForEvent ("page-requested", 1500ms).isObject());
    EXPECT_TRUE (showsPanel());
}

TEST_F (SessionPage, BlankPagesChangeNothing)
{
    // No simulator runs; even with Auto on, about:blank is neither shown nor stored.
    start();
    onClient ([] (MainComponent& m) {
                  m.sessionControl.autoConnectButton.setToggleState (true, juce::dontSendNotification);
                  m.browser.goToURL ("about:blank"); });

    MessageThread::idle (1500ms);
    EXPECT_TRUE (showsPanel());
    EXPECT_TRUE (messageBoxes().empty());
    EXPECT_FALSE (home.stateFile().exists());
}

TEST_F (SessionPage, TheStoredPageReopensAtStart)
{
    home.storePageToReopen ("http://127.0.0.1:51561");
    DirectorSimulator director;
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());
    start();

    // Right after start, the stored page puts the client into automatic reconnection with Auto
    // shown on.
    EXPECT_TRUE (onClient ([] (MainComponent& m) { return m.autoConnecting && m.sessionControl.autoConnectButton.getToggleState(); }));
    EXPECT_TRUE (director.waitForEvent ("page-requested", 15s).isObject());
    EXPECT_TRUE (showsPage());
    // autoConnecting clears once the page shows.
    EXPECT_FALSE (onClient ([] (MainComponent& m) { return m.autoConnecting; }));
    EXPECT_EQ (home.storedState()[PropertyIDs::autoConnectionUrl].toString(), sessionUrl);
}

TEST_F (SessionPage, TheAutomaticReconnectionFailsQuietlyOnlyOnce)
{
    home.storePageToReopen ("http://127.0.0.1:51561");
    DirectorSimulator director ({ "--refuse" });
    start();

    // A refusal during the automatic reconnection ends it without a box.
    ASSERT_TRUE (waitFor ([] (MainComponent& m) { return ! m.autoConnecting; }));
    MessageThread::idle (300ms);
    EXPECT_TRUE (messageBoxes().empty());
    EXPECT_TRUE (showsPanel());
    EXPECT_EQ (home.storedState()[PropertyIDs::autoConnectionUrl].toString(), "http://127.0.0.1:51561") << "the stored page stays";

    // A connect started by the user to the same refusing server is reported, so the silence holds
    // only for the automatic attempt.
    onClient ([] (MainComponent& m) { m.connectToSession ("127.0.0.1"); });
    EXPECT_TRUE (showsMessage ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again."));
}
} // namespace
