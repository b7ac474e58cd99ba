/*
 * Holds only constant data: the placements, names and options of a panel's knobs, selector knobs,
 * lamps, fields, jacks, sections, printed names, global fields and buttons, each as a vector of
 * aggregate entries. Nothing here computes, so any change is a change of numbers or strings.
 * Entries are tied together only by the values they share, such as equal coordinates or the tags
 * in kTexts.
 */
#include "PanelLayout.h"

namespace skingen::layout {

using S = KnobStrip;

// Ten knobs at y 843 reuse five places, once with last value 1 and once with 2, and two pairs even
// share names (HPF CUT, LPF CUT), so that value tells them apart. Two knobs use Large128, one uses
// Large and the rest use Small.
const std::vector<Knob> kKnobs = {
    {224, 843, S::Small, "DETUNE", 0},     {374, 843, S::Small, "SPREAD", 0},
    {515, 843, S::Small, "ANALOG", 0},     {800, 843, S::Small, "BEND RANGE", 0},
    {942, 843, S::Small, "TRANSPOSE", 0},  {658, 843, S::Small, "PAN", 0},
    {1329, 843, S::Small, "HPF CUT", 1},   {1471, 843, S::Small, "LPF CUT", 1},
    {1614, 843, S::Small, "VCO1 PW", 1},   {1756, 843, S::Small, "VCO2 PITCH", 1},
    {1898, 843, S::Small, "AMP", 1},       {1329, 843, S::Small, "HPF CUT", 2},
    {1471, 843, S::Small, "LPF CUT", 2},   {1614, 843, S::Small, "FM MG", 2},
    {1756, 843, S::Small, "HPF MG", 2},    {1898, 843, S::Small, "LPF MG", 2},
    {67, 364, S::Small, "PW", 0},          {67, 687, S::Small, "PORTA", 0},
    {224, 364, S::Small, "TUNE", 0},       {224, 687, S::Small, "FINE", 0},
    {374, 220, S::Small, "VCO 1", 0},      {374, 380, S::Small, "VCO 2", 0},
    {374, 568, S::Small, "MG/T.EXT", 0},   {374, 687, S::Small, "EG1/EXT", 0},
    {499, 204, S::Large128, "CUTOFF", 0},  {515, 380, S::Small, "PEAK", 0},
    {515, 568, S::Small, "MG/T.EXT", 0},   {515, 687, S::Small, "EG2/EXT", 0},
    {642, 204, S::Large128, "CUTOFF", 0},  {658, 380, S::Small, "PEAK", 0},
    {658, 568, S::Small, "MG/T.EXT", 0},   {658, 687, S::Small, "EG2/EXT", 0},
    {800, 568, S::Small, "WAVE", 0},       {800, 687, S::Small, "RATE", 0},
    {942, 447, S::Small, "DELAY", 0},      {942, 568, S::Small, "ATTACK", 0},
    {942, 687, S::Small, "RELEASE", 0},    {1084, 220, S::Small, "HOLD", 0},
    {1084, 330, S::Small, "ATTACK", 0},    {1084, 447, S::Small, "DECAY", 0},
    {1084, 568, S::Small, "SUSTAIN", 0},   {1084, 687, S::Small, "RELEASE", 0},
    {1217, 687, S::Small, "LEVEL", 0},     {1329, 687, S::Small, "LOW CUT", 0},
    {1441, 687, S::Small, "HIGH CUT", 0},  {1553, 687, S::Small, "CV ADJ", 0},
    {1666, 687, S::Small, "THRESH", 0}, {1785, 176, S::Large, "VOLUME", 0},
};

// Each entry holds a place, a name, four position names and two numbers that differ by 24 in every
// row: 73 and 49 for WAVE, 55 and 31 for SCALE.
const std::vector<SelectKnob> kSelectKnobs = {
    // The wave names are wide: the outer two stay above the scale's reach; the
    // scale names are narrow and sit low, clear of the knob name above them.
    {51, 204, "WAVE", {"TRI", "SAW", "PW", "NOISE"}, 73, 49},
    {51, 492, "SCALE", {"32'", "16'", "8'", "4'"}, 55, 31},
    {208, 204, "WAVE", {"SAW", "50%", "10%", "RING"}, 73, 49},
    {208, 492, "SCALE", {"32'", "16'", "8'", "4'"}, 55, 31},
};

// Only the lamp at 812,505 carries true; kTexts gives it the tag "led 6" and the name "MG".
const std::vector<Led> kLeds = {
    {47, 862, false},   {47, 892, false},   {110, 862, false},  {110, 890, false},
    {776, 418, false},  {838, 418, false},  {812, 505, true},   {1039, 409, false},
    {1776, 551, false}, {1947, 551, false}, {1093, 53, false},  {1189, 550, false},
    {1190, 826, false}, {1190, 850, false},
};

// Seven entries, so the "field 0" to "field 6" tags in kTexts all stay within the vector.
const std::vector<Field> kFields = {
    {62, 818, 40}, {125, 818, 40}, {1204, 890, 96}, {1204, 890, 96},
    {790, 476, 110}, {1080, 850, 92}, {1080, 900, 92},
};

// Entries take x, y, a flag, a name and a side, and two of them carry extra trailing numbers. Most
// names sit Above, two sit Left, and SIGNAL and PHONES at the top of the x 1962 column sit Below.
const std::vector<Jack> kJacks = {
    {1240, 264, false, "TOTAL", Side::Above},   {1240, 362, true, "MG TRI", Side::Above},
    {1240, 512, false, "S/H IN", Side::Above},  {1240, 616, false, "SIG IN", Side::Above},
    {1314, 436, false, "S/H CLK", Side::Above}, {1350, 264, false, "VCO FREQ", Side::Above},
    {1390, 362, true, "MG PW", Side::Above},    {1390, 512, true, "S/H OUT", Side::Above},
    {1390, 616, true, "AMP", Side::Above},  {1434, 264, false, "EXT IN", Side::Above},
    {1464, 362, true, "EG1", Side::Above},      {1464, 436, true, "EG1 REV", Side::Left},
    {1464, 512, false, "VCA IN", Side::Above},  {1520, 264, false, "HPF CUT", Side::Above},
    {1540, 436, false, "VCA CV", Side::Above},  {1540, 616, true, "BPF", Side::Above},
    {1580, 512, true, "VCA OUT", Side::Above},  {1614, 264, false, "LPF CUT", Side::Above},
    {1654, 436, false, "EG1 TRIG", Side::Above}, {1654, 512, true, "PINK", Side::Above},
    {1690, 616, true, "CV", Side::Above},   {1712, 264, false, "VCA GAIN", Side::Above},
    {1752, 362, true, "EG2 REV", Side::Above},  {1804, 512, true, "WHITE", Side::Above},
    {1816, 400, false, "VCO2 CV", Side::Left, -1, 2},  {1886, 362, false, "VCO CV", Side::Above},
    {1886, 436, false, "TRG IN", Side::Above}, {1886, 512, true, "WHEEL", Side::Above},
    {1886, 616, true, "ENV", Side::Above},  {1962, 190, true, "SIGNAL", Side::Below},
    {1962, 264, true, "PHONES", Side::Below},    {1962, 362, true, "KBD CV", Side::Above},
    {1962, 436, true, "TRG OUT", Side::Above}, {1962, 512, true, "MOM SW", Side::Above},
    {1962, 616, true, "TRIG", Side::Above, 9},
};

// Each section is a left, top, right, bottom box with a name. Neighbours leave 4 between them (182
// to 186, 650 to 654, 806 to 810), and only the three boxes spanning 810 to 998 carry true.
const std::vector<Section> kSections = {
    {24, 140, 182, 806, "VCO 1", false},     {186, 140, 344, 806, "VCO 2", false},
    {348, 140, 478, 806, "MIXER", false},    {482, 140, 626, 806, "HPF", false},
    {630, 140, 764, 806, "LPF", false},      {768, 140, 918, 806, "MG", false},
    {922, 140, 1064, 806, "EG 1", false},    {1068, 140, 1176, 806, "EG 2", false},
    {1180, 140, 2026, 650, "PATCH", false},  {1180, 654, 2026, 806, "ESP", false},
    {24, 810, 1040, 998, "VOICE", true},     {1044, 810, 1176, 998, "AUDIO", true},
    {1180, 810, 2026, 998, "EXT MOD", true},
};

// The "led N" tags here run from 0 to 13, below the 14 entries of kLeds; the 0.8 and 0.75 values
// appear only on the MODE, TRIG and GAIN names.
const std::vector<Text> kTexts = {
    // The voice fields' names sit between the fields and the mode lamps,
    // whose names sit on the lamps' lower halves to keep their air.
    {82, 849, 1, "VOICE", 0, "field 0"}, {145, 849, 1, "UNI", 0, "field 1"},
    {73, 874, 0, "M", 0, "led 0"},       {73, 904, 0, "P", 0, "led 1"},
    {136, 874, 0, "S", 0, "led 2"},      {136, 902, 0, "M", 0, "led 3"},
    {60, 930, 1, "MODE", 0, "led 1", 0.8}, {122, 930, 1, "TRIG", 0, "led 3", 0.8},
    {776, 402, 0, "KEY", 0, "led 4"},    {906, 402, 2, "TEMPO", 0, "led 5"},
    {845, 459, 1, "BASE NOTE", 0, "field 4"},
    {838, 515, 0, "MG", 0, "led 6"},
    {1216, 836, 0, "MOD 1", 0, "led 12"}, {1216, 860, 0, "MOD 2", 0, "led 13"},
    {1252, 922, 1, "SOURCE", 0, "field 2"},
    // One name over the upper field and one under the lower: between them a name would serve both.
    {1126, 836, 1, "IN GAIN", 0, "field 5", 0.75}, {1126, 933, 1, "OUT GAIN", 0, "field 6", 0.75},
    {1213, 558, 0, "IN", 0, "led 11"},
    {1031, 419, 2, "GATE", 0, "led 7"},
    {1770, 561, 2, "ENV", 0, "led 8"},
    {338, 1266, 1, "PRESS", 0, "switch"}, {420, 1226, 1, "MOD", 0, "wheel"},
};

// The first seven entries carry 330 or 324 with 44 and false. The twelve true ones carry 70 and
// 40, with y either 790 or 682.
const std::vector<GlobalField> kGlobalFields = {
    {124, 352, 330, 44, false}, {124, 526, 330, 44, false}, {124, 700, 330, 44, false},
    {124, 874, 330, 44, false}, {1664, 298, 324, 44, false}, {1664, 398, 324, 44, false},
    {1664, 498, 324, 44, false},
    {1404, 790, 70, 40, true}, {1444, 682, 70, 40, true}, {1484, 790, 70, 40, true},
    {1524, 682, 70, 40, true}, {1564, 790, 70, 40, true}, {1644, 790, 70, 40, true},
    {1684, 682, 70, 40, true}, {1724, 790, 70, 40, true}, {1764, 682, 70, 40, true},
    {1804, 790, 70, 40, true}, {1844, 682, 70, 40, true}, {1884, 790, 70, 40, true},
};

// The first four buttons share their y with the first four global fields, and the next three sit
// within 2 of the fields at y 298, 398 and 498.
const std::vector<std::array<int, 2>> kGlobalButtons = {
    {596, 352}, {596, 526}, {596, 700}, {596, 874}, {1120, 300}, {1120, 398}, {1120, 500}, {1848, 86},
};

// Every footer button has y 28, so only x tells them apart, and they are not listed in x order.
const std::vector<FooterButton> kFooterButtons = {
    {1956, 28}, {1871, 28}, {1127, 28}, {46, 28}, {971, 28}, {1042, 28}, {131, 28}, {881, 28},
};

}  // namespace skingen::layout
