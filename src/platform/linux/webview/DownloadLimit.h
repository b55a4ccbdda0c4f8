#pragma once

#include <cstdint>
#include <deque>

// How many downloads a page may start. Each is a file in the operator's download folder, and a
// page's script can start them in a loop (a link with the download attribute to data it makes
// itself needs no server): at most perMinute start within any minute. The first one refused after
// one that was saved is told; the others are only counted, so a flood says one thing.
class DownloadLimit final
{
public:
    static constexpr int perMinute = 10;

    enum class Verdict
    {
        save,
        refuseAndTell,
        refuseQuietly
    };

    Verdict ask (std::uint32_t now);

private:
    std::deque<std::uint32_t> recent;
    bool told = false;
};
