#include "MessageThread.h"
#include "app/ConnectionLostStrip.h"
#include "app/DownloadNotice.h"
#include "style/IosLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// What the client shows around a page, in a window on the test display as the main component
// lays it out: the strip across the top (with "Connect there" and a backup to switch to) and the
// download notice across the bottom.
struct AroundThePage
{
    AroundThePage()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (1000, 700);
        window.addAndMakeVisible (strip);
        window.addAndMakeVisible (notice);
        strip.setBounds (0, 0, 1000, ConnectionLostStrip::height);
        notice.setBounds (0, 700 - DownloadNotice::height, 1000, DownloadNotice::height);
        SessionConnection::Strip lost;
        lost.lost = true;
        lost.name = "Main Stage";
        lost.movedTo = "10.0.0.9";
        lost.backupName = "Stage B";
        lost.backupAddress = "10.0.0.7";
        strip.show (lost);
        strip.sessionsButton.onClick = [this] { ++sessionsClicks; };
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~AroundThePage() { window.setLookAndFeel (nullptr); }

    bool giveTheWindowTheKeyboard()
    {
        if (auto* peer = window.getPeer(); peer != nullptr && ! peer->isFocused())
            peer->grabFocus();

        return window.getPeer() != nullptr && window.getPeer()->isFocused();
    }

    bool press (int key) { return window.getPeer()->handleKeyPress (juce::KeyPress (key)); }

    IosLookAndFeel lookAndFeel;
    juce::TemporaryFile folder; // where the download was saved
    juce::Component window;
    ConnectionLostStrip strip;
    DownloadNotice notice;
    int sessionsClicks = 0;
};

// Tab goes through the strip's buttons and the notice's in the order they show, each showing the
// keyboard with a ring; Space and Return act on the one that has it.
TEST (AroundThePage, TheStripAndTheNoticeByKeyboard)
{
    OnMessageThread<AroundThePage> fixture;
    ASSERT_TRUE (fixture ([] (AroundThePage& a) {
        const auto created = a.folder.getFile().createDirectory().wasOk();
        a.notice.show (a.folder.getFile().getChildFile ("flows.json"), {});
        return created && a.notice.openFolderButton.isVisible();
    }));
    ASSERT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (AroundThePage& a) { return a.giveTheWindowTheKeyboard(); }); }, std::chrono::seconds (5)));

    fixture ([] (AroundThePage& a) {
        a.strip.switchButton.grabKeyboardFocus();
        const std::vector<YubTextButton*> order { &a.strip.connectButton, &a.strip.sessionsButton, &a.notice.openFolderButton, &a.notice.closeButton,
                                                  &a.strip.switchButton };

        for (auto* next : order)
        {
            EXPECT_TRUE (a.press (juce::KeyPress::tabKey));
            EXPECT_TRUE (next->hasKeyboardFocus (false)) << next->getButtonText();
            EXPECT_TRUE (next->showsFocusRing());
        }

        a.strip.sessionsButton.grabKeyboardFocus();
        EXPECT_TRUE (a.press (juce::KeyPress::spaceKey));
        a.notice.closeButton.grabKeyboardFocus();
        EXPECT_TRUE (a.press (juce::KeyPress::returnKey));
    });

    EXPECT_TRUE (MessageThread::waitUntil ([&] { return fixture ([] (AroundThePage& a) { return a.sessionsClicks == 1 && ! a.notice.isVisible(); }); }, std::chrono::seconds (5)));
}
} // namespace
