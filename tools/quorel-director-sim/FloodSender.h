#pragma once

#include <juce_core/juce_core.h>

// Floods a UDP address with junk: datagrams of every length from 0 to 2000 bytes in turn, filled
// with random bytes that never begin like an announcement. For testing how the client copes with
// a noisy network; it sends to the announcement address, 127.0.0.1 unless asked otherwise.
class JunkSender final : private juce::Thread
{
public:
    JunkSender (juce::String address, int port, int datagramsPerSecond);
    ~JunkSender() override;

private:
    void run() override;

    const juce::String address;
    const int port;
    const int perSecond;
    juce::DatagramSocket socket { false };
};
