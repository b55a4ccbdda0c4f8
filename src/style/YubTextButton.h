#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text button of the selector panel. Its fill follows the toggle state (buttonOnColourId when
// on, buttonColourId when off) and brightens under the mouse or darkens when pressed; the
// look-and-feel paints the background with that colour. A button whose toggle state is on shows a
// white dot near its right edge, under the text.
//
// By keyboard it acts on Space as on Return, as GTK's buttons do. The button with the keyboard
// focus shows a ring over its own edge, as GTK shows it: from the first time the user moves the
// focus with the keyboard (Tab, or the list's arrows). Until then, and wherever no button has the
// focus, the buttons look exactly as drawn.
class YubTextButton final : public juce::TextButton
{
public:
    YubTextButton() = default;
    ~YubTextButton() override = default;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;

    // The user moved the keyboard focus with the keyboard: from now on, the focus shows.
    static void keyboardMovedFocus();
    static bool focusShows() noexcept { return focusIsShown; }

    // Whether this button shows the ring now.
    bool showsFocusRing() const { return focusIsShown && hasKeyboardFocus (false); }

private:
    static inline bool focusIsShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YubTextButton)
};
