#pragma once

#include "ChildProcess.h"
#include "TemporaryHome.h"
#include "X11Screen.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The real quorel-client, started for one test with a temporary home folder on the test display.
class RunningClient final
{
public:
    explicit RunningClient (const TemporaryHome& home, const std::string& program = QUOREL_CLIENT_PATH);

    // The client's main window once it is shown.
    std::optional<X11Screen::Window> waitForWindow (int timeoutMs = 15000);

    // Whether the client (or one of its threads) has a UDP socket bound to this port.
    bool listensOnUdpPort (int port) const;

    // The display connection comes first: it stands in for the window manager (see X11Screen).
    X11Screen screen;
    ChildProcess process;
};

// The stored-state tree, as the client writes it.
juce::ValueTree storedState (const TemporaryHome& home);
void storeState (const TemporaryHome& home, const juce::ValueTree& tree);
