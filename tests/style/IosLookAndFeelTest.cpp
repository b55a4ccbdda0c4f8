/*
 * Tests the IosLookAndFeel style by asking it for sizes, fonts and colours, and by drawing
 * buttons, combo boxes, popup menus and window buttons into cleared images whose pixels are then
 * read back. Each test builds an OnMessageThread<Styled> and calls it with a lambda that receives
 * the Styled holder, so every check in that lambda uses one look and feel. Components that are
 * given the look and feel with setLookAndFeel are set back to nullptr before the lambda ends, so
 * no component keeps a pointer to it.
 */
#include "style/IosLookAndFeel.h"
#include "MessageThread.h"
#include "Rendering.h"
#include "style/YUB_DocumentWindowButton.h"
#include "style/YubTextButton.h"

#include <gtest/gtest.h>

namespace
{
// A fully clear ARGB value: what an image created with clearImage true still holds wherever
// nothing was drawn.
const juce::Colour transparent { 0x00000000 };

// Holds the one look and feel that all checks of a test share; the lambdas reach it only through
// their Styled parameter.
struct Styled
{
    IosLookAndFeel lookAndFeel;
};

// Compares pixel by pixel and returns at the first difference; it walks only the size of a, so
// callers pass two pictures of the same size (every picture here is 40 by 30).
bool samePicture (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST (IosLookAndFeel, NumbersFromTheStyle)
{
    OnMessageThread<Styled> styled;

    styled ([] (Styled& s) {
                auto& lf = s.lookAndFeel;
                // Output parameters: each getIdealPopupMenuItemSize call overwrites both before
                // they are checked.
                int width = 0, height = 0;

                // Each row is a separator's standard height with the width and height expected
                // back; the width stays 50 in every row while the height goes 2, 0 and 10.
                const struct { int standardHeight, width, height; } separators[] = { { 24, 50, 2 }, { 9, 50, 0 }, { 0, 50, 10 } };

                for (const auto& c : separators)
                {
                    lf.getIdealPopupMenuItemSize ("", true, c.standardHeight, width, height);
                    EXPECT_EQ (width, c.width);
                    EXPECT_EQ (height, c.height) << "standard height " << c.standardHeight;
                }

                // The popup font is 17 high: 22 rows without a standard height, the standard
                // height itself otherwise, and the text's width plus twice the height.
                const auto font = lf.getPopupMenuFont();
                lf.getIdealPopupMenuItemSize ("Open", false, 0, width, height);
                EXPECT_EQ (height, 22);
                EXPECT_EQ (width, juce::GlyphArrangement::getStringWidthInt (font, "Open") + 44);
                // With standard height 13 the expected width is measured in a 10-high font, not
                // the 17-high popup font used above.
                lf.getIdealPopupMenuItemSize ("Open", false, 13, width, height);
                EXPECT_EQ (height, 13);
                EXPECT_EQ (width, juce::GlyphArrangement::getStringWidthInt (font.withHeight (10.0f), "Open") + 26);

                // An empty title gives no section header at all; any other title gives 40.
                EXPECT_EQ (lf.getPropertyPanelSectionHeaderHeight (""), 0);
                EXPECT_EQ (lf.getPropertyPanelSectionHeaderHeight ("General"), 40);

                juce::TextButton button;
                // The button font is 14 high whether the button is 20 or 60 high.
                EXPECT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 14.0f);
                EXPECT_EQ (lf.getTextButtonFont (button, 60).getHeight(), 14.0f);

                juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
                // The expected radii are half the thickness across the track, rounded down and
                // capped at 12: 30 high gives 12, 11 high gives 5, and a vertical slider 19 wide
                // gives 9.
                horizontal.setSize (100, 30);
                EXPECT_EQ (lf.getSliderThumbRadius (horizontal), 12);
                horizontal.setSize (100, 11);
                EXPECT_EQ (lf.getSliderThumbRadius (horizontal), 5);
                vertical.setSize (19, 100);
                EXPECT_EQ (lf.getSliderThumbRadius (vertical), 9);

                juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
                juce::TabBarButton tab ("A rather long tab name", bar);
                // The long name does not widen the tab: the best width equals the depth of 30
                // passed in.
                EXPECT_EQ (lf.getTabButtonBestWidth (tab, 30), 30);

                EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xe6353535));
                EXPECT_EQ (lf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff2d5bc1));
                EXPECT_EQ (lf.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff555555)); });
}

// One connected-edge combination and, for each corner, whether it should come out rounded (nearly
// clear) rather than square (filled).
struct ButtonCase
{
    const char* what;
    int connectedEdges;
    bool roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight;
};

TEST (IosLookAndFeel, ButtonBackgroundsSquareTheCornersThatJoinOtherButtons)
{
    // Joined above squares both top corners but leaves the bottom ones round.
    const ButtonCase cases[] = {
        { "alone", 0, true, true, true, true },
        { "joined on the left", juce::Button::ConnectedOnLeft, false, true, false, true },
        { "joined on both sides", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, false, false, false, false },
        { "joined above", juce::Button::ConnectedOnTop, false, false, true, true },
    };

    OnMessageThread<Styled> styled;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        styled ([&] (Styled& s) {
                    juce::TextButton button;
                    button.setSize (60, 30);
                    button.setConnectedEdges (c.connectedEdges);

                    // The same flag is passed as both highlighted and down, so the second pass
                    // covers a button that is hovered and pressed at once.
                    for (const auto hovered : { false, true })
                    {
                        juce::Image image (juce::Image::ARGB, 60, 30, true);
                        juce::Graphics g (image);
                        s.lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff336699), hovered, hovered);

                        // Exactly the colour passed in, whatever the mouse does; no outline.
                        EXPECT_EQ (image.getPixelAt (30, 15), juce::Colour (0xff336699));
                        // The top edge at mid-width carries the fill colour too, which is how the
                        // missing outline is checked.
                        EXPECT_EQ (image.getPixelAt (30, 0), juce::Colour (0xff336699));

                        // A rounded corner leaves its outermost pixel mostly uncovered, so alpha
                        // below 0x20 counts as rounded and anything else as square.
                        const auto corner = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() < 0x20; };
                        EXPECT_EQ (corner (0, 0), c.roundTopLeft);
                        EXPECT_EQ (corner (59, 0), c.roundTopRight);
                        EXPECT_EQ (corner (0, 29), c.roundBottomLeft);
                        EXPECT_EQ (corner (59, 29), c.roundBottomRight);
                    } });
    }
}

TEST (IosLookAndFeel, ComboBoxDotOnlyWhenTheTextLeaves30Pixels)
{
    OnMessageThread<Styled> styled;

    styled ([] (Styled& s) {
                juce::ComboBox box;
                box.setLookAndFeel (&s.lookAndFeel);
                box.addItem ("Main Stage", 1);
                box.setSelectedId (1, juce::dontSendNotification);
                box.setSize (100, 24);

                const auto textWidth = juce::GlyphArrangement::getStringWidth (s.lookAndFeel.getComboBoxFont (box), "Main Stage");
                // The text width must be fractional so that floor and ceil differ; for a measured
                // 61.4 the two boxes are 92 and 91 wide, one pixel on either side of text plus 30.
                ASSERT_NE (textWidth, std::floor (textWidth));

                const auto dotShown = [&] (int boxWidth)
                {
                    // The box is resized as well as drawn at the new width, so its own size and
                    // the width passed to drawComboBox agree.
                    box.setSize (boxWidth, 24);
                    juce::Image image (juce::Image::ARGB, boxWidth, 24, true);
                    juce::Graphics g (image);
                    s.lookAndFeel.drawComboBox (g, boxWidth, 24, false, 0, 0, 0, 0, box);
                    // The dot is sampled 16 pixels in from the right edge on the middle row; alpha
                    // above 0x40 counts as drawn.
                    return image.getPixelAt (boxWidth - 16, 12).getAlpha() > 0x40;
                };

                EXPECT_TRUE (dotShown ((int) std::ceil (textWidth) + 30));
                EXPECT_FALSE (dotShown ((int) std::floor (textWidth) + 30));

                // No fill unless the box itself carries a background colour.
                juce::Image plain (juce::Image::ARGB, 200, 24, true);
                {
                    juce::Graphics g (plain);
                    s.lookAndFeel.drawComboBox (g, 200, 24, false, 0, 0, 0, 0, box);
                }
                // No background colour was set on the box yet, so the middle stays clear.
                EXPECT_EQ (plain.getPixelAt (100, 12), transparent);

                box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff445566));
                juce::Image filled (juce::Image::ARGB, 200, 24, true);
                {
                    juce::Graphics g (filled);
                    s.lookAndFeel.drawComboBox (g, 200, 24, false, 0, 0, 0, 0, box);
                }
                EXPECT_EQ (filled.getPixelAt (100, 12), juce::Colour (0xff445566));
                box.setLookAndFeel (nullptr); });
}

TEST (IosLookAndFeel, PopupMenusAreTranslucentWithWhiteText)
{
    OnMessageThread<Styled> styled;

    styled ([] (Styled& s) {
                juce::Image background (juce::Image::ARGB, 100, 40, true);
                {
                    juce::Graphics g (background);
                    s.lookAndFeel.drawPopupMenuBackground (g, 100, 40);
                }
                // Row 1 is checked because the top two rows are left clear, while row 20 carries
                // the translucent fill, compared with tolerance since it is blended into a clear
                // image.
                EXPECT_EQ (background.getPixelAt (50, 1), transparent) << "the top two rows stay clear";
                EXPECT_TRUE (Rendering::near (background.getPixelAt (50, 20), juce::Colour (0xe6353535)));

                juce::Image oneRow (juce::Image::ARGB, 100, 1, true);
                {
                    juce::Graphics g (oneRow);
                    s.lookAndFeel.drawPopupMenuBackground (g, 100, 1);
                }
                // An image one row high lies wholly inside the clear top rows, so not one pixel
                // may differ from transparent.
                EXPECT_FALSE (Rendering::anyDiffers (oneRow, oneRow.getBounds(), transparent, 0));

                const auto item = [&] (bool active, bool highlighted)
                {
                    juce::Image image (juce::Image::ARGB, 200, 24, true);
                    juce::Graphics g (image);
                    // The arguments ask for a non-separator item with a tick and no submenu, so
                    // each image also carries the tick.
                    s.lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, true, false, "Item", {}, nullptr, nullptr);
                    return image;
                };

                // Highlighted only when active; the tick is a white dot at w - 20.
                EXPECT_EQ (item (true, true).getPixelAt (100, 4), juce::Colour (0xff2d5bc1));
                EXPECT_EQ (item (false, true).getPixelAt (100, 4), transparent);
                EXPECT_EQ (item (false, false).getPixelAt (184, 12), juce::Colours::white);

                // Counts nearly opaque, nearly white pixels over the text's area from x 10 to 70;
                // more than five means text was drawn in white.
                const auto whiteText = [] (const juce::Image& image) { return Rendering::count (image, { 10, 0, 60, 24 }, [] (juce::Colour c) { return c.getAlpha() > 0xc0 && c.getRed() > 0xf0 && c.getBlue() > 0xf0; }); };
                EXPECT_GT (whiteText (item (false, false)), 5) << "inactive items are white too"; });
}

TEST (YubTextButton, FillsByToggleStateAndMarksTheToggledOneWithADot)
{
    OnMessageThread<Styled> styled;

    styled ([] (Styled& s) {
                YubTextButton button;
                button.setLookAndFeel (&s.lookAndFeel);
                button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3c3c3c));
                button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2d5bc1));
                button.setSize (300, 45);

                // The area is 4 by 4, so 16 white pixels means the whole area is covered by the
                // dot.
                const auto dotArea = juce::Rectangle<int> (282, 20, 4, 4); // inside the dot at (280, 18.5)
                const auto isWhite = [] (juce::Colour c) { return c == juce::Colours::white; };

                auto image = Rendering::render (button);
                EXPECT_EQ (image.getPixelAt (100, 5), juce::Colour (0xff3c3c3c));
                EXPECT_EQ (Rendering::count (image, dotArea, isWhite), 0);

                button.setToggleState (true, juce::dontSendNotification);
                image = Rendering::render (button);
                EXPECT_EQ (image.getPixelAt (100, 5), juce::Colour (0xff2d5bc1));
                EXPECT_EQ (Rendering::count (image, dotArea, isWhite), 16);
                // A pixel just left of the dot keeps the on colour, so the dot has no ring or
                // shadow reaching that far.
                EXPECT_EQ (image.getPixelAt (276, 22), juce::Colour (0xff2d5bc1)) << "nothing left of the dot";

                // Hovered 1.2 times as bright, pressed 0.9 times.
                button.setState (juce::Button::buttonOver);
                // The toggle stays on here, so the brightness factors apply to the on colour
                // 0xff2d5bc1.
                EXPECT_EQ (Rendering::render (button).getPixelAt (100, 5), juce::Colour (0xff2d5bc1).withMultipliedBrightness (1.2f));
                button.setState (juce::Button::buttonDown);
                EXPECT_EQ (Rendering::render (button).getPixelAt (100, 5), juce::Colour (0xff2d5bc1).withMultipliedBrightness (0.9f));

                button.setLookAndFeel (nullptr); });
}

TEST (DocumentWindowButtons, ShapesByTypeAndState)
{
    OnMessageThread<Styled> styled;

    styled ([] (Styled& s) {
                for (auto type : { 0, 3, 5, 8 })
                    EXPECT_EQ (s.lookAndFeel.createDocumentWindowButton (type), nullptr) << type;

                const auto picture = [] (juce::Button& button, bool toggled, bool highlighted = false, bool down = false)
                {
                    // A reference dynamic_cast throws if the look and feel made some other kind of
                    // button, which fails the test instead of drawing the wrong class.
                    auto& b = dynamic_cast<YUB_DocumentWindowButton&> (button);
                    b.setSize (40, 30);
                    b.setToggleState (toggled, juce::dontSendNotification);
                    juce::Image image (juce::Image::ARGB, 40, 30, true);
                    juce::Graphics g (image);
                    b.paintButton (g, highlighted, down);
                    return image;
                };

                // The unique_ptrs take ownership of the created buttons, so they are deleted when
                // the lambda ends.
                std::unique_ptr<juce::Button> maximise (s.lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
                std::unique_ptr<juce::Button> close (s.lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::closeButton));
                std::unique_ptr<juce::Button> minimise (s.lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::minimiseButton));
                ASSERT_NE (maximise, nullptr);
                EXPECT_EQ (maximise->getName(), "maximise");
                EXPECT_EQ (close->getName(), "close");
                EXPECT_EQ (minimise->getName(), "minimise");

                // Only the maximise button is drawn differently when toggled; close and minimise
                // look the same either way.
                EXPECT_FALSE (samePicture (picture (*maximise, false), picture (*maximise, true)));
                EXPECT_TRUE (samePicture (picture (*close, false), picture (*close, true)));
                EXPECT_TRUE (samePicture (picture (*minimise, false), picture (*minimise, true)));

                // The close cross crosses the middle; down it is drawn at alpha 0x99, and a
                // hovered button gets a white wash behind the symbol.
                EXPECT_TRUE (Rendering::near (picture (*close, false).getPixelAt (20, 15), juce::Colours::lightgrey, 6));
                EXPECT_TRUE (Rendering::near (picture (*close, false, false, true).getPixelAt (20, 15), juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x99), 6));
                EXPECT_TRUE (Rendering::near (picture (*close, false, true).getPixelAt (2, 2), juce::Colour (0x1affffff), 6));
                // Without hovering, the corner that the wash fills at 0x1affffff stays clear.
                EXPECT_EQ (picture (*close, false).getPixelAt (2, 2), transparent); });
}
} // namespace
