/*
 * Finds the visible alert windows among the desktop's top-level components, reads each one's title
 * and message, and ends them.
 */
#include "MessageBoxes.h"

namespace MessageBoxes
{
namespace
{
std::vector<juce::AlertWindow*> alerts()
{
    std::vector<juce::AlertWindow*> found;
    auto& desktop = juce::Desktop::getInstance();

    // Only components added to the desktop are searched, and hidden alerts are skipped.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isVisible())
            found.push_back (alert);

    return found;
}
} // namespace

std::vector<Shown> showing()
{
    std::vector<Shown> shown;

    for (auto* alert : alerts())
    {
        // The framework keeps "title. message" in a label of the window, for screen readers.
        juce::String message;

        for (auto* child : alert->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                message = label->getText().fromFirstOccurrenceOf (alert->getName() + ". ", false, false);

        shown.push_back ({ alert->getName(), message });
    }

    return shown;
}

void dismissAll()
{
    for (auto* alert : alerts())
        alert->exitModalState (0);
}
} // namespace MessageBoxes
