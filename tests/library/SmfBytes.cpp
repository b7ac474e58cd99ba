/*
 * Builds Standard MIDI File bytes for the sequencer tests. Chained TrackBytes calls each append a
 * variable-length delta time and raw event bytes to one track body. MakeSmf wraps that body in a
 * format-0 header chunk and a track chunk whose length field can be given a false value.
 */
#include "SmfBytes.h"

#include <cstring>

namespace halvo::test {

// Uses seven bits per byte, most significant first, with the top bit set on all but the last: 200
// becomes 81 48 and 0 becomes 00.
std::vector<uint8_t> VarLen(uint32_t value) {
    std::vector<uint8_t> out{uint8_t(value & 0x7F)};
    while ((value >>= 7) != 0) {
        out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    }
    return out;
}

TrackBytes& TrackBytes::Delta(uint32_t ticks) {
    const std::vector<uint8_t> v = VarLen(ticks);
    m_bytes.insert(m_bytes.end(), v.begin(), v.end());
    return *this;
}

TrackBytes& TrackBytes::Bytes(std::initializer_list<uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

TrackBytes& TrackBytes::Event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    return Delta(delta).Bytes(bytes);
}

TrackBytes& TrackBytes::Tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
    // Writes three big-endian bytes: 400000 is 0x061A80, stored as 06 1A 80.
    return Event(delta, {0xFF, 0x51, 0x03, uint8_t(microsecondsPerQuarter >> 16), uint8_t(microsecondsPerQuarter >> 8),
                         uint8_t(microsecondsPerQuarter)});
}

// After the delta it writes FF 03, the length and the text, with no NUL: "Seed" gives FF 03 04 and
// then its four letters.
TrackBytes& TrackBytes::Name(uint32_t delta, const char* name) {
    Event(delta, {0xFF, 0x03});
    const size_t length = std::strlen(name);
    const std::vector<uint8_t> v = VarLen(uint32_t(length));
    m_bytes.insert(m_bytes.end(), v.begin(), v.end());
    m_bytes.insert(m_bytes.end(), name, name + length);
    return *this;
}

TrackBytes& TrackBytes::EndOfTrack(uint32_t delta) {
    return Event(delta, {0xFF, 0x2F, 0x00});
}

std::vector<uint8_t> MakeSmf(uint16_t division, const std::vector<uint8_t>& track,
                             std::optional<uint32_t> declaredLength) {
    const uint32_t length = declaredLength.value_or(uint32_t(track.size()));
    // Division is stored big-endian: 96 becomes 00 60.
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(division >> 8), uint8_t(division)};
    const uint8_t trackHeader[] = {'M', 'T', 'r', 'k', uint8_t(length >> 24), uint8_t(length >> 16),
                                   uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), std::begin(trackHeader), std::end(trackHeader));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

}  // namespace halvo::test
