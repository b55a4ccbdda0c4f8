#include "ConnectionChecks.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
// atoi's reading (white space, sign, digits) without its undefined result on overflow: a version
// field holds up to 11 characters, more digits than an int takes.
long leadingNumber (const juce::String& part)
{
    return std::strtol (part.toRawUTF8(), nullptr, 10);
}
} // namespace

bool isAcceptedServerVersion (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version, ".", "");

    if (parts.size() < 3)
        return false;

    const auto major = leadingNumber (parts[0]);

    if (major < 1)
        return false;

    return major != 1 || leadingNumber (parts[1]) > 1;
}

bool isValidIPv4Address (const juce::String& entered)
{
    std::istringstream stream (entered.toStdString());
    std::string part;

    for (int i = 0; i < 4; ++i)
    {
        if (! std::getline (stream, part, i < 3 ? '.' : '\n'))
            return false;

        if (part.empty() || part.size() > 3)
            return false;

        std::istringstream numberStream (part);
        int number = -1;

        if (! (numberStream >> number) || number < 0 || number > 255)
            return false;
    }

    // The fourth part must have ended at the end of the text, not at a line break.
    return stream.eof();
}

bool isConnectableSender (std::uint32_t address, const std::set<std::uint32_t>& broadcastAddresses)
{
    const auto top = address >> 24;
    return top != 0 && top < 224 && broadcastAddresses.count (address) == 0;
}
