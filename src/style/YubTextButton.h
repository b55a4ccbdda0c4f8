#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text button of the selector panel. Its fill follows the toggle state (buttonOnColourId when
// on, buttonColourId when off) and brightens under the mouse or darkens when pressed; the
// look-and-feel paints the background with that colour. A button whose toggle state is on shows a
// white dot near its right edge, under the text. A button that takes the keyboard focus (those
// outside the panel, which leaves the keys to itself) shows a ring while it has it.
class YubTextButton final : public juce::TextButton
{
public:
    YubTextButton() = default;
    ~YubTextButton() override = default;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YubTextButton)
};
