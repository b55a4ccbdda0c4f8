#pragma once

#include <array>
#include <cstdint>
#include <string>

// One session that the simulator announces, as a Quorel Director server would.
struct DirectorSession
{
    std::string name = "Quorel Session";
    std::string id = "session-1";
    std::string version = "1.4.0";
    std::string extra;
    int intervalMs = 1000;

    // Parses "name=Main Stage,id=main,version=1.4.0,extra=x,interval=500"; every key is optional
    // and keeps its default when absent. Returns false on an unknown key or a bad number.
    bool parse (const std::string& description);
};

constexpr size_t announcementBytes = 170;

// The 170-byte announcement of a session: the header, then each field at its fixed byte offset,
// made up to its width with "_". A value longer than its field is cut at a character boundary.
std::array<std::uint8_t, announcementBytes> encodeAnnouncement (const DirectorSession& session);
