#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// What the client's window shows at its default size (1000 x 700), for tests that look at the
// screen: the selector panel's list is at (350, 100, 300 x 250), its first session row at y 155,
// "Connect" at (430, 557, 220 x 45). The simulator's session page is green, with its back button
// at (20, 20, 240 x 80).
namespace ClientPicture
{
inline const juce::Colour background { 0xff1e1e1e }; // the window's, where nothing else paints
inline const juce::Colour listFill { 0xff282828 };
inline const juce::Colour sessionRow { 0xff3c3c3c };
inline const juce::Colour selectedRow { 0xff2d5bc1 };
inline const juce::Colour hoveredSelectedRow = selectedRow.withMultipliedBrightness (1.2f); // under the mouse
inline const juce::Colour pageBackground { 0xff1b5e20 };
inline const juce::Colour lostStrip { 0xff8a5300 };
inline const juce::Colour standInStrip { 0xff1d4f91 }; // a backup's page stands in for its main's
inline const juce::Colour downloadNotice { 0xff2a3346 };

inline const juce::Point<int> emptyListSpot { 360, 240 };
inline const juce::Point<int> firstRow { 500, 177 };
inline const juce::Point<int> connectButton { 540, 579 };
inline const juce::Point<int> autoButton { 390, 579 };
inline const juce::Point<int> pageBackButton { 140, 60 };
inline const juce::Point<int> pageSpot { 700, 600 };

// The line that says what the client connects to or waits for (its text and "Cancel" beside it,
// centred together, so where they are depends on the text), and the strip across the top that
// says that the shown page's server was lost ("Sessions" on its right).
inline const juce::Rectangle<int> statusLine { 20, 478, 960, 26 };
inline const juce::Point<int> stripSpot { 700, 20 };
inline const juce::Point<int> stripSessionsButton { 944, 20 };
inline const juce::Point<int> stripConnectThere { 828, 20 }; // while the session is announced elsewhere

// The notice across the bottom after a download ("Open folder" on its right), in a 1000 x 700
// window.
inline const juce::Point<int> noticeSpot { 800, 667 };
inline const juce::Point<int> noticeOpenFolder { 905, 682 };

// The "Cancel" of the line, found as the rightmost run of a button's fill across its middle.
inline std::optional<juce::Rectangle<int>> findStatusLineCancel (const juce::Image& window)
{
    const auto y = statusLine.getCentreY();
    auto right = statusLine.getRight() - 1;

    while (right >= statusLine.getX() && window.getPixelAt (right, y) != sessionRow)
        --right;

    if (right < statusLine.getX())
        return std::nullopt;

    auto left = right;

    while (left > statusLine.getX() && window.getPixelAt (left - 1, y) != ClientPicture::background)
        --left;

    return juce::Rectangle<int>::leftTopRightBottom (left, statusLine.getY(), right + 1, statusLine.getBottom());
}

// Light text on the window's dark background, anti-aliased.
inline bool isBrightText (juce::Colour c)
{
    return c.getRed() > 0x60 && std::abs (c.getRed() - c.getBlue()) < 8;
}

// Anti-aliased grey text on the list (the placeholder): between the list's fill and the text's
// colour, 0xff646464.
inline bool isDimText (juce::Colour c)
{
    return c.getRed() > 0x38 && c.getRed() <= 0x70 && std::abs (c.getRed() - c.getBlue()) < 4;
}
} // namespace ClientPicture
