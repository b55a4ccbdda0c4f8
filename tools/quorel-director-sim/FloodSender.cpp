/*
 * Runs a thread that sends UDP datagrams at a steady average rate, working in 10 ms slices.
 */
#include "FloodSender.h"

#include "DirectorSession.h"

FloodSender::FloodSender (Kind kindToSend, juce::String addressToUse, int portToUse, int datagramsPerSecond)
    : juce::Thread ("flood"), kind (kindToSend), address (std::move (addressToUse)), port (portToUse), perSecond (datagramsPerSecond)
{
    startThread();
}

FloodSender::~FloodSender()
{
    stopThread (2000);
}

void FloodSender::run()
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
        // Each slice adds perSecond / 100 datagrams and the fraction carries over: at 150 per
        // second the slices send 1, then 2, in turn.
        owed += (double) perSecond / slicesPerSecond;

        for (; owed >= 1.0; owed -= 1.0)
        {
            if (kind == Kind::announcements)
            {
                DirectorSession session;
                session.id = "flood-" + juce::String::toHexString (random.nextInt64()).toStdString();
                session.name = "Flood " + session.id.substr (6, 6);
                const auto block = encodeAnnouncement (session);
                socket.write (address, port, block.data(), (int) block.size());
                continue;
            }

            random.fillBitsRandomly (bytes.get(), (size_t) longest);
            // A first byte 'Q' becomes 'q', so no junk datagram begins with the header's first
            // byte.
            bytes[0] = (juce::uint8) (bytes[0] == 'Q' ? 'q' : bytes[0]);
            socket.write (address, port, bytes.get(), length);
            // Lengths run from 0 to 2000, then wrap back to 0.
            length = (length + 1) % (longest + 1);
        }

        const auto spent = juce::Time::getMillisecondCounterHiRes() - sliceStart;
        // Sleeps out the rest of the slice, or not at all when sending took the whole slice or
        // longer.
        wait (juce::jmax (0, (int) (1000.0 / slicesPerSecond - spent)));
    }
}
