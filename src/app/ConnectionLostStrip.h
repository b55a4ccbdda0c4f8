#pragma once

#include "../session/SessionConnection.h"
#include "../style/YubTextButton.h"

// The strip across the top of the window that says that the shown page's server has stopped
// answering and that the client is reconnecting, with a "Sessions" button that goes back to the
// selector panel. When the page's session is announced from another address now, it says so
// instead and offers "Connect there"; when the session has a backup that is heard, it offers to
// switch to it. While a backup's page stands in for its main's, the strip says so, in a colour of
// its own, and offers to return once the main is back. The page moves down to make room for it:
// nothing can be drawn over the native web view. Its buttons take the keyboard focus (Tab reaches
// them from the window) and show it.
class ConnectionLostStrip final : public juce::Component
{
public:
    ConnectionLostStrip();
    ~ConnectionLostStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void show (const SessionConnection::Strip&);
    juce::String getText() const;

    // In show mode the strip only says what happens: nobody is there to press its buttons, the
    // client follows a session that moved by itself, and the list is the operator's alone.
    void offerButtons (bool shouldOffer);

    static constexpr int height = 40;

    YubTextButton connectButton;
    YubTextButton switchButton;
    YubTextButton returnButton;
    YubTextButton sessionsButton;

private:
    void updateButtons();

    SessionConnection::Strip strip;
    bool buttonsOffered = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionLostStrip)
};
