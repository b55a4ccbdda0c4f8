#include "ClientFolders.h"

namespace
{
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

#if ! JUCE_MAC
// $variable, or the folder under the home folder that the XDG rules name in its place.
juce::File baseDirectory (const char* variable, const char* fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    // A relative path would depend on the working folder, which the desktop chooses (and the
    // framework would take "~" for the home folder, which no shell left in).
    if (value.startsWithChar ('/'))
        return juce::File (value);

    return home().getChildFile (fallback);
}
#endif
} // namespace

namespace ClientFolders
{
#if JUCE_MAC
juce::File config()
{
    return home().getChildFile ("Library/Application Support/Quorel Client");
}

juce::File data()
{
    return config();
}

juce::File cache()
{
    return home().getChildFile ("Library/Caches/Quorel Client");
}
#else
juce::File config()
{
    return baseDirectory ("XDG_CONFIG_HOME", ".config").getChildFile (name);
}

juce::File data()
{
    return baseDirectory ("XDG_DATA_HOME", ".local/share").getChildFile (name);
}

juce::File cache()
{
    return baseDirectory ("XDG_CACHE_HOME", ".cache").getChildFile (name);
}
#endif

juce::File formerConfig()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quorel Client");
}
} // namespace ClientFolders
