#include "MessageThread.h"
#include "session/Main_MacHelper.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
// What the dialog handed back, and on which thread.
struct Answers
{
    std::vector<juce::String> addresses;
    int cancels = 0;
    bool onMessageThread = true;
};

juce::AlertWindow* shownDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

juce::TextEditor* field (juce::AlertWindow& dialog)
{
    return dynamic_cast<juce::TextEditor*> (dialog.getCustomComponent (0));
}

class AddressDialog : public ::testing::Test
{
protected:
    void ask()
    {
        ShowNativeDialogAndReturnIpOrCancel (
            "Enter manual IP",
            [this] (const juce::String& address) {
                answers.onMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
                answers.addresses.push_back (address);
            },
            [this] {
                answers.onMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
                ++answers.cancels;
            },
            nullptr);
    }

    bool waitForDialog()
    {
        return MessageThread::waitUntil ([] { return shownDialog() != nullptr; }, 5s);
    }

    bool waitForAnswer()
    {
        return MessageThread::waitUntil ([this] { return answers.cancels + (int) answers.addresses.size() > 0; }, 5s);
    }

    void TearDown() override
    {
        MessageThread::run ([] {
                                if (auto* dialog = shownDialog())
                                    dialog->exitModalState (0); });
    }

    Answers answers;
};

TEST_F (AddressDialog, AsksWithOneFieldAndHandsBackTheTextAsTyped)
{
    MessageThread::run ([this] { ask(); });
    ASSERT_TRUE (waitForDialog());

    // Typing goes into the field at once.
    EXPECT_TRUE (MessageThread::waitUntil ([] { return field (*shownDialog())->hasKeyboardFocus (false); }, 5s));

    MessageThread::run ([] {
                            auto& dialog = *shownDialog();
                            EXPECT_EQ (dialog.getName(), "Enter manual IP");
                            EXPECT_EQ (dialog.getNumButtons(), 2);
                            EXPECT_EQ (dialog.getButton (0)->getButtonText(), "OK");
                            EXPECT_EQ (dialog.getButton (1)->getButtonText(), "Cancel");

                            auto* address = field (dialog);
                            ASSERT_NE (address, nullptr);
                            EXPECT_EQ (address->getTextToShowWhenEmpty(), "0.0.0.0");
                            EXPECT_EQ (address->getWidth(), 200);
                            EXPECT_EQ (address->getHeight(), 24);
                            EXPECT_FALSE (address->isMultiLine());

                            address->setText (" 10.0.0.7 ");
                            dialog.getButton ("OK")->triggerClick(); });

    ASSERT_TRUE (waitForAnswer());
    EXPECT_EQ (answers.addresses, std::vector<juce::String> { " 10.0.0.7 " });
    EXPECT_EQ (answers.cancels, 0);
    EXPECT_TRUE (answers.onMessageThread);
    EXPECT_TRUE (MessageThread::waitUntil ([] { return shownDialog() == nullptr; }, 5s));
}

TEST_F (AddressDialog, AnswersByKeyboardToo)
{
    struct KeyCase
    {
        const char* what;
        juce::String typed;
        int key;
        bool confirmed;
    };

    for (const auto& c : { KeyCase { "Return with an empty field", "", juce::KeyPress::returnKey, true },
                           KeyCase { "Escape", "10.0.0.1", juce::KeyPress::escapeKey, false } })
    {
        SCOPED_TRACE (c.what);
        answers = {};
        MessageThread::run ([this] { ask(); });
        ASSERT_TRUE (waitForDialog());

        MessageThread::run ([&] {
                                auto* address = field (*shownDialog());
                                address->setText (c.typed);
                                address->keyPressed (juce::KeyPress (c.key)); });

        ASSERT_TRUE (waitForAnswer());
        EXPECT_EQ (answers.addresses.size(), c.confirmed ? 1u : 0u);
        EXPECT_EQ (answers.cancels, c.confirmed ? 0 : 1);

        if (c.confirmed)
        {
            EXPECT_EQ (answers.addresses[0], c.typed);
        }

        ASSERT_TRUE (MessageThread::waitUntil ([] { return shownDialog() == nullptr; }, 5s));
    }
}

TEST_F (AddressDialog, CancelCallsOnlyTheCancelCallback)
{
    MessageThread::run ([this] { ask(); });
    ASSERT_TRUE (waitForDialog());
    MessageThread::run ([] { shownDialog()->getButton ("Cancel")->triggerClick(); });

    ASSERT_TRUE (waitForAnswer());
    EXPECT_TRUE (answers.addresses.empty());
    EXPECT_EQ (answers.cancels, 1);
}

TEST_F (AddressDialog, ACallFromAnotherThreadIsAnsweredOnTheMessageThread)
{
    ask(); // from the test's own thread
    ASSERT_TRUE (waitForDialog());
    MessageThread::run ([] { shownDialog()->getButton ("OK")->triggerClick(); });

    ASSERT_TRUE (waitForAnswer());
    EXPECT_EQ (answers.addresses, std::vector<juce::String> { "" });
    EXPECT_TRUE (answers.onMessageThread);
}

TEST_F (AddressDialog, EmptyCallbacksAreSkipped)
{
    MessageThread::run ([] { ShowNativeDialogAndReturnIpOrCancel ("Enter manual IP", nullptr, nullptr, nullptr); });
    ASSERT_TRUE (waitForDialog());
    MessageThread::run ([] { shownDialog()->getButton ("OK")->triggerClick(); });
    EXPECT_TRUE (MessageThread::waitUntil ([] { return shownDialog() == nullptr; }, 5s));
}
} // namespace
