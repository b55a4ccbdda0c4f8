#pragma once

#include "DirectorSession.h"

#include <juce_core/juce_core.h>

// Sends test datagrams to a UDP port of 127.0.0.1.
class DatagramSender final
{
public:
    bool send (int port, const void* data, size_t size);
    bool send (int port, const std::vector<std::uint8_t>& bytes) { return send (port, bytes.data(), bytes.size()); }
    bool announce (int port, const DirectorSession& session);

private:
    juce::DatagramSocket socket { false };
};

// A session whose fields are given, for tests that build announcements.
DirectorSession testSession (const std::string& id, const std::string& name = "Main Stage", const std::string& version = "1.4.0");

// A free UDP port of 127.0.0.1 for a test listener.
int freeUdpPort();
