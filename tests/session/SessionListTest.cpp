/*
 * Checks how the panel's session list reacts as sessions are heard, expire and are selected, by
 * driving a PanelUnderTest through an OnMessageThread fixture. onPanel hands a lambda to the
 * fixture, which runs it against the panel, and most tests make all their checks inside that
 * lambda. Tests move p.now by hand and call timerCallback themselves, so expiry happens at exact
 * moments, and then inspect sessions, sessionButtons, manualButton and selectedSession directly.
 * Judging by the assertions, hear with only an id gives the name Main Stage and the address
 * 192.168.1.20.
 */
#include "PanelUnderTest.h"

#include <gtest/gtest.h>

namespace
{
class SessionList : public ::testing::Test
{
protected:
    OnMessageThread<PanelUnderTest> fixture;

    template <typename Fn>
    void onPanel (Fn&& fn)
    {
        // Adapts any callable taking a PanelUnderTest& and discards what the fixture returns,
        // unlike the direct fixture call used for polling after a click.
        fixture ([&] (PanelUnderTest& p) { fn (p); });
    }
};

TEST_F (SessionList, AddsSessionsInTheOrderFirstHeardAndHighlightsManualIp)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("b", "Studio B");
                 p.hear ("a", "Main Stage");
                 p.hear ("c", "Foyer");

                 // Rows follow the order in which sessions were first heard, not their id or name;
                 // with nothing selected, Manual IP is the toggled button and the selected id is
                 // empty.
                 EXPECT_EQ (p.buttonTexts(), juce::StringArray ({ "Studio B", "Main Stage", "Foyer" }));
                 EXPECT_TRUE (p.panel.manualButton.getToggleState());
                 EXPECT_TRUE (p.panel.selectedSession.id.isEmpty());

                 for (auto* c : p.panel.sessionButtons)
                 {
                     EXPECT_EQ (c->getParentComponent(), &p.panel.sessionListContent);
                     EXPECT_TRUE (static_cast<juce::Button*> (c)->isToggleable());
                     EXPECT_FALSE (static_cast<juce::Button*> (c)->getToggleState());
                 }

                 // The list was laid out again with the new rows.
                 EXPECT_EQ (p.panel.sessionListContent.getHeight(), 55 + 47 * 3);
                 EXPECT_EQ (p.panel.sessionButtons[2]->getY(), 55 + 47 * 2); });
}

TEST_F (SessionList, ARefreshKeepsWhatWasFirstHeard)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("a", "Main Stage", "10.0.0.1");
                 auto* firstButton = p.button ("a");

                 // The repeat announcement changes only lastSeen; the name, address and existing
                 // button are kept, so the row is neither renamed nor rebuilt.
                 p.now += 900;
                 p.hear ("a", "Renamed", "10.0.0.1");

                 const auto& entry = p.panel.sessions.at ("a");
                 EXPECT_EQ (entry.name, "Main Stage");
                 EXPECT_EQ (entry.ipAddress, "10.0.0.1");
                 EXPECT_EQ (entry.lastSeen, (juce::int64) p.now);
                 EXPECT_EQ (entry.button, firstButton);
                 EXPECT_EQ (p.buttonTexts(), juce::StringArray ({ "Main Stage" })); });
}

TEST_F (SessionList, ExpiresSessionsUnheardForMoreThan2500ms)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("a");
                 p.hear ("b", "Studio B");
                 const auto heard = p.now;

                 // Expiry needs strictly more than 2500 ms without being heard: at exactly 2500
                 // both sessions remain, and at 2501 both are removed.
                 p.now = heard + 2500;
                 p.panel.timerCallback();
                 EXPECT_EQ (p.panel.sessions.size(), 2u);

                 // Both go at the same tick, with their buttons.
                 p.now = heard + 2501;
                 p.panel.timerCallback();
                 EXPECT_TRUE (p.panel.sessions.empty());
                 EXPECT_TRUE (p.panel.sessionButtons.isEmpty());
                 // Once every session button is gone a single child is left, and the content
                 // height falls back to 55.
                 EXPECT_EQ (p.panel.sessionListContent.getNumChildComponents(), 1);
                 EXPECT_EQ (p.panel.sessionListContent.getHeight(), 55);

                 // A session heard again after it went comes back at the end of the list.
                 p.hear ("c", "Foyer");
                 // Foyer was heard first after the expiry, so the returning session a is placed
                 // after it.
                 p.hear ("a");
                 EXPECT_EQ (p.buttonTexts(), juce::StringArray ({ "Foyer", "Main Stage" })); });
}

TEST_F (SessionList, TheSelectedSessionExpiringWithOthersLeftStaysSelected)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("a");
                 p.panel.selectSession ("a");
                 EXPECT_FALSE (p.panel.manualButton.getToggleState());

                 p.now += 2000;
                 p.hear ("b", "Studio B");
                 p.now += 600;
                 // Session a was last heard 2600 ms before this tick and expires, while b, heard
                 // 600 ms before, stays; Manual IP becomes toggled, but selectedSession keeps a's
                 // id and address.
                 p.panel.timerCallback();

                 EXPECT_EQ (p.panel.sessions.count ("a"), 0u);
                 EXPECT_TRUE (p.panel.manualButton.getToggleState());
                 EXPECT_EQ (p.panel.selectedSession.id, "a");
                 EXPECT_EQ (p.panel.selectedSession.ipAddress, "192.168.1.20"); });
}

TEST_F (SessionList, TheLastSessionExpiringClearsTheSelection)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("a");
                 p.panel.selectSession ("a");
                 p.now += 2501;
                 // When no session is left, the selection is cleared completely and Manual IP is
                 // not toggled either, unlike the case where others remain.
                 p.panel.timerCallback();

                 EXPECT_TRUE (p.panel.selectedSession.id.isEmpty());
                 EXPECT_TRUE (p.panel.selectedSession.ipAddress.isEmpty());
                 EXPECT_FALSE (p.panel.manualButton.getToggleState()); });
}

// The same session announced from a second address does not flip what the list shows or where
// "Connect" goes; the second address takes over only once the first has fallen silent.
TEST_F (SessionList, TheSelectionStaysAtTheAddressItWasFirstHeardFrom)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("a", "Main Stage", "10.0.0.1");
                 p.panel.selectSession ("a");

                 for (int i = 0; i < 3; ++i)
                 {
                     p.now += 1000;
                     p.hear ("a", "Main Stage", "10.0.0.9");
                     p.hear ("a", "Main Stage", "10.0.0.1");
                     p.panel.timerCallback();
                     EXPECT_EQ (p.panel.selectedSession.ipAddress, "10.0.0.1");
                     EXPECT_EQ (p.panel.sessions.at ("a").ipAddress, "10.0.0.1");
                 }

                 // 10.0.0.1 falls silent; 10.0.0.9 goes on.
                 for (int i = 0; i < 3; ++i)
                 {
                     p.now += 1000;
                     p.hear ("a", "Main Stage", "10.0.0.9");
                     p.panel.timerCallback();
                 }

                 EXPECT_EQ (p.panel.sessions.at ("a").ipAddress, "10.0.0.9");
                 EXPECT_EQ (p.panel.selectedSession.ipAddress, "10.0.0.9");
                 EXPECT_TRUE (p.button ("a")->getToggleState()); });
}

// A selected session that fell silent and comes back is selected again, unless the user picked
// "Manual IP" meanwhile.
TEST_F (SessionList, ASelectedSessionThatComesBackIsSelectedAgain)
{
    // Both runs share one fixture and one panel, and they use different ids so the second run does
    // not meet the session a left by the first.
    for (const auto pickManualMeanwhile : { false, true })
    {
        SCOPED_TRACE (pickManualMeanwhile ? "Manual IP picked meanwhile" : "nothing picked meanwhile");
        const juce::String id = pickManualMeanwhile ? "b" : "a";
        onPanel ([&] (PanelUnderTest& p) {
                     p.hear (id);
                     p.panel.selectSession (id);
                     p.now += 2501;
                     p.panel.timerCallback();

                     if (pickManualMeanwhile)
                         p.panel.selectSession ({});

                     p.hear (id);
                     EXPECT_EQ (p.button (id)->getToggleState(), ! pickManualMeanwhile);
                     EXPECT_EQ (p.panel.manualButton.getToggleState(), pickManualMeanwhile);
                     EXPECT_EQ (p.panel.selectedSession.id, pickManualMeanwhile ? juce::String() : id); });
    }
}

TEST_F (SessionList, ClickingASessionSelectsIt)
{
    onPanel ([] (PanelUnderTest& p) {
        p.hear ("a");
        p.hear ("b", "Studio B", "10.0.0.7");
        p.button ("b")->triggerClick();
    });

    // A click is delivered asynchronously.
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (PanelUnderTest& p) { return p.panel.selectedSession.id == "b"; }); }, std::chrono::seconds (2)));

    onPanel ([] (PanelUnderTest& p) {
                 EXPECT_TRUE (p.button ("b")->getToggleState());
                 EXPECT_FALSE (p.button ("a")->getToggleState());
                 EXPECT_FALSE (p.panel.manualButton.getToggleState());
                 EXPECT_EQ (p.panel.selectedSession.ipAddress, "10.0.0.7");

                 // "Manual IP" clears the id but leaves the rest of the old selection.
                 p.panel.selectSession ({});
                 EXPECT_TRUE (p.panel.manualButton.getToggleState());
                 EXPECT_FALSE (p.button ("b")->getToggleState());
                 EXPECT_TRUE (p.panel.selectedSession.id.isEmpty());
                 // The address of the old selection is kept even though the id and the toggle have
                 // moved to Manual IP.
                 EXPECT_EQ (p.panel.selectedSession.ipAddress, "10.0.0.7"); });
}

TEST_F (SessionList, ASessionWithAnEmptyIdIsListedAndSelectsLikeManualIp)
{
    onPanel ([] (PanelUnderTest& p) {
                 p.hear ("", "Unnamed");
                 EXPECT_EQ (p.buttonTexts(), juce::StringArray ({ "Unnamed" }));

                 p.panel.selectSession ("");
                 EXPECT_TRUE (p.button ("")->getToggleState());
                 EXPECT_TRUE (p.panel.manualButton.getToggleState());
                 // The row for the empty id and Manual IP are both toggled, because selecting it
                 // leaves the selected id empty, the same state that Manual IP shows.
                 EXPECT_TRUE (p.panel.selectedSession.id.isEmpty()); });
}
} // namespace
