#pragma once

#include "MessageBoxes.h"
#include "MessageThread.h"
#include "TemporaryHome.h"
#include "app/MainComponent.h"

#include <gtest/gtest.h>

// The client's main component in a window of its own, as the application shows it, for tests that
// drive it from inside the process.
struct HostedClient
{
    HostedClient()
    {
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&main, true);
        window.addToDesktop();
        window.setVisible (true);
    }

    ~HostedClient()
    {
        window.clearContentComponent();
    }

    MainComponent main;
    juce::DocumentWindow window { "Quorel Client", juce::Colour (0xff0f0f0f), juce::DocumentWindow::allButtons, false };
};

// A client started and quit by the test, with a home folder of its own.
class InProcessClient : public ::testing::Test
{
protected:
    void start() { client = std::make_unique<OnMessageThread<HostedClient>>(); }
    void quit() { client.reset(); }

    template <typename Fn>
    auto onClient (Fn&& fn)
    {
        return (*client) ([&] (HostedClient& hosted) -> decltype (auto) { return fn (hosted.main); });
    }

    bool waitFor (const std::function<bool (MainComponent&)>& condition, std::chrono::milliseconds timeout = std::chrono::seconds (15))
    {
        return MessageThread::waitUntil ([&] { return onClient (condition); }, timeout);
    }

    std::vector<MessageBoxes::Shown> messageBoxes()
    {
        return MessageThread::run ([] { return MessageBoxes::showing(); });
    }

    void TearDown() override
    {
        MessageThread::run ([] { MessageBoxes::dismissAll(); });
        client.reset();
    }

    TemporaryHome home;
    std::unique_ptr<OnMessageThread<HostedClient>> client;
};
