#pragma once
// The note lists the factory sounds are levelled on besides their audition
// phrases. Every sound plays the same common phrase, a line from C2 to C6, so
// that levels compare across sounds and registers; and chords in three
// registers at full velocity, the loudest playing the sounds meet, which must
// stay below full scale.

#include <string>
#include <vector>

namespace pelm::synth::factory {

struct TimedNote {
    double start;    // seconds from the start of the phrase
    double length;   // seconds to its note-off
    int key;         // MIDI key, 60 = C4
    int velocity;
};

struct LevelPhrase {
    std::string name;
    std::vector<TimedNote> notes;
    double seconds;  // the phrase with its release: the length of a render
};

// Each sound that LevelExemption does not name sounds within this band around
// kPresetLevelDb on the common phrase.
inline constexpr double kCommonPhraseBandDb = 4.0;

// "Register Walk": eight two-note chords of three quarters of a second from
// C2 to C6 at velocity 100: fifths on C2, G2, C3 ... C5, then G5 with C6. Two
// notes sit between a mono sound's line and a poly sound's chords, so both
// kinds are compared fairly; the breath between the chords keeps legato
// sounds from gliding from one to the next.
const LevelPhrase& CommonLevelPhrase();

// Four-note chords (root, fifth, octave, tenth) on C2, C3 and C5 at full
// velocity, each held for a second and released.
const std::vector<LevelPhrase>& RegisterChords();

}  // namespace pelm::synth::factory
