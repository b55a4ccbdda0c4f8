#include "JunkSender.h"

JunkSender::JunkSender (juce::String addressToUse, int portToUse, int datagramsPerSecond)
    : juce::Thread ("junk"), address (std::move (addressToUse)), port (portToUse), perSecond (datagramsPerSecond)
{
    startThread();
}

JunkSender::~JunkSender()
{
    stopThread (2000);
}

void JunkSender::run()
{
    constexpr int longest = 2000;
    constexpr int slicesPerSecond = 100;
    juce::Random random;
    juce::HeapBlock<juce::uint8> bytes (longest);
    int length = 0;
    double owed = 0.0;

    while (! threadShouldExit())
    {
        const auto sliceStart = juce::Time::getMillisecondCounterHiRes();
        owed += (double) perSecond / slicesPerSecond;

        for (; owed >= 1.0; owed -= 1.0)
        {
            random.fillBitsRandomly (bytes.get(), (size_t) longest);
            bytes[0] = (juce::uint8) (bytes[0] == 'Q' ? 'q' : bytes[0]);
            socket.write (address, port, bytes.get(), length);
            length = (length + 1) % (longest + 1);
        }

        const auto spent = juce::Time::getMillisecondCounterHiRes() - sliceStart;
        wait (juce::jmax (0, (int) (1000.0 / slicesPerSecond - spent)));
    }
}
