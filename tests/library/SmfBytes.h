#pragma once
// Builds Standard MIDI File bytes in memory for the sequencer tests.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace halvo::test {

class TrackBytes {
public:
    TrackBytes& Delta(uint32_t ticks);
    TrackBytes& Bytes(std::initializer_list<uint8_t> bytes);
    // Delta time, then the event bytes.
    TrackBytes& Event(uint32_t delta, std::initializer_list<uint8_t> bytes);
    TrackBytes& Tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
    TrackBytes& Name(uint32_t delta, const char* name);
    TrackBytes& EndOfTrack(uint32_t delta);
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> VarLen(uint32_t value);
// Header chunk (format 0, one track) and one track chunk; the declared track
// length defaults to the real one.
std::vector<uint8_t> MakeSmf(uint16_t division, const std::vector<uint8_t>& track,
                             std::optional<uint32_t> declaredLength = std::nullopt);

}  // namespace halvo::test
