// How long decoding one announcement block takes (Google Benchmark).

#include "DirectorSession.h"
#include "session/QuorelSession.h"

#include <benchmark/benchmark.h>

namespace
{
// Each block is a real encoded announcement that differs only in its session name, so the
// benchmarks compare decoding cost by name content.
std::array<std::uint8_t, announcementBytes> block (const std::string& name)
{
    DirectorSession session;
    session.name = name;
    session.id = "main-stage";
    session.extra = "front of house";
    return encodeAnnouncement (session);
}

void decode (benchmark::State& state, std::array<std::uint8_t, announcementBytes> bytes)
{
    const juce::String sender ("192.168.1.20");

    for (auto _ : state)
        benchmark::DoNotOptimize (decodeAnnouncement (bytes.data(), sender, 1000));

    // One item per iteration, so the report shows decoded blocks per second.
    state.SetItemsProcessed (state.iterations());
}

std::array<std::uint8_t, announcementBytes> junk()
{
    std::array<std::uint8_t, announcementBytes> bytes;
    // The fixed seed gives the same random bytes on every run, keeping results comparable.
    juce::Random (5).fillBitsRandomly (bytes.data(), bytes.size());
    bytes[0] = 'x';
    return bytes;
}
} // namespace

BENCHMARK_CAPTURE (decode, announcement, block ("Main Stage"));
// The name is given as UTF-8 escape bytes, so decoding meets multibyte characters.
BENCHMARK_CAPTURE (decode, announcement_with_umlauts, block ("B\xc3\xbchne \xc3\xb6stlich"));
BENCHMARK_CAPTURE (decode, junk, junk());

BENCHMARK_MAIN();
