#pragma once

#include <juce_core/juce_core.h>

// The zoom of the pages of each server ("10.0.0.5:51561"), kept between runs in a file of its
// own ("page-zoom.json" in the client's settings folder; the state file is not touched). Steps go
// through the zoom levels that browsers offer, from 30 % to 300 %. A file found only where an
// earlier version kept it (formerFile) is read from there and written to file at once.
class PageZoom final
{
public:
    explicit PageZoom (juce::File file = defaultFile(), const juce::File& formerFile = formerDefaultFile());

    static juce::File defaultFile();
    static juce::File formerDefaultFile();

    // The server of a page's URL, as the zoom is kept for it.
    static juce::String serverOf (const juce::String& url);

    double levelFor (const juce::String& server) const;

    // The next level up (steps > 0) or down from the server's, or 1.0 for steps == 0; stored.
    double step (const juce::String& server, int steps);

private:
    void save() const;

    const juce::File file;
    juce::NamedValueSet levels;

    JUCE_DECLARE_NON_COPYABLE (PageZoom)
};
