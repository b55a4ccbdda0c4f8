#include "Datagrams.h"

bool DatagramSender::send (int port, const void* data, size_t size)
{
    // True only when the whole datagram was written; a short or failed write gives false.
    return socket.write ("127.0.0.1", port, data, (int) size) == (int) size;
}

bool DatagramSender::announce (int port, const DirectorSession& session)
{
    const auto block = encodeAnnouncement (session);
    return send (port, block.data(), block.size());
}

DirectorSession testSession (const std::string& id, const std::string& name, const std::string& version)
{
    DirectorSession session;
    session.id = id;
    session.name = name;
    session.version = version;
    return session;
}

int freeUdpPort()
{
    juce::DatagramSocket probe;
    // Port 0 lets the system choose a free port; the probe socket is closed when it goes out of
    // scope, which leaves the port for the test's own listener.
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}
