#pragma once

#include <juce_core/juce_core.h>

// Floods a UDP address, for testing how the client copes with a noisy or hostile network. It
// sends to the announcement address, 127.0.0.1 unless asked otherwise.
//   junk:          datagrams of every length from 0 to 2000 bytes in turn, filled with random
//                  bytes that never begin like an announcement
//   announcements: well-formed announcements, each of a session with a new random id
class FloodSender final : private juce::Thread
{
public:
    enum class Kind
    {
        junk,
        announcements
    };

    FloodSender (Kind kind, juce::String address, int port, int datagramsPerSecond);
    ~FloodSender() override;

private:
    void run() override;

    const Kind kind;
    const juce::String address;
    const int port;
    const int perSecond;
    juce::DatagramSocket socket { false };
};
