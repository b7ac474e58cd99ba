/*
 * Parses a WAV file with the canonical 44-byte header into two float vectors. Header fields are
 * read at fixed offsets, the data chunk must begin at byte 36, and only two-channel files are
 * accepted. Format 3 samples are read as raw 32-bit floats; any other format is read as signed
 * 16-bit and scaled by 1/32768.
 */
#pragma once
// Reads the stereo WAV files the render host writes (16-bit or 32-bit float).

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace halvo::test {

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<float> left, right;
};

// p[3] is widened before the 24-bit shift so its top bit does not land in int's sign bit.
inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline bool ReadWav(const std::filesystem::path& path, Wav& wav) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) return false;
  wav.format = Le16(&d[20]);
  wav.channels = Le16(&d[22]);
  wav.rate = Le32(&d[24]);
  wav.bits = Le16(&d[34]);
  const uint32_t bytes = Le32(&d[40]);
  if (std::memcmp(&d[36], "data", 4) != 0 || bytes > d.size() - 44 || wav.channels != 2) return false;
  const size_t width = wav.bits / 8;
  // Walks whole frames of two samples inside the declared data size; a partial frame at the end is
  // dropped.
  for (size_t i = 44; i + 2 * width <= 44 + bytes; i += 2 * width) {
    for (int c = 0; c < 2; ++c) {
      const uint8_t* p = &d[i + c * width];
      float v;
      if (wav.format == 3) {
        const uint32_t raw = Le32(p);
        std::memcpy(&v, &raw, 4);
      } else {
        // Example: raw 0x8000 gives -1.0 and 0x4000 gives 0.5.
        v = static_cast<int16_t>(Le16(p)) / 32768.0f;
      }
      (c == 0 ? wav.left : wav.right).push_back(v);
    }
  }
  return true;
}

}  // namespace halvo::test
