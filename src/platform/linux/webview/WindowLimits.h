#pragma once

// The page's own windows (window.open of the session's pages): at most maxOpen at once, each no
// larger than the screen's work area and no smaller than a window one can use.
namespace WindowLimits
{
inline constexpr int maxOpen = 8;
inline constexpr int defaultWidth = 1000, defaultHeight = 700;
inline constexpr int minWidth = 200, minHeight = 150;

struct Size
{
    int width = 0, height = 0;
};

// The size a window gets: what the page asked for (or the default where it asked for none),
// within the work area.
Size fit (Size asked, Size workArea);
} // namespace WindowLimits
