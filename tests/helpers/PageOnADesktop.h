#pragma once

#include "ClientTest.h"
#include "PrivateDisplay.h"

#include <algorithm>

// A web application served as a session's page (a folder of tests/pages, with the simulator's
// WebSocket), shown by the real client on a display of the test's own with a window manager, and
// what a test does with it: keys into the client's window, the page's reports.
class PageOnADesktop : public ClientTest
{
protected:
    // The simulator serves the site with these options besides, on a display set up so.
    explicit PageOnADesktop (const char* site, std::vector<std::string> options = {}, const PrivateDisplay::Setup& displaySetup = {})
        : display (displaySetup), director (withSite (site, std::move (options)))
    {
    }

    static std::vector<std::string> withSite (const char* site, std::vector<std::string> options)
    {
        options.insert (options.begin(), { "--quiet", "--site", std::string (QUOREL_TEST_PAGES "/") + site, "--websocket", "51562" });
        return options;
    }
    void SetUp() override
    {
        ASSERT_FALSE (display.name().empty());
        ASSERT_TRUE (display.startWindowManager());
    }

    void start (RunningClient::Start options = {})
    {
        options.readLog = true;
        startClient (options, display.name());
    }

    // Starts the client on the page, as --connect opens it, and waits until the page is loaded.
    void startOnThePage()
    {
        start (connecting());
        ASSERT_TRUE (reported ("loaded").isObject());
        ASSERT_TRUE (client->shows (ClientPicture::pageSpot, ClientPicture::pageBackground));
    }

    static RunningClient::Start connecting()
    {
        RunningClient::Start options;
        options.arguments = { "--connect", "127.0.0.1" };
        return options;
    }

    // The next report of the page with this name (with what else it reported), or void.
    juce::var reported (const juce::String& what, std::chrono::milliseconds timeout = std::chrono::seconds (15), const std::function<bool (const juce::var&)>& matches = {})
    {
        const auto event = director.waitForEvent ("page-report", timeout, [&] (const juce::var& e) {
            return e["report"]["what"] == what && (matches == nullptr || matches (e["report"]));
        });
        return event["report"];
    }

    // Reports that the page sends in no fixed order (a resize and the change of full screen): true
    // once each has come.
    bool reportedInAnyOrder (const std::vector<std::function<bool (const juce::var&)>>& expected, std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        std::vector<bool> seen (expected.size(), false);
        return director.waitForEvent ("page-report", timeout, [&] (const juce::var& e) {
                           for (size_t i = 0; i < expected.size(); ++i)
                               seen[i] = seen[i] || expected[i](e["report"]);

                           return std::find (seen.begin(), seen.end(), false) == seen.end();
                       })
            .isObject();
    }

    // Keys typed into the client's window once the window manager has made it the active window,
    // as a click on it or Alt+Tab does (the page's own windows may have been active before).
    bool press (const std::vector<std::string>& keys)
    {
        std::vector<std::string> arguments { "/usr/bin/xdotool", "windowactivate", "--sync", std::to_string (client->window.id), "key", "--delay", "100" };
        arguments.insert (arguments.end(), keys.begin(), keys.end());
        return display.run (arguments).status == std::optional<int> (0);
    }

    // Once the page shows, a key pressed into the client's window reaches its handler, and the
    // page knows that it has the focus.
    bool pageHasTheKeyboard()
    {
        if (! client->shows (ClientPicture::pageSpot, ClientPicture::pageBackground))
            return false;

        // A key pressed while a reloaded page is still being checked may come before the client
        // has given it the keyboard on a busy machine: a few keys, never a click.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto key = juce::String::charToString ((juce::juce_wchar) ('a' + keysPressed++ % 5)); // keys the page takes no action on

            if (! press ({ key.toStdString() }))
                return false;

            if (reported ("key", std::chrono::seconds (3), [&] (const juce::var& r) { return r["key"] == key && (bool) r["hasFocus"]; }).isObject())
                return true;
        }

        return false;
    }

    PrivateDisplay display;
    DirectorSimulator director;
    int keysPressed = 0;
};
