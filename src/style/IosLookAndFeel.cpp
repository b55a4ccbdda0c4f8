/*
 * Paints JUCE components in a flat style. The constructor sets colour IDs, and each override draws
 * one kind of component from its size, its state and those colours. Fixed pixel offsets and the
 * members cornerSize and defaultFontHeight set the geometry. The file-local colours and the
 * fillDot helper are shared, so the same 8-pixel dot marks ticked menu items, selected tabs and
 * combo boxes. Overrides that only forward keep LookAndFeel_V4's drawing, and empty overrides draw
 * nothing for their part.
 */
#include "IosLookAndFeel.h"

#include "../shared/PropertyIDs.h"
#include "YUB_DocumentWindowButton.h"

namespace
{
// A reference to the shared colour, so the accent always matches the toggled-on selector buttons.
const auto& accent = toggleOnColour;
const juce::Colour sliderBackgroundTrack { 0xff121212 };
const juce::Colour sliderValueTrack { 0xff202020 };
const juce::Colour tooltipFill { 0xcc1e1e1e };
const juce::Colour tooltipOutline { 0xff969696 };
const juce::Colour barBackground { 0xff323232 };
const juce::Colour sectionHeaderText { 0xffc8c8c8 };
// Half-transparent white, used only for the combo-box dot.
const juce::Colour comboBoxDot { 0x80ffffff };

// A dot is a filled circle in the 8 x 8 square whose top-left corner is (x, y).
void fillDot (juce::Graphics& g, float x, float y)
{
    g.fillEllipse (x, y, 8.0f, 8.0f);
}
} // namespace

// These colour IDs are what components and the base class look up with findColour. TextButton's on
// colour becomes the accent, which drawMenuBarItem also reads for open or hovered items unless the
// bar sets its own.
IosLookAndFeel::IosLookAndFeel()
{
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xe6353535));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xe6353535));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::TextButton::buttonOnColourId, accent);
    setColour (juce::TextEditor::highlightColourId, juce::Colours::darkgrey);
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
}

IosLookAndFeel::~IosLookAndFeel() = default;

//==============================================================================
void IosLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool, bool)
{
    // The hover and pressed flags are unused: the shape comes only from the button's size and its
    // connected edges, and the colour comes only from backgroundColour.
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto corner = (float) cornerSize;

    g.setColour (backgroundColour);

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    // A button joined to nothing gets all four corners rounded in one call.
    if (! (left || right || top || bottom))
    {
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
        return;
    }

    // A corner stays round only where neither of its edges joins another button.
    juce::Path shape;
    // Example: a button connected only on its right keeps its top-left and bottom-left corners
    // round and squares the two right corners, so it meets its neighbour flush.
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.fillPath (shape);
}

juce::Font IosLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // Ignores buttonHeight: every text button uses defaultFontHeight, 14 unless changed.
    return juce::Font (withDefaultMetrics (juce::FontOptions ((float) defaultFontHeight)));
}

//==============================================================================
void IosLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                                  bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    LookAndFeel_V4::drawTickBox (g, component, x, y, w, h, ticked, isEnabled, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

// Empty, like drawTextEditorOutline below, so text editors get no background and no outline from
// this class.
void IosLookAndFeel::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) {}

void IosLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

//==============================================================================
void IosLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The fill starts 2 pixels down, or less on a shorter menu, and is set on half-pixel offsets.
    // jmax keeps the size from going negative: a 200 x 100 menu gives a rectangle at (0.5, 2.5)
    // sized 199 x 97.
    const auto top = juce::jmin (2, height);
    const juce::Rectangle<float> area (0.5f, (float) top + 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - top - 1));

    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (area, (float) cornerSize);
}

void IosLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                        const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour*)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // A separator is a 1-pixel line across the vertical middle, inset 10 pixels at each side, in
    // the text colour at about 30% opacity.
    if (isSeparator)
    {
        const auto lineY = (float) (y + h / 2);
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.drawLine ((float) (x + 10), lineY, (float) (x + w - 10), lineY, 1.0f);
        return;
    }

    // Only an enabled item under the mouse gets the accent pill, inset 3 pixels with 3-pixel
    // corners.
    if (isActive && isHighlighted)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (area.reduced (3).toFloat(), 3.0f);
    }

    auto font = getPopupMenuFont();

    // Item text is capped at defaultFontHeight, but it stays smaller when the popup font is
    // smaller.
    if (font.getHeight() > (float) defaultFontHeight)
        font = font.withHeight ((float) defaultFontHeight);

    g.setFont (font);
    g.setColour (juce::Colours::white);

    // The label gets the full width after a 10-pixel left margin. The 30 pixels removed from the
    // right afterwards affect only the shortcut text, and jmin keeps a narrow item from being
    // trimmed below zero.
    auto r = area.withTrimmedLeft (juce::jmin (10, w));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    r.removeFromRight (juce::jmin (30, r.getWidth()));

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }

    // The dot sits 20 pixels in from the right edge at (y + h) / 2 - 4. For y = 0 and h = 24 that
    // is 8, which centres the 8-pixel dot.
    if (isTicked)
        fillDot (g, (float) (x + w - 20), (float) (y + h) * 0.5f - 4.0f);

    if (hasSubMenu)
    {
        // a is the arrow's width and b its height, both truncated to whole pixels. For h = 24, a =
        // 9 and b = 12, so the tip lies 10 pixels from the right edge at y = 12 and the back edge
        // runs from y = 6 to y = 18.
        const auto a = (float) (int) (0.4 * h);
        const auto b = (float) (int) (0.5 * h);
        const auto tipX = (float) (x + w - 10);

        juce::Path arrow;
        arrow.addTriangle (tipX - a, ((float) h - b) * 0.5f, tipX, 0.5f * (float) h, tipX - a, ((float) h + b) * 0.5f);
        g.fillPath (arrow);
    }
}

void IosLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    // A separator is a tenth of the standard item height, or 10 pixels when none is given; a
    // standard height of 30 gives 3.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // With a standard height the font shrinks so that the item is 1.3 times the text height; a
    // 26-pixel standard height caps the font at 20.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font = font.withHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    // The width is the text width plus twice the item height: 80 pixels of text at height 26 gives
    // 132.
    idealWidth = juce::GlyphArrangement::getStringWidthInt (font, text) + idealHeight * 2;
}

//==============================================================================
void IosLookAndFeel::drawMenuBarBackground (juce::Graphics&, int, int, bool, juce::MenuBarComponent&) {}

void IosLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                      bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    // A disabled bar draws its text at half alpha in the off-text colour. An open or hovered item
    // is filled with the button-on colour and written in the on-text colour.
    if (! menuBar.isEnabled())
    {
        g.setColour (menuBar.findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (0.5f));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll (menuBar.findColour (juce::TextButton::buttonOnColourId));
        g.setColour (menuBar.findColour (juce::TextButton::textColourOnId));
    }
    else
    {
        g.setColour (menuBar.findColour (juce::TextButton::textColourOffId));
    }

    // Menu-bar text always uses a fixed 17-pixel height.
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText).withHeight (17.0f));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
void IosLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Only a colour set on the box itself fills it; the scheme's colour does not.
    if (box.isColourSpecified (juce::ComboBox::backgroundColourId))
    {
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        // comboBoxCornerSize starts at -1, so combo boxes use cornerSize unless it is set above 0.
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) (comboBoxCornerSize > 0 ? comboBoxCornerSize : cornerSize));
    }

    // The dot appears only while the text leaves 30 pixels free. At width 150 the text must
    // measure under 120 pixels; longer text hides the dot instead of running into it.
    if (juce::GlyphArrangement::getStringWidth (getComboBoxFont (box), box.getText()) < (float) (width - 30))
    {
        g.setColour (comboBoxDot);
        fillDot (g, (float) width - 20.0f, (float) height * 0.5f - 4.0f);
    }
}

void IosLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the whole box except its top pixel; no room is kept for an arrow.
    label.setBounds (0, 1, box.getWidth(), box.getHeight() - 1);
    label.setFont (getComboBoxFont (box).withHeight ((float) defaultFontHeight));
}

void IosLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label&)
{
    g.setFont (getComboBoxFont (box).withHeight ((float) defaultFontHeight));
    // The placeholder uses the box's text colour darkened by 0.4, is drawn at defaultFontHeight,
    // and is inset 2 pixels on the left and 1 at the top.
    g.setColour (box.findColour (juce::ComboBox::textColourId).darker (0.4f));
    g.drawText (box.getTextWhenNothingSelected(), juce::Rectangle<int> (2, 1, box.getWidth() - 2, box.getHeight() - 1),
                box.getJustificationType(), true);
}

//==============================================================================
void IosLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is always filled. While the label is being edited, only the outline is drawn
    // here, because the label's editor shows the text.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The text starts 5 pixels in but keeps the label's full width. The line limit is the
        // number of font heights that fit, at least 1: a 40-pixel label with a 14-pixel font
        // allows 2 lines.
        g.drawFittedText (label.getText(), juce::Rectangle<int> (5, 0, label.getWidth(), label.getHeight()),
                          label.getJustificationType(), juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void IosLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                       float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Bar-style sliders keep LookAndFeel_V4's drawing.
    if (slider.isBar())
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto horizontal = slider.isHorizontal();
    // The same round-ended stroke serves both tracks, so the value track exactly covers a stretch
    // of the background track.
    const juce::PathStrokeType stroke ((float) slider.getHeight(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // pointAt maps a position along the slider's axis onto the track's centre line. Vertical
    // sliders run from the bottom, y + height, up to y.
    const auto pointAt = [&] (float position) {
        return horizontal ? juce::Point<float> (position, (float) y + 0.5f * (float) height)
                          : juce::Point<float> ((float) x + 0.5f * (float) width, position);
    };

    const auto start = pointAt (horizontal ? (float) x : (float) (y + height));
    const auto end = pointAt (horizontal ? (float) (x + width) : (float) y);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (sliderBackgroundTrack);
    g.strokePath (backgroundTrack, stroke);

    // Only LinearHorizontal and LinearVertical are single-value; every other style reaching here
    // takes its track ends from minSliderPos and maxSliderPos.
    const auto singleValue = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;

    // Two- and three-value sliders: the value track runs between the two outer thumbs.
    const auto trackStart = singleValue ? start : pointAt (minSliderPos);
    // For a horizontal slider at x = 0 and width 200, a sliderPos of 50 gives a value track from x
    // = 0 to x = 50.
    const auto trackEnd = singleValue ? pointAt (sliderPos) : pointAt (maxSliderPos);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (trackStart);
    valueTrack.lineTo (trackEnd);
    g.setColour (sliderValueTrack);
    g.strokePath (valueTrack, stroke);

    const auto diameter = (float) getSliderThumbRadius (slider);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));

    const auto fillThumb = [&] (juce::Point<float> centre) {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    };

    // Single-value styles get one thumb at the value. The others get thumbs at both ends, plus one
    // at sliderPos for the three-value styles.
    if (singleValue)
    {
        fillThumb (trackEnd);
        return;
    }

    fillThumb (trackStart);
    fillThumb (trackEnd);

    if (style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical)
        fillThumb (pointAt (sliderPos));
}

void IosLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider);
}

int IosLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    return LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout IosLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V4::getSliderLayout (slider);
}

//==============================================================================
void IosLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // A translucent rounded fill comes first. The 1-pixel outline is inset half a pixel so its
    // stroke lands on whole pixels.
    g.setColour (tooltipFill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);

    g.setColour (tooltipOutline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), 5.0f, 1.0f);

    g.setColour (juce::Colours::white);
    // The text is centred and shortened with an ellipsis if it does not fit.
    g.drawText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, true);
}

//==============================================================================
void IosLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

juce::Button* IosLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // The shapes are drawn in a unit square, and the 0.15 thickness is in those units.
    constexpr auto thickness = 0.15f;
    const auto colour = juce::Colours::lightgrey;
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        // Minimise is a single horizontal bar across the middle, passed as both shapes.
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new YUB_DocumentWindowButton ("minimise", colour, shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        // Maximise's first shape is the four edges of the square. The second, fullScreen, is built
        // separately below and then replaced by its own outline, stroked 30 units wide with
        // mitered joins and butt ends.
        shape.addLineSegment ({ 0.0f, 0.0f, 0.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 0.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 1.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 1.0f, 1.0f }, thickness);

        juce::Path fullScreen;
        fullScreen.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        fullScreen.startNewSubPath (45.0f, 100.0f);
        fullScreen.lineTo (0.0f, 100.0f);
        fullScreen.lineTo (0.0f, 0.0f);
        fullScreen.lineTo (100.0f, 0.0f);
        fullScreen.lineTo (100.0f, 45.0f);
        fullScreen.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        juce::PathStrokeType (30.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (fullScreen, fullScreen);

        return new YUB_DocumentWindowButton ("maximise", colour, shape, fullScreen);
    }

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        // Close is two crossing diagonals.
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        return new YUB_DocumentWindowButton ("close", colour, shape, shape);
    }

    // Any other button type gets no button.
    return nullptr;
}

void IosLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver, bool isMouseDragging)
{
    // The bar is painted only while the mouse hovers over it or drags it.
    if (isMouseOver || isMouseDragging)
        g.fillAll (barBackground);
}

//==============================================================================
int IosLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    return 30;
}

void IosLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    // The whole active area is first filled with the bar colour. A selected tab then gets a
    // rounded accent fill and a white dot 20 pixels in from its right edge.
    const auto active = button.getActiveArea();
    g.setColour (barBackground);
    g.fillRect (active);

    if (button.getToggleState())
    {
        g.setColour (accent);
        g.fillRoundedRectangle (active.toFloat(), 5.0f);
        g.setColour (juce::Colours::white);
        fillDot (g, (float) (active.getX() + active.getWidth() - 20), (float) (active.getY() + active.getHeight()) * 0.5f - 4.0f);
    }

    const auto textArea = button.getTextArea();
    const auto length = (float) textArea.getWidth();
    const auto depth = (float) textArea.getHeight();

    juce::TextLayout layout;
    // The layout comes from LookAndFeel_V3's static helper, in white and sized to the text area,
    // and is drawn at the origin.
    LookAndFeel_V3::createTabTextLayout (button, length, depth, juce::Colours::white, layout);
    layout.draw (g, { 0.0f, 0.0f, length, depth });
}

//==============================================================================
void IosLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool, int width, int height)
{
    g.setColour (sectionHeaderText);
    // The text is 70% of the header height, capped at 18: a 40-pixel header gives 18 and a
    // 20-pixel header gives 14. It starts 20 pixels in.
    g.setFont (g.getCurrentFont().withHeight (juce::jmin (18.0f, (float) height * 0.7f)));
    g.drawText (name, juce::Rectangle<int> (20, 0, width - 4, height), juce::Justification::centredLeft, true);
}

int IosLookAndFeel::getPropertyPanelSectionHeaderHeight (const juce::String& sectionTitle)
{
    return sectionTitle.isEmpty() ? 0 : 40;
}
