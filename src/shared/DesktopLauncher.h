#pragma once

#include <juce_core/juce_core.h>

// Opens a web page in the user's browser, or a folder in the user's file manager, as the
// desktop would (xdg-open on Linux). What is opened comes from the network (a page's link):
// it goes to the opener as one argument, never through a shell, and only http and https pages
// and existing folders are opened at all.
namespace DesktopLauncher
{
// Whether the opener was started for it.
bool openWebPage (const juce::String& url);
bool openFolder (const juce::File& folder);
} // namespace DesktopLauncher
