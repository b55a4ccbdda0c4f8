#pragma once

#include <juce_core/juce_core.h>

// Where the client keeps its own files, apart from the state file (which has a place of its own
// in the documents folder). On Linux these are the XDG base directories, each with the folder
// "quorel-client": the settings in $XDG_CONFIG_HOME (else ~/.config), website data in
// $XDG_DATA_HOME (else ~/.local/share) and what can be thrown away in $XDG_CACHE_HOME (else
// ~/.cache). A variable that is unset, empty or not an absolute path counts as unset, as the XDG
// rules say. On macOS they are the folders of Application Support and Caches in ~/Library.
// Nothing here creates a folder.
namespace ClientFolders
{
// The name of the client's own folder in each of them (on Linux).
inline constexpr const char* name = "quorel-client";

juce::File config();
juce::File data();
juce::File cache();

// The folder in which earlier versions kept their settings: "Quorel Client" in the application
// data folder (~/.config on Linux, whatever XDG_CONFIG_HOME said).
juce::File formerConfig();
} // namespace ClientFolders
