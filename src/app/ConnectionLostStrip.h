#pragma once

#include "../style/YubTextButton.h"

// The strip across the top of the window that says that the shown page's server has stopped
// answering and that the client is reconnecting, with a "Sessions" button that goes back to the
// selector panel. The page moves down to make room for it: nothing can be drawn over the native
// web view.
class ConnectionLostStrip final : public juce::Component
{
public:
    ConnectionLostStrip();
    ~ConnectionLostStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Says whose connection was lost: a session's name, or the server's address.
    void setServerName (const juce::String& name);
    juce::String getText() const;

    static constexpr int height = 40;

    YubTextButton sessionsButton;

private:
    juce::String serverName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionLostStrip)
};
