/*
 * Sizes every child of the view to the view's bounds when visible, or to 1 x 1 at (-10, -10) when
 * hidden.
 */
#include "EmbeddedWebView.h"

namespace EmbeddedWebView
{
void place ([[maybe_unused]] juce::Component& view)
{
#if JUCE_LINUX || JUCE_BSD
    const auto bounds = view.isVisible() ? view.getLocalBounds() : juce::Rectangle<int> (-10, -10, 1, 1);

    for (auto* child : view.getChildren())
        child->setBounds (bounds);
#endif
}
} // namespace EmbeddedWebView
