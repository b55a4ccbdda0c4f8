/*
 * Sizes one window: a non-positive dimension takes the default, then each is clamped to the
 * minimum and the work area; asked {0, 5000} in {1920, 1040} gives {1000, 1040}.
 */
#include "WindowLimits.h"

#include <algorithm>

namespace WindowLimits
{
Size fit (Size asked, Size workArea)
{
    const auto width = asked.width > 0 ? asked.width : defaultWidth;
    const auto height = asked.height > 0 ? asked.height : defaultHeight;
    const auto maxWidth = std::max (minWidth, workArea.width > 0 ? workArea.width : defaultWidth);
    const auto maxHeight = std::max (minHeight, workArea.height > 0 ? workArea.height : defaultHeight);
    return { std::clamp (width, minWidth, maxWidth), std::clamp (height, minHeight, maxHeight) };
}
} // namespace WindowLimits
