#pragma once

#include "ChildProcess.h"
#include "TemporaryHome.h"
#include "X11Screen.h"

#include <map>
#include <optional>

// The real quorel-client, started for one test with a temporary home folder on the test display,
// and what a user sees of it and does with it.
class RunningClient final
{
public:
    struct Start
    {
        // A path, or a bare name looked up in PATH, as a shell or the desktop menu starts it.
        std::string program = QUOREL_CLIENT_PATH;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment; // besides HOME
        std::string workingDirectory;
        bool readLog = false; // the log (standard error) comes with the output lines
        std::vector<std::string> unsetEnvironment = {}; // of the tests' own, left out
    };

    explicit RunningClient (const TemporaryHome& home);
    // display: another X display than the tests' own (a PrivateDisplay's name).
    RunningClient (const TemporaryHome& home, const Start& start, const std::string& display = {});

    // The client's main window once it is shown; the spots below are taken from it.
    std::optional<X11Screen::Window> waitForWindow (int timeoutMs = 15000);

    // Whether the client (or one of its threads) has a UDP socket bound to this port.
    bool listensOnUdpPort (int port) const;

    // The screen at a spot of the window (from its top-left corner), and waiting until it shows
    // a colour there.
    juce::Colour pixel (juce::Point<int> inWindow);
    bool shows (juce::Point<int> inWindow, juce::Colour expected, std::chrono::milliseconds timeout = std::chrono::seconds (15));
    juce::Image capture();

    // A click of the first mouse button at a spot of the window, and keys typed into it; false
    // when they could not be sent.
    bool click (juce::Point<int> inWindow);
    bool rightClick (juce::Point<int> inWindow);
    bool moveMouse (juce::Point<int> inWindow);
    // Presses the first button at from, moves in steps to to and lets go there, as a hand drags
    // (from may lie outside the window, on another program's).
    bool drag (juce::Point<int> from, juce::Point<int> to);
    bool pressKeys (const std::vector<std::string>& keys);

    // Waits for a message box of the client with this title and dismisses it with Return, as
    // its "OK" button would be.
    bool dismissMessageBox (const juce::String& title, int timeoutMs = 15000);

    // The web view's child process (the client run again to host WebKit), and WebKit's process
    // that runs the page, while they run.
    std::optional<pid_t> webChild() const;
    std::optional<pid_t> webContentProcess() const;

    // Quits the client as the system does and gives its exit status.
    std::optional<int> quit() { return process.quit(); }

    // The display the client runs on; empty for the tests' own.
    const std::string display;

    X11Screen screen;
    ChildProcess process;
    X11Screen::Window window;
};
