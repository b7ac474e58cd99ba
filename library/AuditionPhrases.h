/*
 * Phrase numbers 0..91 run through the categories in order, each category taking as many
 * consecutive numbers as its entry in AuditionCategoryPhraseCounts, so the label, short-name and
 * file tables must all list phrases in that same order. FirstPhraseOfCategory and CategoryOfPhrase
 * convert between a flat phrase number and a category by summing or subtracting those counts. The
 * static_asserts at the end check at compile time that the counts total the phrase count and that
 * both conversions agree on a sample. Tables are linked only by index: phrase 59 is labelled Chord
 * Hold 1 but its file is Cmaj7.mid.
 */
#pragma once
// The audition phrase catalogue: 92 phrases in 12 categories, each with its
// label, short name and file name. Fixed at build time; kept in this header
// so the phrase-file generator in tools/ uses the very same names.

#include <cstdint>

namespace pelm::synth {

inline constexpr int32_t kAuditionCategoryCount = 12;
// A table initializer shorter than its declared size still compiles and leaves the trailing
// pointers null, so adding a phrase means extending all three phrase tables together with one
// category count.
inline constexpr int32_t kAuditionPhraseCount = 92;

inline constexpr const char* AuditionCategoryNames[kAuditionCategoryCount] = {
    "Lead",   "Bass",       "Fast Synth", "Slow Synth", "Motion",    "Strings",
    "Bell/Decay", "Arp/Seq", "Hit/Chord", "Key/Pluck", "Brass", "Drum/SE",
};

// The counts add up to 92: the first seven (8, 9, 10, 10, 10, 6, 5) total 58, so Arp/Seq starts at
// phrase 58.
inline constexpr int32_t AuditionCategoryPhraseCounts[kAuditionCategoryCount] = {8, 9, 10, 10, 10, 6,
                                                                                 5, 7, 4,  12, 6, 5};

// "NN: name", by phrase number.
inline constexpr const char* AuditionPhraseLabels[kAuditionPhraseCount] = {
    "00: Fast", "01: Fat Sync", "02: Medium", "03: Raver", "04: Ribbon Head", "05: Seq.Porta", "06: Smooth",
    "07: Syncro",
    "08: Fast Arp", "09: Nasty", "10: Organ", "11: Pick", "12: Rock", "13: Salsa", "14: Simple", "15: Slap Disco",
    "16: Super Slap",
    "17: Bass & Chord", "18: Digital", "19: Dirty", "20: Ice", "21: Jazzy", "22: Pop", "23: Power",
    "24: Rez.Sweep", "25: Stabber", "26: Sweeper",
    "27: Antartic", "28: Brass Pad", "29: Goliath", "30: Harmonic", "31: Intro Loop", "32: Meditate",
    "33: Rez.Down", "34: Slow Chord", "35: Sweep", "36: Tsunami",
    "37: Filter Gate", "38: Fugue", "39: Life", "40: Ocean", "41: OXYGEN", "42: Rezonator", "43: Ribbon",
    "44: Solar", "45: Spectrum", "46: Station",
    "47: Big", "48: Fresh Breath", "49: Grand", "50: Oooh", "51: Quartet", "52: Slow",
    "53: Dream", "54: Ensemble", "55: Future", "56: Kalimba", "57: Music Box",
    "58: Arpeggio", "59: Chord Hold 1", "60: Chord Hold 2", "61: Chord Hold 3", "62: Octave", "63: UpDownSlow",
    "64: Wild Arp",
    "65: Jungle", "66: Percussive", "67: SimpleShot", "68: Stacc",
    "69: Ballad", "70: Clean Chord", "71: Dark Warm", "72: Dist.Organ", "73: Full Draw", "74: Funky Clav",
    "75: Harmony", "76: Perc", "77: R&B Ballad", "78: Super Grand", "79: Landscape", "80: Vox",
    "81: Bari Funk", "82: Burnin", "83: French Horn", "84: Funky", "85: Slow Grand", "86: Tenor Growl",
    "87: C2 Fourth", "88: C1 Long", "89: C6 Long", "90: Loopiteria", "91: Reverse",
};

// Short names (GetPhraseName), by phrase number.
inline constexpr const char* AuditionPhraseNames[kAuditionPhraseCount] = {
    "Fast", "Fat Sync", "Medium", "Raver", "Ribbon Head", "Seq.Porta", "Smooth", "Syncro",
    "Fast Arp", "Nasty", "Organ", "Pick", "Rock", "Salsa", "Simple", "Slap Disco", "Super Slap",
    "Bass&Chord", "Digital", "Dirty", "Ice", "Jazzy", "Pop", "Power", "Rez.Sweep", "Stabber", "Sweeper",
    "Antartic", "Brass Pad", "Goliath", "Harmonic", "Intro Loop", "Meditate", "Rez.Down", "Slow Chord", "Sweep",
    "Tsunami",
    "Filter Gate", "Fugue", "Life", "Ocean", "OXYGEN", "Rezonator", "Ribbon", "Solar", "Spectrum", "Station",
    "Big", "Fresh Breath", "Grand", "Oooh", "Quartet", "Slow",
    "Dream", "Ensemble", "Future", "Kalimba", "Music Box",
    "Arpeggio", "Chord Hold 1", "Chord Hold 2", "Chord Hold 3", "Octave", "UpDownSlow", "Wild Arp",
    "Jungle", "Percussive", "SimpleShot", "Stacc",
    "Ballad", "Clean Chord", "Dark Warm", "Dist.Organ", "Full Draw", "Funky Clav", "Harmonic", "Perc",
    "R&B Ballad", "Super Grand", "Landscape", "Vox",
    "Bari Funk", "Burnin", "French Horn", "Funky", "Slow Grand", "Tenor Growl",
    "C2 Fourth", "C1 Long", "C6 Long", "Loopiteria", "Reverse",
};

// File names in the phrase folder, by phrase number.
inline constexpr const char* AuditionPhraseTable[kAuditionPhraseCount] = {
    "Fast.mid", "Fat Sync.mid", "Medium.mid", "Raver.mid", "Ribbon Head.mid", "Seq.Porta.mid", "Smooth.mid",
    "Syncro.mid",
    "Fast Arp.mid", "Nasty.mid", "Organ.mid", "Pick.mid", "Rock.mid", "Salsa.mid", "Simple.mid", "Slap Disco.mid",
    "Super Slap.mid",
    "Bass&Chord.mid", "Digital.mid", "Dirty.mid", "Ice.mid", "Jazzy.mid", "Pop.mid", "Power.mid", "Rez.Sweep.mid",
    "Stabber.mid", "Sweeper.mid",
    "Antartic.mid", "Brass Pad.mid", "Goliath.mid", "Harmonic.mid", "Intro Loop.mid", "Meditate.mid",
    "Rez.Down.mid", "Slow Chord.mid", "Sweep.mid", "Tsunami.mid",
    "Filter Gate.mid", "Fugue.mid", "Life.mid", "Ocean.mid", "OXYGEN.mid", "Rezonator.mid", "Ribbon.mid",
    "Solar.mid", "Spectrum.mid", "Station.mid",
    "Big.mid", "Fresh Breath.mid", "Grand.mid", "Oooh.mid", "Quartet.mid", "Slow.mid",
    "Dream.mid", "Ensemble.mid", "Future.mid", "Kalimba.mid", "Music Box.mid",
    "Arpeggio.mid", "Cmaj7.mid", "Cmin7 9.mid", "Cmin7.mid", "Octave.mid", "UpDownSlow.mid", "Wild Arp.mid",
    "Jungle.mid", "Percussive.mid", "SimpleShot.mid", "Stacc.mid",
    "Ballad.mid", "Clean Chord.mid", "Dark Warm.mid", "Dist.Organ.mid", "Full Draw.mid", "Funky Clav.mid",
    "Harmony.mid", "Perc.mid", "R&B Ballad.mid", "Super Grand.mid", "Landscape.mid", "Vox.mid",
    "Bari Funk.mid", "Burnin.mid", "French Horn.mid", "Funky.mid", "Slow Grand.mid", "Tenor Growl.mid",
    "C2 Fourth.mid", "C1 Long.mid", "C6 Long.mid", "Loopiteria.mid", "Reverse.mid",
};

// Number of the first phrase of a category; 92 for a category at or past the
// last, 0 below the first.
constexpr int32_t FirstPhraseOfCategory(int32_t category) {
    int32_t first = 0;
    // The second bound clamps the sum, so any category past the last gives 92, and a negative one
    // never enters the loop and gives 0; category 2 gives 8 + 9 = 17.
    for (int32_t c = 0; c < category && c < kAuditionCategoryCount; ++c) {
        first += AuditionCategoryPhraseCounts[c];
    }
    return first;
}

// The category a phrase number falls in; -1 outside 0..91.
constexpr int32_t CategoryOfPhrase(int32_t phrase) {
    // Rejecting out-of-range numbers first keeps the loop below from reading past the counts
    // table.
    if (phrase < 0 || phrase >= kAuditionPhraseCount) {
        return -1;
    }
    int32_t category = 0;
    // Termination relies on the range check above: the counts total 92, so a phrase below 92 is
    // used up before the category passes 11. Phrase 20 becomes 12 after Lead and 3 after Bass,
    // stopping at category 2, Fast Synth.
    while (phrase >= AuditionCategoryPhraseCounts[category]) {
        phrase -= AuditionCategoryPhraseCounts[category];
        ++category;
    }
    return category;
}

// Fails the build if the per-category counts no longer add up to the phrase total.
static_assert(FirstPhraseOfCategory(kAuditionCategoryCount) == kAuditionPhraseCount);
// Spot-checks that both conversions agree at a category boundary.
static_assert(CategoryOfPhrase(58) == 7 && FirstPhraseOfCategory(7) == 58);

}  // namespace pelm::synth
