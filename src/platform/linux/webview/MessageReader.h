#pragma once

#include "WebViewMessage.h"

#include <deque>
#include <string>

// Reads the frames of WebViewMessage from a stream of bytes as they arrive, in any pieces. A frame
// that breaks the bounds (longer than a message may be, more fields, a field that runs past its
// frame, text that is not UTF-8) means that the other side is not the program it should be:
// the reader then takes nothing more, and says so.
class MessageReader final
{
public:
    // Takes bytes in; false once the stream is broken (and from then on).
    bool add (const char* bytes, size_t size);

    // The next whole message, if one has arrived.
    std::optional<WebViewMessage> next();

    bool isBroken() const noexcept { return broken; }

private:
    bool takeFrame (const std::string& frame);

    std::string buffer;
    size_t consumed = 0;
    std::deque<WebViewMessage> ready;
    bool broken = false;
};
