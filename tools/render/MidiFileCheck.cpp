/*
 * Runs checks in a fixed order, each assuming the earlier ones passed: opening, the MThd name,
 * header length, division, a track chunk, track length, truncation, and finally notes in the first
 * track. The first check that fails sets why and returns false.
 */
#include "render/MidiFileCheck.h"

#include "library/MidiFilePlayer.h"

namespace halvo::render {

bool MidiFileIsPlayable(const MidiFilePlayer& player, std::string& why) {
  const MidiFileInfo& file = player.GetFileInfo();
  const MidiLoadFailure failure = player.GetLoadFailure();
  if (failure == MidiLoadFailure::kOpen) {
    why = "cannot be opened";
    return false;
  }
  if (!file.headerNamed) {
    why = "not a Standard MIDI File (it does not begin with an MThd header)";
    return false;
  }
  if (!file.headerRead || failure == MidiLoadFailure::kHeader) {
    why = "its header chunk is cut short, or too short to hold format, track count and division";
    return false;
  }
  if (file.division == 0) {
    why = "division 0 in its header: no ticks per quarter note, so its events have no time to play at";
    return false;
  }
  // Bit 15 set means SMPTE timing: a division of 0xE250 is refused, while 480 (0x01E0) passes.
  if (file.division & 0x8000) {
    why = "time counted in SMPTE frames; only ticks per quarter note can be played";
    return false;
  }
  if (failure == MidiLoadFailure::kTrackHeader || !file.trackNamed) {
    why = "no track chunk after its header";
    return false;
  }
  if (failure == MidiLoadFailure::kTooLong) {
    why = "a first track longer than can be played";
    return false;
  }
  // Any other load failure, or no track held by the player, is treated as a first track cut short.
  if (failure != MidiLoadFailure::kNone || !player.HasTrack()) {
    why = "the file ends inside its first track";
    return false;
  }
  if (file.noteCount > 0) return true;
  // trackCount includes the first track, so a three-track file reports 2 tracks not played.
  const int unplayed = file.trackCount - 1;
  if (unplayed > 0) {
    why = "its first track holds no notes, and only the first track of a MIDI file is played: " +
          std::to_string(unplayed) + (unplayed == 1 ? " more track was not played" : " more tracks were not played");
  } else if (file.end == MidiTrackEnd::kNotAnEvent || file.end == MidiTrackEnd::kLongNumber) {
    why = "its track holds no notes; its bytes from offset " + std::to_string(file.eventsEnd) +
          " of the track on are not MIDI events";
  } else {
    why = "its track holds no notes";
  }
  return false;
}

}  // namespace halvo::render
