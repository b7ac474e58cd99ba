/*
 * Builds the common phrase and the register chords once each, as function-local statics.
 */
#include "tools/factory/FactoryLevelPhrases.h"

namespace pelm::synth::factory {

namespace {

constexpr double kStep = 0.75;
constexpr double kNoteLength = 0.65;
constexpr double kChordHold = 1.0;
constexpr double kRelease = 0.8;

LevelPhrase MakeCommonPhrase() {
    LevelPhrase phrase{"Register Walk", {}, 0.0};
    // Fifths on C and G from C2 up to C5, then G5 with C6 above it.
    const int dyads[][2] = {{36, 43}, {43, 50}, {48, 55}, {55, 62}, {60, 67}, {67, 74}, {72, 79}, {79, 84}};
    double t = 0.0;
    for (const auto& dyad : dyads) {
        // Dyads start at 0, 0.75 ... 5.25 s; notes of 0.65 s leave a 0.1 s gap before the next
        // dyad.
        for (int key : dyad) phrase.notes.push_back({t, kNoteLength, key, 100});
        t += kStep;
    }
    // The last onset at 5.25 s plus one step gives 6.0 s, and the release brings it to 6.8 s.
    phrase.seconds = t + kRelease;
    return phrase;
}

LevelPhrase Chord(const char* name, int root) {
    LevelPhrase chord{name, {}, kChordHold + kRelease};
    // Root 36 gives keys 36, 43, 48 and 52; each render lasts 1.8 s.
    for (int interval : {0, 7, 12, 16}) chord.notes.push_back({0.0, kChordHold, root + interval, 127});
    return chord;
}

}  // namespace

const LevelPhrase& CommonLevelPhrase() {
    static const LevelPhrase phrase = MakeCommonPhrase();
    return phrase;
}

const std::vector<LevelPhrase>& RegisterChords() {
    static const std::vector<LevelPhrase> chords = {Chord("C2 chord", 36), Chord("C3 chord", 48),
                                                    Chord("C5 chord", 72)};
    return chords;
}

}  // namespace pelm::synth::factory
