#pragma once

#include <functional>
#include <string>

// The file a download is saved as: the name the page or server suggests, made safe (no folder,
// no control characters, no leading dots that would hide it), never longer than a file name may
// be in bytes (with room for the engine's temporary suffix and a counter), and never one that is
// taken: "flows.json", then "flows (1).json", "flows (2).json", ...
namespace DownloadName
{
// The longest name, in bytes, that a download's file gets.
inline constexpr size_t maxNameBytes = 200;

// The suggested name made safe and short; "download" where nothing is left of it.
std::string safeName (const std::string& suggested);

inline constexpr int maxCounter = 9999;

// The first name of "name", "stem (1).ext", ... "stem (9999).ext" that isTaken says is free;
// empty when none is.
std::string freeName (const std::string& suggested, const std::function<bool (const std::string& name)>& isTaken);
} // namespace DownloadName
