#include "render/MidiFileCheck.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "library/MidiFilePlayer.h"

namespace halvo::render {
namespace {

constexpr size_t kHeaderBytes = 14;  // "MThd", its length, format, track count, division
constexpr size_t kTrackHeaderBytes = 8;

uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Walks a track as the sequence player reads it, counting note-ons (velocity
// above 0). Stops where a byte cannot begin an event of a file: a data byte
// with no running status, or a system message other than SysEx and meta.
void ScanTrack(const uint8_t* track, size_t length, MidiFileSummary& summary) {
  size_t at = 0;
  auto readVarLen = [&](uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      if (at >= length) return false;
      const uint8_t byte = track[at++];
      out = (out << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  };
  uint8_t running = 0;
  while (at < length) {
    uint32_t delta = 0;
    if (!readVarLen(delta) || at >= length) return;
    const size_t eventStart = at;
    const uint8_t first = track[at++];
    if (first == 0xF0 || first == 0xF7 || first == 0xFF) {
      uint32_t skip = 0;
      if (first == 0xFF) ++at;  // the meta event's type
      if (!readVarLen(skip) || skip > length - at) return;
      at += skip;
      continue;
    }
    uint8_t status = running;
    if (first >= 0xF0 || (first < 0x80 && running == 0)) {
      summary.garbageOffset = eventStart;
      return;
    }
    if (first >= 0x80) {
      status = running = first;
      if (at >= length) return;
      ++at;
    }
    const uint8_t kind = status & 0xF0;
    uint8_t second = 0;
    if (kind != 0xC0 && kind != 0xD0) {
      if (at >= length) return;
      second = track[at++];
    }
    if (kind == 0x90 && second > 0) ++summary.notesInFirstTrack;
  }
}

}  // namespace

bool SummariseMidiFile(const std::string& path, MidiFileSummary& summary, std::string& why) {
  summary = MidiFileSummary{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot be opened";
    return false;
  }
  std::vector<uint8_t> file;
  file.resize(kHeaderBytes + kTrackHeaderBytes);
  in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  file.resize(static_cast<size_t>(in.gcount()));
  if (file.size() < kHeaderBytes || std::memcmp(file.data(), "MThd", 4) != 0) {
    why = "not a Standard MIDI File (it does not begin with an MThd header)";
    return false;
  }
  summary.trackCount = static_cast<int>(BigEndian(file.data() + 10, 2));
  summary.division = static_cast<int>(BigEndian(file.data() + 12, 2));
  if (summary.division == 0) {
    why = "division 0 in its header: no ticks per quarter note, so its events have no time to play at";
    return false;
  }
  if (summary.division & 0x8000) {
    why = "time counted in SMPTE frames; only ticks per quarter note can be played";
    return false;
  }
  // The player takes the chunk after a 6-byte header as the first track.
  if (file.size() < kHeaderBytes + kTrackHeaderBytes || BigEndian(file.data() + 4, 4) != 6 ||
      std::memcmp(file.data() + kHeaderBytes, "MTrk", 4) != 0) {
    why = "no track chunk after its header";
    return false;
  }
  const uint32_t length = BigEndian(file.data() + kHeaderBytes + 4, 4);
  if (length > MidiFilePlayer::kMaxTrackLength) {
    why = "a first track longer than can be played";
    return false;
  }
  // A length the file cannot hold is refused before anything is allocated for it.
  const std::streamoff start = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (start < 0 || end - start < static_cast<std::streamoff>(length)) {
    why = "the file ends inside its first track";
    return false;
  }
  in.seekg(start);
  std::vector<uint8_t> track(length);
  if (!in.read(reinterpret_cast<char*>(track.data()), static_cast<std::streamsize>(length))) {
    why = "its first track cannot be read";
    return false;
  }
  ScanTrack(track.data(), track.size(), summary);
  return true;
}

}  // namespace halvo::render
