/*
 * Declares the application's look-and-feel, a LookAndFeel_V4 subclass whose overrides JUCE calls
 * while it paints and sizes components. The overrides fall into three kinds. Some draw their own
 * flat style, some only forward to LookAndFeel_V4, and some are empty, which leaves the parts they
 * cover unpainted. The three private sizes set the corner rounding and text height that the
 * drawing methods share.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's one look-and-feel: flat rounded fills without outlines, a blue accent, white
// text on dark translucent popups, and small round dots in place of tick marks and combo-box
// arrows. Whatever it does not override keeps LookAndFeel_V4's dark scheme.
class IosLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    IosLookAndFeel();
    ~IosLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Both this and the outline override are empty, so text editors get no background and no
    // outline from this class.
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Empty, so only the items themselves are painted on the menu bar.
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Empty, so no resize frame is drawn.
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    // Returns a newly allocated button that the caller owns, or nullptr for any type other than
    // minimise, maximise and close.
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    // Always 30 pixels, whatever the tab's text or depth.
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width, int height) override;
    // 40 pixels for a titled section. An untitled one gets 0, so it has no header.
    int getPropertyPanelSectionHeaderHeight (const juce::String& sectionTitle) override;

private:
    // Corner radius for buttons, popup menus and combo boxes, unless comboBoxCornerSize replaces
    // it.
    int cornerSize = 7;
    int comboBoxCornerSize = -1; // above 0 it replaces cornerSize for combo boxes
    // Height of the text on buttons and in combo boxes, and the cap on popup menu item text.
    int defaultFontHeight = 14;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IosLookAndFeel)
};
