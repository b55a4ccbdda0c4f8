/*
 * Runs a small WebSocket echo server on raw sockets. start() binds a listener and starts an accept
 * thread, and each accepted connection gets its own thread that does the upgrade handshake and
 * then echoes text frames and answers ping and close. openSockets, guarded by lock, lists the live
 * connections so stop() can shut them down and unblock their reads. The accept key needs SHA-1,
 * computed here.
 */
#include "WebSocketServer.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// SHA-1 (FIPS 180-4), which the opening handshake needs and the framework does not offer.
std::array<juce::uint8, 20> sha1 (const std::string& text)
{
    juce::uint32 h[] = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0 };
    std::vector<juce::uint8> data (text.begin(), text.end());
    const auto bits = (juce::uint64) data.size() * 8;
    // Padding appends 0x80, zeros until the length is 56 modulo 64, then the bit length in 8
    // big-endian bytes. A 24-character key plus the 36-character GUID is 60 bytes; it grows to 61,
    // then 120, then 128, giving two 64-byte chunks.
    data.push_back (0x80);

    while (data.size() % 64 != 56)
        data.push_back (0);

    for (int i = 7; i >= 0; --i)
        data.push_back ((juce::uint8) (bits >> (i * 8)));

    const auto rotate = [] (juce::uint32 x, int n) { return (x << n) | (x >> (32 - n)); };

    for (size_t chunk = 0; chunk < data.size(); chunk += 64)
    {
        juce::uint32 w[80];

        // Each chunk is read as sixteen big-endian 32-bit words.
        for (int i = 0; i < 16; ++i)
            w[i] = (juce::uint32) data[chunk + (size_t) i * 4] << 24 | (juce::uint32) data[chunk + (size_t) i * 4 + 1] << 16
                   | (juce::uint32) data[chunk + (size_t) i * 4 + 2] << 8 | (juce::uint32) data[chunk + (size_t) i * 4 + 3];

        for (int i = 16; i < 80; ++i)
            w[i] = rotate (w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

        auto a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];

        for (int i = 0; i < 80; ++i)
        {
            const auto [f, k] = i < 20   ? std::pair<juce::uint32, juce::uint32> { (b & c) | (~b & d), 0x5a827999 }
                                : i < 40 ? std::pair<juce::uint32, juce::uint32> { b ^ c ^ d, 0x6ed9eba1 }
                                : i < 60 ? std::pair<juce::uint32, juce::uint32> { (b & c) | (b & d) | (c & d), 0x8f1bbcdc }
                                         : std::pair<juce::uint32, juce::uint32> { b ^ c ^ d, 0xca62c1d6 };
            const auto next = rotate (a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotate (b, 30);
            b = a;
            a = next;
        }

        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }

    std::array<juce::uint8, 20> digest {};

    for (int i = 0; i < 20; ++i)
        digest[(size_t) i] = (juce::uint8) (h[i / 4] >> (24 - (i % 4) * 8));

    return digest;
}

// Loops over short reads and returns false on end of stream or an error, which includes a socket
// that stop() has shut down.
bool readExactly (int fd, void* into, size_t size)
{
    auto* bytes = static_cast<char*> (into);

    while (size > 0)
    {
        const auto received = recv (fd, bytes, size, 0);

        if (received <= 0)
            return false;

        bytes += received;
        size -= (size_t) received;
    }

    return true;
}

// One send only, so a partial write counts as failure; MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE.
bool sendAll (int fd, const std::string& bytes)
{
    return send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t) bytes.size();
}

// Builds one unmasked frame with the FIN bit set. A length below 126 fits in one byte, below 65536
// it is marked 126 and followed by 16 bits, and otherwise it is marked 127 and followed by 64
// bits, all big-endian. A 300-byte text payload starts 0x81, 126, 0x01, 0x2c.
std::string frame (int opcode, const std::string& payload)
{
    std::string bytes (1, (char) (0x80 | opcode));

    if (payload.size() < 126)
    {
        bytes += (char) payload.size();
    }
    else if (payload.size() < 65536)
    {
        bytes += (char) 126;
        bytes += (char) (payload.size() >> 8);
        bytes += (char) (payload.size() & 0xff);
    }
    else
    {
        bytes += (char) 127;

        for (int i = 7; i >= 0; --i)
            bytes += (char) ((juce::uint64) payload.size() >> (i * 8));
    }

    return bytes + payload;
}

// Wall-clock time in microseconds, logged as receivedUs with each echoed message.
juce::int64 microsecondsNow()
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);
    return (juce::int64) now.tv_sec * 1000000 + now.tv_nsec / 1000;
}
} // namespace

WebSocketServer::WebSocketServer (EventLog& logToUse)
    : log (logToUse)
{
}

WebSocketServer::~WebSocketServer()
{
    stop();
}

// A negative listener means not running. The acceptor is joined first so no connection threads are
// added to connections, which is not locked here. Shutting down each open socket then breaks its
// blocking read, so every connection thread can be joined.
void WebSocketServer::stop()
{
    if (listener < 0)
        return;

    stopPipe->stop();

    if (acceptor.joinable())
        acceptor.join();

    {
        const std::lock_guard<std::mutex> guard (lock);

        for (auto fd : openSockets)
            shutdown (fd, SHUT_RDWR);
    }

    for (auto& connection : connections)
        connection.join();

    connections.clear();
    close (std::exchange (listener, -1));
    log.write ("websocket-stopped");
}

// A new StopPipe for each start, because a stopped one stays readable.
bool WebSocketServer::start (const std::string& address, int port)
{
    stop();
    stopPipe = std::make_unique<StopPipe>();
    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));

    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons ((std::uint16_t) port);
    inet_pton (AF_INET, address.c_str(), &local.sin_addr);

    if (bind (listener, reinterpret_cast<sockaddr*> (&local), sizeof (local)) != 0 || listen (listener, 16) != 0)
    {
        close (std::exchange (listener, -1));
        return false;
    }

    acceptor = std::thread ([this] { acceptConnections(); });
    log.write ("websocket-listening", { { "address", juce::String (address) }, { "port", port } });
    return true;
}

void WebSocketServer::acceptConnections()
{
    while (stopPipe->waitForReadable (listener))
    {
        const auto connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection < 0)
            continue;

        int on = 1;
        // Turns off Nagle's algorithm so each small echo frame goes out at once.
        setsockopt (connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof (on));

        // The lock covers both vectors because connection threads remove themselves from
        // openSockets concurrently.
        const std::lock_guard<std::mutex> guard (lock);
        openSockets.push_back (connection);
        connections.emplace_back ([this, connection] { serve (connection); });
    }
}

void WebSocketServer::serve (int connection)
{
    // The opening handshake: the request's key, hashed with the protocol's GUID.
    std::string request;
    char c = 0;

    // Reads one byte at a time so no frame bytes after the blank line are consumed. It stops at
    // the end of the headers, at 16384 bytes, or when the peer is gone.
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384 && readExactly (connection, &c, 1))
        request += c;

    const auto keyAt = juce::String (request).indexOfIgnoreCase ("Sec-WebSocket-Key:");

    // A request without a key is closed without any answer.
    if (keyAt >= 0)
    {
        // 18 is the length of "Sec-WebSocket-Key:"; the header name is matched case-insensitively.
        const auto key = juce::String (request).substring (keyAt + 18).upToFirstOccurrenceOf ("\r\n", false, false).trim().toStdString();
        const auto digest = sha1 (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
        const auto accept = juce::Base64::toBase64 (digest.data(), digest.size()).toStdString();

        if (sendAll (connection, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n"))
        {
            log.write ("websocket-opened");

            for (;;)
            {
                juce::uint8 header[2];

                if (! readExactly (connection, header, 2))
                    break;

                const auto opcode = header[0] & 0x0f;
                juce::uint64 length = header[1] & 0x7f;

                // 126 means a 16-bit length follows and 127 a 64-bit one, both big-endian.
                if (length >= 126)
                {
                    juce::uint8 extended[8] {};
                    const auto size = length == 126 ? 2u : 8u;

                    if (! readExactly (connection, extended, size))
                        break;

                    length = 0;

                    for (size_t i = 0; i < size; ++i)
                        length = length << 8 | extended[i];
                }

                juce::uint8 mask[4] {};

                if ((header[1] & 0x80) != 0 && ! readExactly (connection, mask, 4))
                    break;

                // A payload over 16 MiB (1 << 24 bytes) ends the connection before anything is
                // allocated for it.
                if (length > (1u << 24))
                    break;

                std::string payload (length, '\0');

                if (length > 0 && ! readExactly (connection, payload.data(), length))
                    break;

                const auto receivedUs = microsecondsNow();

                // An unmasked frame leaves mask at zero, so this XOR leaves its payload unchanged.
                for (size_t i = 0; i < payload.size(); ++i)
                    payload[i] = (char) (payload[i] ^ mask[i % 4]);

                // A close frame is answered with an empty close, and the loop ends.
                if (opcode == 0x8)
                {
                    sendAll (connection, frame (0x8, {}));
                    break;
                }

                // Pings get a pong with the same payload. A text message is logged only when its
                // echo was sent. Binary, continuation and pong frames are read and dropped.
                if (opcode == 0x9)
                    sendAll (connection, frame (0xa, payload));
                else if (opcode == 0x1 && sendAll (connection, frame (0x1, payload)))
                    log.write ("websocket-message", { { "text", juce::String::fromUTF8 (payload.data(), (int) payload.size()) }, { "receivedUs", receivedUs } });
            }

            log.write ("websocket-closed");
        }
    }

    // The socket leaves openSockets before it is closed, under the lock, so stop() never shuts
    // down a descriptor number that was closed and reused.
    const std::lock_guard<std::mutex> guard (lock);
    openSockets.erase (std::remove (openSockets.begin(), openSockets.end(), connection), openSockets.end());
    close (connection);
}
