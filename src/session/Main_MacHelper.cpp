// The address dialog where AppKit is not available, built from the framework's alert window.
// It is always attached to the message loop rather than run modally, so the call returns before
// the user has answered.

#include "Main_MacHelper.h"

namespace
{
enum Result
{
    cancelled = 0,
    confirmed = 1
};

class AddressDialog final : public juce::AlertWindow
{
public:
    AddressDialog (const juce::String& message, juce::Component* askingWindow)
        : juce::AlertWindow (message, {}, juce::MessageBoxIconType::NoIcon, askingWindow)
    {
        addressField.setSize (200, 24);
        addressField.setTextToShowWhenEmpty ("0.0.0.0", juce::Colours::grey);
        addressField.onReturnKey = [this] { exitModalState (confirmed); };
        addressField.onEscapeKey = [this] { exitModalState (cancelled); };
        addCustomComponent (&addressField);

        addButton ("OK", confirmed, juce::KeyPress (juce::KeyPress::returnKey));
        addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    ~AddressDialog() override
    {
        removeCustomComponent (0);
    }

    // The framework hands the dialog the keys typed into any window of the program while it is
    // open. Where the desktop left its own keyboard with the main window (seen under openbox,
    // after a page had been shown), typed characters were lost and Return confirmed an empty
    // field: they go to the field, which takes the keyboard.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (! addressField.hasKeyboardFocus (false))
        {
            addressField.grabKeyboardFocus();
            return addressField.keyPressed (key);
        }

        return juce::AlertWindow::keyPressed (key);
    }

    juce::TextEditor addressField;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddressDialog)
};
} // namespace

void ShowNativeDialogAndReturnIpOrCancel (const juce::String& message,
                                          std::function<void (const juce::String&)> onAddress,
                                          std::function<void()> onCancel,
                                          juce::ComponentPeer* peer)
{
    auto* messageManager = juce::MessageManager::getInstance();

    if (! messageManager->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([message, onAddress, onCancel, peer] { ShowNativeDialogAndReturnIpOrCancel (message, onAddress, onCancel, peer); });
        return;
    }

    auto dialog = std::make_unique<AddressDialog> (message, peer != nullptr ? &peer->getComponent() : nullptr);
    juce::Component::SafePointer<AddressDialog> safeDialog (dialog.get());

    auto finished = [safeDialog, onAddress = std::move (onAddress), onCancel = std::move (onCancel)] (int result) {
        // The framework calls this before it deletes the dialog.
        if (result == confirmed && safeDialog != nullptr)
        {
            if (onAddress != nullptr)
                onAddress (safeDialog->addressField.getText());
        }
        else if (onCancel != nullptr)
        {
            onCancel();
        }
    };

    auto* shown = dialog.release();
    shown->enterModalState (true, juce::ModalCallbackFunction::create (std::move (finished)), true);
    shown->addressField.grabKeyboardFocus();
}
