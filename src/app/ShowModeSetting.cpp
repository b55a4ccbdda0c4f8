/*
 * Reads the stored show-mode flag once, when constructed, from a small JSON object file, and
 * writes the whole object again on each store. The flag in memory changes even where that write
 * fails.
 */
#include "ShowModeSetting.h"

#include "../shared/ClientFolders.h"
#include "../shared/Log.h"
#include "../shared/RegularFile.h"

namespace
{
constexpr auto maxFileSize = 4096;
const juce::Identifier showMode { "showMode" };
} // namespace

ShowModeSetting::ShowModeSetting (juce::File fileToUse)
    : file (std::move (fileToUse))
{
    juce::String whyNot;

    // Where the read gives nothing, because the file is missing, too large or refused, the flag
    // keeps its false default.
    if (const auto bytes = RegularFile::read (file, maxFileSize, whyNot))
    {
        const auto stored = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()));

        // Only a true boolean turns it on: a damaged file never leaves a screen locked.
        on = stored.getDynamicObject() != nullptr && stored[showMode].isBool() && (bool) stored[showMode];
    }
}

juce::File ShowModeSetting::defaultFile()
{
    return ClientFolders::config().getChildFile ("show-mode.json");
}

bool ShowModeSetting::store (bool shouldBeOn)
{
    on = shouldBeOn;
    auto stored = std::make_unique<juce::DynamicObject>();
    stored->setProperty (showMode, on);

    // The folder is made first, so the file can be written on a first run; the file is then
    // replaced whole with the one showMode property.
    if (file.getParentDirectory().createDirectory() && file.replaceWithText (juce::JSON::toString (juce::var (stored.release()))))
        return true;

    Log::warning ("show mode could not be stored: " + file.getFullPathName());
    return false;
}
