#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A title-bar button (minimise, maximise or close) of a document window that draws its own title
// bar: a symbol filled in one colour, scaled into the middle of the button, over a light wash
// while the mouse is over it. The toggled shape replaces the normal one while the toggle state is
// on (the maximise button of a full-screen window).
class YUB_DocumentWindowButton final : public juce::Button
{
public:
    YUB_DocumentWindowButton (const juce::String& name, juce::Colour colour, const juce::Path& normalShape, const juce::Path& toggledShape);
    ~YUB_DocumentWindowButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour colour;
    juce::Path normalShape;
    juce::Path toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YUB_DocumentWindowButton)
};
