#pragma once

#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "RunningClient.h"

#include <gtest/gtest.h>

// The set-up that the tests of the real client share: a temporary home folder, the client
// started in it (beside whatever simulator the test starts), and, at the end of the test, the
// client quit as the system quits it, which must end it with status 0.
class ClientTest : public ::testing::Test
{
protected:
    void startClient (const RunningClient::Start& start = {}, const std::string& display = {})
    {
        client = std::make_unique<RunningClient> (home, start, display);
        ASSERT_TRUE (client->waitForWindow().has_value());
    }

    // Quits the client as the system does, checks that it went cleanly, and lets it go (a test
    // that starts it again).
    void quitClient()
    {
        EXPECT_EQ (client->quit(), std::optional<int> (0));
        client.reset();
    }

    void TearDown() override
    {
        // The client goes before anything the test made for it (its display) does.
        if (client != nullptr)
        {
            EXPECT_EQ (client->quit(), std::optional<int> (0));
            client.reset();
        }
    }

    // Clicks the first session of the list, then "Connect".
    bool connectToFirstRow()
    {
        using namespace ClientPicture;
        return client->shows (firstRow, sessionRow) && client->click (firstRow) && client->click (connectButton);
    }

    // Whether a line of the log holding this is there by now or comes within the time.
    bool logged (const std::string& part, std::chrono::milliseconds timeout = std::chrono::seconds (15))
    {
        return MessageThread::waitUntil (
            [&] {
                const auto lines = client->process.outputLines();
                return std::any_of (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (part) != std::string::npos; });
            },
            timeout);
    }

    // The client's start options with its log read among the output lines.
    static RunningClient::Start withLog (RunningClient::Start start = {})
    {
        start.readLog = true;
        return start;
    }

    TemporaryHome home;
    std::unique_ptr<RunningClient> client;
};
