/*
 * Keeps a zoom level for each server key in a NamedValueSet, loaded from a JSON file when built
 * and clamped to the range of zoomLevels. The whole set is written back after every step. serverOf
 * makes the key that levelFor and step use. step moves to the neighbouring entry of zoomLevels and
 * drops a server whose level comes back to 1.0, so the file holds only servers with another zoom.
 * Where the file is absent, the former file may seed it once and is then copied to the new place.
 */
#include "PageZoom.h"

#include "../shared/ClientFolders.h"
#include "../shared/Log.h"
#include "../shared/RegularFile.h"

namespace
{
constexpr double zoomLevels[] = { 0.3, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0 };
// A file larger than 1 << 16 = 65536 bytes gives nothing here.
constexpr auto maxFileSize = 1 << 16;
constexpr const char* fileName = "page-zoom.json";

// The JSON object that a file holds. A file that is damaged, too large or not one at all (a named
// pipe, a folder) gives nothing, and is replaced at the next change.
juce::var readStored (const juce::File& file)
{
    juce::String whyNot;
    const auto bytes = RegularFile::read (file, maxFileSize, whyNot);

    if (! bytes.has_value())
        return {};

    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()));
    // Only a JSON object counts: an array, number or text parsed from the file gives a void var,
    // as a parse failure does.
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}
} // namespace

PageZoom::PageZoom (juce::File fileToUse, const juce::File& formerFile)
    : file (std::move (fileToUse))
{
    auto stored = readStored (file);

    // What an earlier version kept elsewhere is taken over once: from then on the file is here.
    const auto fromFormerFile = stored.isVoid() && ! file.exists() && formerFile != file;

    // The former file is read only when the new file gave nothing and does not exist at all. A
    // damaged file that exists is not seeded from the former one, and a formerFile equal to file
    // is not read twice.
    if (fromFormerFile)
        stored = readStored (formerFile);

    // Non-numeric values are skipped, and the others are clamped: a stored 5.0 becomes 3.0 and 0.1
    // becomes 0.3. A value inside the range is kept as it is, even one between two steps.
    if (const auto* object = stored.getDynamicObject())
        for (const auto& [server, level] : object->getProperties())
            if (level.isDouble() || level.isInt())
                levels.set (server, juce::jlimit (zoomLevels[0], zoomLevels[std::size (zoomLevels) - 1], (double) level));

    // Saved only when the former file gave an object, so a fresh start writes no file until the
    // first step.
    if (fromFormerFile && stored.isObject())
    {
        Log::info ("the pages' zoom is kept in " + file.getFullPathName() + " now (read from " + formerFile.getFullPathName() + ")");
        save();
    }
}

juce::File PageZoom::defaultFile()
{
    return ClientFolders::config().getChildFile (fileName);
}

juce::File PageZoom::formerDefaultFile()
{
    return ClientFolders::formerConfig().getChildFile (fileName);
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
        // Up means the smallest level above the current one by more than 0.001, or the top when
        // there is none. From 1.0 this gives 1.1, from 3.0 it stays 3.0, and a stored 1.2 goes to
        // 1.25.
        level = zoomLevels[std::size (zoomLevels) - 1];

        for (auto candidate : zoomLevels)
            if (candidate > current + 0.001)
                level = juce::jmin (level, candidate);
    }
    else if (steps < 0)
    {
        // Down means the largest level below, or the bottom: from 0.67 this gives 0.5, and from
        // 0.3 it stays 0.3.
        level = zoomLevels[0];

        for (auto candidate : zoomLevels)
            if (candidate < current - 0.001)
                level = juce::jmax (level, candidate);
    }

    // A step of 0 leaves 1.0, the default, which is removed rather than stored.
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

    // The parent folder is made first. A failure is only logged; the level in memory stays
    // changed.
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithText (juce::JSON::toString (juce::var (stored.release()))))
        Log::warning ("the pages' zoom could not be stored: " + file.getFullPathName());
}
