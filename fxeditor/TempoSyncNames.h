#pragma once
// The texts of the tempo-synchronised panels' displays and menus: the base
// notes, indexed like the note factors of TempoSyncTime ("1/32 " is note 0,
// "1/1  " note 9), and the "times" counts 1 to 16. Every row is a
// zero-terminated text in 8 bytes; the four-column LCDs show its first four
// characters, the menus the whole row.

#include <cstdint>

#include "engine/DspMath.h"

namespace pelm::synth::fx {

constexpr int32_t kTempoSyncNameBytes = 8;
constexpr int32_t kTempoSyncTimesCount = 16;

extern const char TempoSyncNoteNames[kTempoSyncNoteCount][kTempoSyncNameBytes];
extern const char TempoSyncTimesNames[kTempoSyncTimesCount][kTempoSyncNameBytes];

}  // namespace pelm::synth::fx
