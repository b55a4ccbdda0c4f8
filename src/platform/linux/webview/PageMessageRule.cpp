/*
 * Checks a page message's text before it is parsed, scanning it once without building anything.
 */
#include "PageMessageRule.h"

namespace PageMessageRule
{
// Counts each opening bracket outside strings, and returns at the first one past maxLevels. For
// example, "[[1]]" with maxLevels 1 reaches depth 2 and gives true. A quote preceded by a
// backslash does not end a string.
bool isNestedDeeperThan (const std::string& json, int maxLevels)
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (const auto c : json)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxLevels)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}

bool isNativeCall (const std::string& json)
{
    // How the framework's script in the page sends calls of native functions.
    static const std::string callStart = "{\"eventId\":\"__juce__invoke\"";
    // A text shorter than the prefix compares unequal, so it gives false. The prefix must match
    // exactly, key order and spacing included.
    return json.compare (0, callStart.size(), callStart) == 0;
}
} // namespace PageMessageRule
