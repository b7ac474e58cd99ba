// Sequencer cost per 512-sample block over a dense looping phrase, reported as
// a real-time factor (seconds of audio per CPU second).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/MidiFilePlayer.h"

namespace {

// One Advance covers 512 samples at 44.1 kHz, about 11.6 ms of audio.
constexpr uint32_t kBlock = 512;
constexpr double kSampleRate = 44100.0;

class CountingListener : public MidiFilePlayerListener {
public:
    // Summing each event's first byte gives the listener work that cannot be optimised away.
    void OnSequenceEvent(const uint8_t* bytes, int32_t, int32_t) override { sum += bytes[0]; }
    uint64_t sum = 0;
};

// MIDI variable-length quantity: 7 bits per byte, most significant group first, the top bit set on
// all but the last; 200 becomes 0x81 0x48.
void PushVarLen(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n-- > 0) {
        out.push_back(uint8_t(bytes[n] | (n > 0 ? 0x80 : 0)));
    }
}

// Four bars of four-note chords on every 32nd note at 480 ticks per quarter,
// with controller sweeps between them.
std::string WriteDensePhrase() {
    std::vector<uint8_t> track;
    // 128 steps of a 32nd note (60 ticks at 480 per quarter): the chord 30 ticks after the
    // previous note-offs, the controller 15 ticks later, the note-offs 15 after that.
    for (int step = 0; step < 4 * 4 * 8; ++step) {
        for (int voice = 0; voice < 4; ++voice) {
            PushVarLen(track, voice == 0 && step > 0 ? 30 : 0);
            // Pitches stay within 48 to 83.
            track.insert(track.end(), {0x90, uint8_t(48 + (step * 7 + voice * 4) % 36), 100});
        }
        PushVarLen(track, 15);
        track.insert(track.end(), {0xB0, 1, uint8_t(step & 0x7F)});
        PushVarLen(track, 15);
        for (int voice = 0; voice < 4; ++voice) {
            if (voice > 0) {
                PushVarLen(track, 0);
            }
            track.insert(track.end(), {0x80, uint8_t(48 + (step * 7 + voice * 4) % 36), 0});
        }
    }
    // End-of-track meta event, delta 0.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    // Header chunk: length 6, format 0, one track, 0x01E0 = 480 ticks per quarter.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const uint32_t length = uint32_t(track.size());
    // The track length is written big-endian.
    file.insert(file.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    file.insert(file.end(), track.begin(), track.end());

    const std::string path = (std::filesystem::temp_directory_path() / "halvo-bench-dense.mid").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
}

void BM_SeqPlayerAdvanceDensePhrase(benchmark::State& state) {
    const std::string path = WriteDensePhrase();
    CountingListener listener;
    MidiFilePlayer player;
    player.SetListener(&listener);
    player.SetLoop(true);
    player.SetTempoSource(1);
    player.SetHostTempo(140.0f);
    if (!player.Load(path)) {
        state.SkipWithError("cannot load the phrase");
        return;
    }
    player.Start();
    for (auto _ : state) {
        player.Advance(kBlock);
        // The host tempo is set again after every block, as a host reports it once per block.
        player.SetHostTempo(140.0f);
        benchmark::DoNotOptimize(listener.sum);
    }
    std::filesystem::remove(path);
    state.counters["realtime_factor"] =
        benchmark::Counter(double(state.iterations()) * kBlock / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeqPlayerAdvanceDensePhrase);

}  // namespace
