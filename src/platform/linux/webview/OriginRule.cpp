#include "OriginRule.h"

#include <algorithm>
#include <cctype>

namespace
{
std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

bool startsWithIgnoringCase (const std::string& text, const std::string& start)
{
    return text.size() >= start.size() && lowerCase (text.substr (0, start.size())) == start;
}
} // namespace

namespace OriginRule
{
std::string originOf (const std::string& url)
{
    const auto colon = url.find (':');

    if (colon == std::string::npos)
        return {};

    const auto scheme = lowerCase (url.substr (0, colon));

    if ((scheme != "http" && scheme != "https") || url.compare (colon, 3, "://") != 0)
        return {};

    const auto authorityStart = colon + 3;
    // The authority ends at the first path, query or fragment mark, or at a backslash; with none
    // of these, it ends at the URL's end.
    const auto authorityEnd = std::min (url.find_first_of ("/?#\\", authorityStart), url.size());
    auto authority = url.substr (authorityStart, authorityEnd - authorityStart);

    if (const auto at = authority.rfind ('@'); at != std::string::npos)
        authority.erase (0, at + 1);

    std::string host, port;

    // A bracketed IPv6 host keeps its brackets, since its colons are not a port's.
    if (! authority.empty() && authority.front() == '[')
    {
        const auto close = authority.find (']');

        if (close == std::string::npos)
            return {};

        host = authority.substr (0, close + 1);

        if (close + 1 < authority.size())
        {
            if (authority[close + 1] != ':')
                return {};

            port = authority.substr (close + 2);
        }
    }
    else
    {
        const auto portColon = authority.find (':');
        host = authority.substr (0, portColon);

        if (portColon != std::string::npos)
            port = authority.substr (portColon + 1);
    }

    // The cap on port length keeps stoll in range, and to_string turns a port of 0080 into 80.
    if (host.empty() || port.size() > 10 || ! std::all_of (port.begin(), port.end(), [] (unsigned char c) { return std::isdigit (c) != 0; }))
        return {};

    if (port.empty())
        port = scheme == "https" ? "443" : "80";
    else if (const auto value = std::stoll (port); value > 65535)
        return {};
    else
        port = std::to_string (value);

    return scheme + "://" + lowerCase (host) + ":" + port;
}

bool isOfOrigin (const std::string& url, const std::string& origin)
{
    if (url.empty() || url == "about:blank" || url == "about:srcdoc")
        return true;

    if (origin.empty())
        return false;

    return originOf (startsWithIgnoringCase (url, "blob:") ? url.substr (5) : url) == origin;
}

bool mayBeHandedOver (const std::string& url)
{
    return (startsWithIgnoringCase (url, "http://") || startsWithIgnoringCase (url, "https://"))
           && url.find_first_of (" \t\r\n") == std::string::npos && ! originOf (url).empty();
}
} // namespace OriginRule
