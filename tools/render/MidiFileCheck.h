#pragma once
// Whether the render host plays a Standard MIDI File, judged from what the
// sequence player read of it (the player is the only reader): a file the
// player cannot load, cannot time, or whose first track (the only one it
// plays) holds no note is refused, since it can only give silence or never end.

#include <string>

class MidiFilePlayer;

namespace halvo::render {

// True when the player loaded the file and its first track plays a note;
// false with the reason otherwise.
bool MidiFileIsPlayable(const MidiFilePlayer& player, std::string& why);

}  // namespace halvo::render
