#include "ClientPicture.h"
#include "PanelUnderTest.h"
#include "Rendering.h"

#include <gtest/gtest.h>

namespace
{
using namespace ClientPicture;

struct LayoutCase
{
    int width, height, sessions;
    juce::Rectangle<int> list;
    int contentHeight, rowWidth, buttonRowY, connectX, autoX;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " with " << c.sessions << " sessions";
}

class PanelLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (PanelLayout, FollowsTheTable)
{
    const auto& c = GetParam();
    OnMessageThread<PanelUnderTest> fixture;

    fixture ([&] (PanelUnderTest& p) {
                 for (int i = 0; i < c.sessions; ++i)
                     p.hear ("s" + juce::String (i), "Session " + juce::String (i));

                 p.panel.setSize (c.width, c.height);

                 EXPECT_EQ (p.panel.sessionList.getBounds(), c.list);
                 EXPECT_EQ (p.panel.sessionListContent.getWidth(), 300);
                 EXPECT_EQ (p.panel.sessionListContent.getHeight(), c.contentHeight);
                 EXPECT_EQ (p.panel.manualButton.getBounds(), juce::Rectangle<int> (0, 0, c.rowWidth, 45));

                 for (int i = 0; i < c.sessions; ++i)
                     EXPECT_EQ (p.panel.sessionButtons[i]->getBounds(), juce::Rectangle<int> (0, 55 + 47 * i, c.rowWidth, 45));

                 EXPECT_EQ (p.panel.connectButton.getBounds(), juce::Rectangle<int> (c.connectX, c.buttonRowY, 220, 45));
                 EXPECT_EQ (p.panel.autoConnectButton.getBounds(), juce::Rectangle<int> (c.autoX, c.buttonRowY, 79, 45)); });
}

INSTANTIATE_TEST_SUITE_P (Cases, PanelLayout,
                          ::testing::Values (LayoutCase { 800, 600, 3, { 250, 100, 300, 200 }, 196, 300, 482, 330, 250 },
                                             LayoutCase { 800, 600, 4, { 250, 100, 300, 200 }, 243, 294, 482, 330, 250 },
                                             LayoutCase { 299, 600, 0, { 0, 100, 300, 200 }, 55, 300, 482, 79, 0 },
                                             LayoutCase { 1001, 701, 1, { 350, 100, 300, 250 }, 102, 300, 558, 430, 350 }));

class PanelPicture : public ::testing::Test
{
protected:
    OnMessageThread<PanelUnderTest> fixture;

    juce::Image picture()
    {
        return fixture ([] (PanelUnderTest& p) { return Rendering::render (p.panel, background); });
    }
};

TEST_F (PanelPicture, TheListBoxIsARoundedDarkFill)
{
    const auto image = picture();

    // The list at 800 x 600 is (250, 100, 300, 200); its lower part holds no rows.
    EXPECT_EQ (image.getPixelAt (400, 380 - 100), listFill);
    EXPECT_EQ (image.getPixelAt (256, 294), listFill);
    EXPECT_TRUE (Rendering::near (image.getPixelAt (250, 299), background, 8)) << "bottom-left corner is rounded";
    EXPECT_TRUE (Rendering::near (image.getPixelAt (549, 299), background, 8)) << "bottom-right corner is rounded";
    EXPECT_FALSE (Rendering::anyDiffers (image, { 0, 0, 800, 40 }, background)) << "the panel fills no background of its own";
}

TEST_F (PanelPicture, ThePlaceholderShowsOnlyWhileNoSessionIsListed)
{
    // The placeholder is centred in the list; the band below a first session's row is empty.
    const juce::Rectangle<int> band { 260, 201, 280, 10 };

    EXPECT_GT (Rendering::count (picture(), band, isDimText), 20);

    fixture ([] (PanelUnderTest& p) { p.panel.manualButton.setToggleState (true, juce::dontSendNotification); });
    EXPECT_GT (Rendering::count (picture(), band, isDimText), 20) << "it shows while Manual IP is highlighted too";

    fixture ([] (PanelUnderTest& p) { p.hear ("a"); });
    EXPECT_EQ (Rendering::count (picture(), band, isDimText), 0);
    EXPECT_FALSE (Rendering::anyDiffers (picture(), band, listFill));
}

TEST_F (PanelPicture, SaysSoWhileItCannotListen)
{
    // The list's middle, where the placeholder goes.
    const juce::Rectangle<int> band { 250, 175, 300, 50 };
    const auto listeningText = Rendering::count (picture(), band, isDimText);

    fixture ([] (PanelUnderTest& p) { p.panel.setListening (false); });
    const auto deafText = Rendering::count (picture(), band, isDimText);

    // The same place and colour; a longer text, on two lines.
    EXPECT_GT (listeningText, 20);
    EXPECT_GT (deafText, listeningText * 3 / 2);
    EXPECT_GT (Rendering::count (picture(), { 250, 210, 300, 12 }, isDimText), 20) << "a second line";

    fixture ([] (PanelUnderTest& p) { p.panel.setListening (true); });
    EXPECT_EQ (Rendering::count (picture(), band, isDimText), listeningText);
}

TEST_F (PanelPicture, TheSelectedSessionsDetailsShowUnderTheList)
{
    // Under the list at (250, 300): version at 325, address at 365.
    const juce::Rectangle<int> details { 250, 305, 100, 75 };
    const auto hasText = [&] { return Rendering::anyDiffers (picture(), details, background, 10); };

    fixture ([] (PanelUnderTest& p) { p.hear ("a"); });
    EXPECT_FALSE (hasText());

    fixture ([] (PanelUnderTest& p) { p.panel.selectSession ("a"); });
    EXPECT_TRUE (hasText());

    const auto bright = Rendering::count (picture(), { 250, 323, 100, 14 }, [] (juce::Colour c) { return c.getRed() > 0x90; });
    EXPECT_GT (bright, 10) << "the version in light grey";

    fixture ([] (PanelUnderTest& p) { p.panel.selectSession ({}); });
    EXPECT_FALSE (hasText());
}

TEST_F (PanelPicture, TheButtonRowLooksLikeOneControl)
{
    const auto image = picture();
    const auto& buttonFill = sessionRow;

    // "Connect" (330, 482) joins "Auto" on its left: square corners there, round ones on the right.
    EXPECT_TRUE (Rendering::near (image.getPixelAt (330, 482), buttonFill));
    EXPECT_TRUE (Rendering::near (image.getPixelAt (330, 526), buttonFill));
    EXPECT_TRUE (Rendering::near (image.getPixelAt (549, 482), background, 8));

    // "Auto" (250..328) is round on the left and square on the right.
    EXPECT_TRUE (Rendering::near (image.getPixelAt (250, 482), background, 8));
    EXPECT_TRUE (Rendering::near (image.getPixelAt (328, 482), buttonFill));
    EXPECT_TRUE (Rendering::near (image.getPixelAt (329, 500), background, 1)) << "one pixel between the two";
}

TEST_F (PanelPicture, AScrollingListHasOneScrollBarBesideItsRows)
{
    fixture ([] (PanelUnderTest& p) {
                 for (int i = 0; i < 6; ++i)
                     p.hear ("s" + juce::String (i), "Session " + juce::String (i));

                 EXPECT_TRUE (p.panel.sessionList.isVerticalScrollBarShown());
                 EXPECT_FALSE (p.panel.sessionList.getHorizontalScrollBar().isVisible());
                 EXPECT_EQ (p.panel.sessionList.getMaximumVisibleWidth(), p.button ("s0")->getWidth()); });

    // The scroll bar's column, right of the rows, shows no row.
    const auto image = picture();
    EXPECT_TRUE (Rendering::near (image.getPixelAt (250 + 100, 100 + 60), sessionRow));
    EXPECT_EQ (Rendering::count (image, { 250 + 294, 100 + 150, 6, 45 }, [] (juce::Colour c) { return Rendering::near (c, sessionRow); }), 0);
}

// The panel in a window on the test display, as the main component holds it in the client's,
// with three sessions heard and the line of a connection under way.
struct PanelOnScreen : PanelUnderTest
{
    PanelOnScreen()
    {
        for (auto id : { "a", "b", "c" })
            hear (id, juce::String ("Session ") + id);

        panel.connectionStatus.show ("Connecting to Session a (192.168.1.20)", nullptr);
        window.setSize (800, 600);
        window.addAndMakeVisible (panel);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Gives the window the display's keyboard, as a window manager gives a new window it (the
    // framework moves the focus between components only then); whether it has it.
    bool giveTheWindowTheKeyboard()
    {
        if (auto* peer = window.getPeer(); peer != nullptr && ! peer->isFocused())
            peer->grabFocus();

        return window.getPeer() != nullptr && window.getPeer()->isFocused();
    }

    // A key as the window gets it from the display.
    bool press (int key, juce::ModifierKeys modifiers = {})
    {
        return window.getPeer()->handleKeyPress (juce::KeyPress (key, modifiers, 0));
    }

    juce::Component window;

    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }
};

// Tab goes through the controls in the order they show, the list being one stop at its
// highlighted entry, and the control with the keyboard shows it with a ring.
TEST (PanelKeyboard, TabGoesThroughTheControlsInTheOrderTheyShow)
{
    OnMessageThread<PanelOnScreen> fixture;

    const struct
    {
        const char* what;
        juce::String selected;
        std::vector<juce::String> stops; // a session's id, or a control's text; from the first to have the keyboard
    } cases[] = {
        { "Manual IP highlighted", {}, { "Manual IP", "a", "Cancel", "Auto", "Connect", "Manual IP" } },
        { "a session selected", "b", { "b", "Cancel", "Auto", "Connect", "Manual IP", "b" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // What has the keyboard: a session's id, or a control's text.
        const auto focused = [&] {
            return fixture ([] (PanelOnScreen& p) {
                for (const auto& [id, session] : p.panel.sessions)
                    if (session.button == p.focused())
                        return id;

                auto* button = dynamic_cast<juce::Button*> (p.focused());
                return button != nullptr ? button->getButtonText() : juce::String ("nothing");
            });
        };

        // Shown again, the panel gives the list the keyboard (once its window has it).
        fixture ([&] (PanelOnScreen& p) {
            p.panel.selectSession (c.selected);
            p.panel.setVisible (false);
            p.panel.setVisible (true);
        });
        ASSERT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (PanelOnScreen& p) { return p.giveTheWindowTheKeyboard(); }) && focused() == c.stops.front(); }, std::chrono::seconds (5)))
            << focused();

        for (size_t i = 1; i < c.stops.size(); ++i)
        {
            EXPECT_TRUE (fixture ([] (PanelOnScreen& p) { return p.press (juce::KeyPress::tabKey); }));
            EXPECT_EQ (focused(), c.stops[i]) << "Tab " << i;
            EXPECT_TRUE (fixture ([] (PanelOnScreen& p) {
                auto* button = dynamic_cast<YubTextButton*> (p.focused());
                return button != nullptr && button->showsFocusRing();
            }));
        }

        for (size_t i = c.stops.size() - 1; i > 0; --i)
        {
            EXPECT_TRUE (fixture ([] (PanelOnScreen& p) { return p.press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier); }));
            EXPECT_EQ (focused(), c.stops[i - 1]) << "Shift+Tab " << i;
        }
    }
}

// Space and Return act on the control with the keyboard: Space toggles "Auto" as a click does.
TEST (PanelKeyboard, SpaceAndReturnToggleAuto)
{
    OnMessageThread<PanelOnScreen> fixture;
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (PanelOnScreen& p) { return p.giveTheWindowTheKeyboard(); }); }, std::chrono::seconds (5)));
    fixture ([] (PanelOnScreen& p) { p.panel.autoConnectButton.grabKeyboardFocus(); });

    for (const auto& [key, on] : { std::pair { (int) juce::KeyPress::spaceKey, true }, { (int) juce::KeyPress::spaceKey, false }, { (int) juce::KeyPress::returnKey, true } })
    {
        SCOPED_TRACE (key == juce::KeyPress::spaceKey ? "Space" : "Return");
        EXPECT_TRUE (fixture ([key = key] (PanelOnScreen& p) { return p.press (key); }));
        EXPECT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (PanelOnScreen& p) { return p.panel.autoConnectButton.getToggleState(); }) == on; }, std::chrono::seconds (5)));
    }
}

// In the list, the keyboard goes along with the selection, and Space selects the entry with the
// keyboard; the ring is drawn over the entry's own edge and nowhere else.
TEST (PanelKeyboard, TheKeyboardMovesWithTheSelectionInTheList)
{
    OnMessageThread<PanelOnScreen> fixture;
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (PanelOnScreen& p) { return p.giveTheWindowTheKeyboard(); }); }, std::chrono::seconds (5)));

    fixture ([] (PanelOnScreen& p) {
        p.panel.selectSession ({});
        p.panel.manualButton.grabKeyboardFocus();

        EXPECT_TRUE (p.press (juce::KeyPress::downKey));
        EXPECT_EQ (p.panel.selectedSession.id, "a");
        EXPECT_EQ (p.focused(), p.button ("a"));
        EXPECT_TRUE (p.press (juce::KeyPress::downKey));
        EXPECT_EQ (p.focused(), p.button ("b"));
        EXPECT_TRUE (p.press (juce::KeyPress::upKey));
        EXPECT_TRUE (p.press (juce::KeyPress::upKey));
        EXPECT_TRUE (p.panel.manualButton.getToggleState());
        EXPECT_EQ (p.focused(), &p.panel.manualButton);

        // The selection made for the list (the shown session, after the way back) takes the
        // keyboard along, so that Return connects to it.
        p.panel.keepSelected ("c");
        EXPECT_EQ (p.focused(), p.button ("c"));
        p.panel.selectSession ({});

        // Tab to the list's stop, "a" (nothing is selected), and Space selects it.
        EXPECT_TRUE (p.press (juce::KeyPress::tabKey));
        EXPECT_TRUE (p.press (juce::KeyPress::spaceKey));
    });

    // Selected, and drawn up again after the click's flash.
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (PanelOnScreen& p) { return p.panel.selectedSession.id == "a" && p.button ("a")->getState() == juce::Button::buttonNormal; }); }, std::chrono::seconds (5)));

    fixture ([] (PanelOnScreen& p) {
        EXPECT_EQ (p.focused(), p.button ("a"));
        const auto withRing = Rendering::render (p.panel, background);
        p.panel.connectButton.grabKeyboardFocus(); // away from the list
        const auto row = p.button ("a")->getBoundsInParent() + p.panel.sessionList.getPosition();
        const auto without = Rendering::render (p.panel, background);

        // A ring across the row's top edge, in from its corner; the row's middle and
        // everything around the row as it was.
        EXPECT_GT (withRing.getPixelAt (row.getCentreX(), row.getY() + 1).getBrightness(), 0.85f);
        EXPECT_EQ (withRing.getPixelAt (row.getCentreX(), row.getY() + 8), without.getPixelAt (row.getCentreX(), row.getY() + 8));
        EXPECT_TRUE (Rendering::near (without.getPixelAt (row.getCentreX(), row.getY() + 1), selectedRow));

        const auto list = p.panel.sessionList.getBounds();
        int outside = 0;

        for (int y = list.getY() - 10; y < list.getBottom() + 10; ++y)
            for (int x = list.getX() - 10; x < list.getRight() + 10; ++x)
                if (! row.contains (x, y) && withRing.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ++outside;

        EXPECT_EQ (outside, 0);
    });
}

TEST (PanelKeyboard, UpAndDownWalkTheListAndReturnConnects)
{
    OnMessageThread<PanelUnderTest> fixture;

    fixture ([] (PanelUnderTest& p) {
                 p.panel.setSize (800, 400); // a list 100 high: three rows scroll
                 for (auto id : { "a", "b", "c" })
                     p.hear (id, juce::String ("Session ") + id);

                 p.panel.selectSession ({});
                 const auto press = [&] (int key) { return p.panel.keyPressed (juce::KeyPress (key)); };

                 EXPECT_TRUE (press (juce::KeyPress::downKey));
                 EXPECT_EQ (p.panel.selectedSession.id, "a");
                 EXPECT_TRUE (press (juce::KeyPress::downKey));
                 EXPECT_TRUE (press (juce::KeyPress::downKey));
                 EXPECT_EQ (p.panel.selectedSession.id, "c");
                 EXPECT_TRUE (p.button ("c")->getToggleState());

                 // The list scrolled to show the last row.
                 const auto row = p.button ("c")->getBounds();
                 EXPECT_GE (row.getY(), p.panel.sessionList.getViewPositionY());
                 EXPECT_LE (row.getBottom(), p.panel.sessionList.getViewPositionY() + p.panel.sessionList.getViewHeight());

                 EXPECT_TRUE (press (juce::KeyPress::downKey));
                 EXPECT_EQ (p.panel.selectedSession.id, "c") << "the end of the list stops the selection";

                 for (int i = 0; i < 4; ++i)
                     press (juce::KeyPress::upKey);

                 EXPECT_TRUE (p.panel.manualButton.getToggleState());
                 EXPECT_TRUE (p.panel.selectedSession.id.isEmpty());
                 EXPECT_EQ (p.panel.sessionList.getViewPositionY(), 0);

                 // Without an owner "Connect" does nothing; Return is taken all the same.
                 EXPECT_TRUE (press (juce::KeyPress::returnKey));
                 EXPECT_FALSE (press ('x')); });
}
} // namespace
