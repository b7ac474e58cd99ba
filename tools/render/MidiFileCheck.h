#pragma once
// What the render host must know of a Standard MIDI File before it plays one:
// whether the sequence player can read it at all, and whether its first track
// (the only one the player plays) holds a note. Read from the file's bytes
// with the player's own rules, so that no render starts on a file that can
// only give silence or never end.

#include <cstddef>
#include <string>

namespace halvo::render {

struct MidiFileSummary {
  int trackCount = 0;  // as the header says
  int division = 0;    // ticks per quarter note
  int notesInFirstTrack = 0;
  // Offset inside the first track where its bytes stop being MIDI events;
  // npos when the whole track reads as events.
  size_t garbageOffset = std::string::npos;
};

// False with the reason when the player cannot play the file: not a MIDI
// file, a division of 0 or in SMPTE frames, a first track missing or cut short.
bool SummariseMidiFile(const std::string& path, MidiFileSummary& summary, std::string& why);

}  // namespace halvo::render
