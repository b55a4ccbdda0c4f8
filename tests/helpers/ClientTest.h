#pragma once

#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "MessageThread.h"
#include "RunningClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

// The set-up that the tests of the real client share: a temporary home folder, the client
// started in it (beside whatever simulator the test starts), and, at the end of the test, the
// client quit as the system quits it, which must end it with status 0.
class ClientTest : public ::testing::Test
{
protected:
    // Starts the client. What it hands to the desktop (xdg-open: a page of another server, the
    // download folder) goes to a recorder instead of the desktop's browser or file manager.
    void startClient (RunningClient::Start start = {}, const std::string& display = {})
    {
        ASSERT_TRUE (recordWhatTheDesktopOpens());
        start.environment.emplace ("XDG_CURRENT_DESKTOP", "");
        start.environment.emplace ("BROWSER", recorder().getFullPathName().toStdString());
        client = std::make_unique<RunningClient> (home, start, display);
        ASSERT_TRUE (client->waitForWindow().has_value());
    }

    // Whether the desktop was asked to open this (a page, or a folder) by now or within 10 s.
    bool desktopOpened (const juce::String& what)
    {
        return MessageThread::waitUntil ([&] { return opened().loadFileAsString().contains (what + "\n"); }, std::chrono::seconds (10));
    }

    juce::File opened() const { return home.folder().getChildFile ("opened.txt"); }

    // Quits the client as the system does, checks that it went cleanly, and lets it go (a test
    // that starts it again).
    void quitClient()
    {
        EXPECT_EQ (client->quit(), std::optional<int> (0));
        printLogOnFailure();
        client.reset();
    }

    void TearDown() override
    {
        // The client goes before anything the test made for it (its display) does.
        if (client != nullptr)
            quitClient();
    }

    // What the client said is what tells a failure on a busy machine from a fault.
    void printLogOnFailure()
    {
        if (HasFailure())
            for (const auto& line : client->process.outputLines())
                std::cerr << "client: " << line << '\n';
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

private:
    juce::File recorder() const { return home.folder().getChildFile ("recorder"); }

    // The recorder is the default for web pages and folders in the temporary home, as xdg-open
    // finds defaults, and the BROWSER it falls back to.
    bool recordWhatTheDesktopOpens() const
    {
        // A keyring the test started a moment ago may be making ~/.local/share at the same time. The
        // framework's createDirectory gives up at the first "File exists" on the way down;
        // create_directories takes a folder that another program made as made.
        const auto write = [] (const juce::File& file, const juce::String& text) {
            std::error_code error;
            std::filesystem::create_directories (file.getParentDirectory().getFullPathName().toStdString(), error);
            return ! error && file.replaceWithText (text, false, false, "\n");
        };

        return write (home.folder().getChildFile (".local/share/applications/recorder.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder().getFullPathName() + " %u\n")
               && write (home.folder().getChildFile (".config/mimeapps.list"),
                         "[Default Applications]\nx-scheme-handler/http=recorder.desktop\nx-scheme-handler/https=recorder.desktop\n"
                         "inode/directory=recorder.desktop\n")
               && write (recorder(), "#!/bin/sh\necho \"$1\" >> \"" + opened().getFullPathName() + "\"\n")
               && recorder().setExecutePermission (true);
    }
};
