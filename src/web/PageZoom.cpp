#include "PageZoom.h"

#include "../shared/Log.h"

namespace
{
constexpr double zoomLevels[] = { 0.3, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0 };
constexpr auto maxFileSize = 1 << 16;
} // namespace

PageZoom::PageZoom (juce::File fileToUse)
    : file (std::move (fileToUse))
{
    // A file that is damaged, too large or not one at all is ignored, and replaced at the next
    // change.
    const auto parsed = file.existsAsFile() && file.getSize() <= maxFileSize ? juce::JSON::parse (file) : juce::var();

    if (const auto* stored = parsed.getDynamicObject())
        for (const auto& [server, level] : stored->getProperties())
            if (level.isDouble() || level.isInt())
                levels.set (server, juce::jlimit (zoomLevels[0], zoomLevels[std::size (zoomLevels) - 1], (double) level));
}

juce::File PageZoom::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quorel Client").getChildFile ("page-zoom.json");
}

juce::String PageZoom::serverOf (const juce::String& url)
{
    const juce::URL parsed (url);
    const auto port = parsed.getPort();
    return parsed.getDomain().toLowerCase() + ":" + juce::String (port > 0 ? port : 80);
}

double PageZoom::levelFor (const juce::String& server) const
{
    return levels.getWithDefault (server, 1.0);
}

double PageZoom::step (const juce::String& server, int steps)
{
    const auto current = levelFor (server);
    auto level = 1.0;

    if (steps > 0)
    {
        level = zoomLevels[std::size (zoomLevels) - 1];

        for (auto candidate : zoomLevels)
            if (candidate > current + 0.001)
                level = juce::jmin (level, candidate);
    }
    else if (steps < 0)
    {
        level = zoomLevels[0];

        for (auto candidate : zoomLevels)
            if (candidate < current - 0.001)
                level = juce::jmax (level, candidate);
    }

    if (level == 1.0)
        levels.remove (server);
    else
        levels.set (server, level);

    save();
    return level;
}

void PageZoom::save() const
{
    auto stored = std::make_unique<juce::DynamicObject>();

    for (const auto& [server, level] : levels)
        stored->setProperty (server, level);

    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithText (juce::JSON::toString (juce::var (stored.release()))))
        Log::warning ("the pages' zoom could not be stored: " + file.getFullPathName());
}
