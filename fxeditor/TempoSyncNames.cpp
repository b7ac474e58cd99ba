#include "fxeditor/TempoSyncNames.h"

namespace pelm::synth::fx {

const char TempoSyncNoteNames[kTempoSyncNoteCount][kTempoSyncNameBytes] = {
    "1/32 ", "1/16T", "1/16 ", "1/8T ", "1/8  ", "1/4T ", "1/4  ", "1/2T ", "1/2  ", "1/1  ",
};

// The count right-aligned in three columns, then a blank.
const char TempoSyncTimesNames[kTempoSyncTimesCount][kTempoSyncNameBytes] = {
    "  1 ", "  2 ", "  3 ", "  4 ", "  5 ", "  6 ", "  7 ", "  8 ",
    "  9 ", " 10 ", " 11 ", " 12 ", " 13 ", " 14 ", " 15 ", " 16 ",
};

}  // namespace pelm::synth::fx
