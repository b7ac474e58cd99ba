/*
 * Constant layout tables for the front panel: the knob, select knob, LED and text field records, a
 * flat table giving each control's parameter and position, the controller number displays'
 * parameters and positions, and a table of points. FindControlParamRow turns a control kind tag
 * and an index within that kind into a row of the flat table. KeySegments and KeyMap hand out
 * arrays from one KeyTables instance, which is built on the first call to either of them.
 */
#include "editor/MainPanelTables.h"

namespace pelm::synth::halvo::panel {

// Each record holds x and y in panel pixels, a number and the skin the knob draws with. Entries
// 6..10 and 11..15 share positions because only one ExtMod page shows at a time. The index in each
// trailing comment is the knob index that the other tables use.
const std::array<KnobRecord, kKnobCount> kKnobs{{
    {224, 843, 1000, kSkinKnobSmall},   // 0 unison detune
    {374, 843, 1000, kSkinKnobSmall},   // 1 unison spread
    {515, 843, 1000, kSkinKnobSmall},   // 2 analog
    {800, 843, 1200, kSkinKnobSmall},   // 3 pitch bend range
    {942, 843, 1000, kSkinKnobSmall},   // 4 transpose
    {658, 843, 1000, kSkinKnobSmall},   // 5 pan
    {1329, 843, 1000, kSkinKnobSmall},  // 6..10 ExtMod 1 amounts (page 1)
    {1471, 843, 1000, kSkinKnobSmall},
    {1614, 843, 1000, kSkinKnobSmall},
    {1756, 843, 1000, kSkinKnobSmall},
    {1898, 843, 1000, kSkinKnobSmall},
    {1329, 843, 1000, kSkinKnobSmall},  // 11..15 ExtMod 2 amounts (page 2)
    {1471, 843, 1000, kSkinKnobSmall},
    {1614, 843, 1000, kSkinKnobSmall},
    {1756, 843, 1000, kSkinKnobSmall},
    {1898, 843, 1000, kSkinKnobSmall},
    {67, 364, 1000, kSkinKnobSmall},    // 16 VCO 1 pulse width
    {67, 687, 1000, kSkinKnobSmall},    // 17 portamento
    {224, 364, 1200, kSkinKnobSmall},   // 18 VCO 2 tune
    {224, 687, 1000, kSkinKnobSmall},   // 19 fine tune
    {374, 220, 1000, kSkinKnobSmall},   // 20..23 mixer and pitch modulation
    {374, 380, 1000, kSkinKnobSmall},
    {374, 568, 1000, kSkinKnobSmall},
    {374, 687, 1000, kSkinKnobSmall},
    {499, 204, 1280, kSkinKnobLarge128},  // 24 HPF cutoff
    {515, 380, 1000, kSkinKnobSmall},
    {515, 568, 1000, kSkinKnobSmall},
    {515, 687, 1000, kSkinKnobSmall},
    {642, 204, 1280, kSkinKnobLarge128},  // 28 LPF cutoff
    {658, 380, 1000, kSkinKnobSmall},
    {658, 568, 1000, kSkinKnobSmall},
    {658, 687, 1000, kSkinKnobSmall},
    {800, 568, 1000, kSkinKnobSmall},   // 32 MG waveform
    {800, 687, 1000, kSkinKnobSmall},   // 33 MG frequency / times
    {942, 447, 1000, kSkinKnobSmall},   // 34..36 EG 1
    {942, 568, 1000, kSkinKnobSmall},
    {942, 687, 1000, kSkinKnobSmall},
    {1084, 220, 1000, kSkinKnobSmall},  // 37..41 EG 2
    {1084, 330, 1000, kSkinKnobSmall},
    {1084, 447, 1000, kSkinKnobSmall},
    {1084, 568, 1000, kSkinKnobSmall},
    {1084, 687, 1000, kSkinKnobSmall},
    {1217, 687, 1000, kSkinKnobSmall},  // 42..46 ESP
    {1329, 687, 1000, kSkinKnobSmall},
    {1441, 687, 1000, kSkinKnobSmall},
    {1553, 687, 1000, kSkinKnobSmall},
    {1666, 687, 1000, kSkinKnobSmall},
    {1785, 176, 1000, kSkinKnobLarge},  // 47 volume
}};

// The four select knobs by index, each as an x, y position in panel pixels.
const std::array<SelectKnobRecord, kSelectKnobCount> kSelectKnobs{{
    {51, 204}, {51, 492}, {208, 204}, {208, 492},
}};

// LEDs 6..9 are the four engine status indicators that the panel's tick drives from the meter
// sums. They alone use the MG skin, with 16 in the last field where every other LED has 8.
const std::array<LedRecord, kLedCount> kLeds{{
    {47, 862, 0, kSkinLed, 8},     // 0, 1 poly mode
    {47, 892, 0, kSkinLed, 8},
    {110, 862, 0, kSkinLed, 8},    // 2, 3 trigger mode
    {110, 890, 0, kSkinLed, 8},
    {776, 418, 0, kSkinLed, 8},    // 4 MG key sync
    {838, 418, 0, kSkinLed, 8},    // 5 MG tempo sync
    {812, 505, 0, kSkinLedMg, 16},  // 6..9 engine status indicators
    {1039, 409, 0, kSkinLed, 8},
    {1776, 551, 0, kSkinLed, 8},
    {1947, 551, 0, kSkinLed, 8},
    {1093, 53, 0, kSkinLed, 8},    // 10 ext audio in
    {1189, 550, 0, kSkinLed, 8},   // 11 ESP audio in
    {1190, 826, 100, kSkinLed, 8},  // 12, 13 ExtMod page selectors
    {1190, 850, 100, kSkinLed, 8},
}};

const std::array<FieldRecord, kFieldCount> kFields{{
    {62, 818, 40, 2, 1, 32, 0.25f, 0.05f, kSkinCharBlack},      // 0 poly voices
    {125, 818, 40, 2, 1, 16, 0.25f, 0.05f, kSkinCharBlack},     // 1 unison voices
    {1204, 890, 96, 8, 0, 1, 1.0f, 0.1f, kSkinCharBlack},       // 2 ExtMod source 1 (page 1)
    {1204, 890, 96, 8, 0, 1, 1.0f, 0.1f, kSkinCharBlack},       // 3 ExtMod source 2 (page 2)
    {790, 476, 110, 5, 0, 1, 1.0f, 0.1f, kSkinCharBlack},       // 4 MG base note
    {1080, 850, 92, 5, -480, 120, 5.0f, 0.1f, kSkinCharGray},   // 5 input gain (display only)
    {1080, 900, 92, 5, -480, 120, 5.0f, 0.1f, kSkinCharGray},   // 6 output gain (display only)
}};

namespace {

// Knobs, select knobs, the wheel, the switch, LEDs and fields, in that order.
constexpr int32_t kRowKnobs = 0;
// The flat table lists its rows by kind, one block after another, so each kind's first row is the
// sum of the counts before it. With 48 knobs, 4 select knobs and 14 LEDs, the select knobs start
// at row 48, the wheel is row 52, the switch is row 53, the LEDs start at 54 and the fields at 68,
// for 75 rows in all.
constexpr int32_t kRowSelectKnobs = kRowKnobs + kKnobCount;
constexpr int32_t kRowWheel = kRowSelectKnobs + kSelectKnobCount;
constexpr int32_t kRowSwitch = kRowWheel + 1;
constexpr int32_t kRowLeds = kRowSwitch + 1;
constexpr int32_t kRowFields = kRowLeds + kLedCount;
constexpr int32_t kRowCount = kRowFields + kFieldCount;

// Each row gives the parameter (-1 where the control has none), x and y in panel pixels, and two
// flags. The rows must stay in the same order as the kRow offsets above, or every lookup after a
// misplaced row lands on the wrong control.
const std::array<ControlParamRow, kRowCount> kControlParamTable{{
    // knobs
    {47, 224, 843, true, true},
    {41, 374, 843, true, true},
    {52, 515, 843, true, true},
    {51, 800, 843, true, true},
    {50, 942, 843, true, true},
    {55, 658, 843, true, true},
    {67, 1329, 843, false, true},
    {69, 1471, 843, false, true},
    {64, 1614, 843, false, true},
    {65, 1596, 843, false, true},
    {71, 1828, 843, false, true},
    {75, 1329, 843, false, true},
    {77, 1471, 843, false, true},
    {74, 1614, 843, false, true},
    {76, 1596, 843, false, true},
    {78, 1708, 843, false, true},
    {1, 67, 364, true, true},
    {3, 67, 687, true, true},
    {5, 224, 364, true, true},
    {7, 224, 687, true, true},
    {8, 374, 220, true, true},
    {9, 374, 380, true, true},
    {10, 374, 568, true, true},
    {11, 374, 687, true, true},
    {12, 499, 204, true, true},
    {13, 515, 380, true, true},
    {14, 515, 568, true, true},
    {15, 515, 687, true, true},
    {16, 642, 204, true, true},
    {17, 658, 380, true, true},
    {18, 658, 568, true, true},
    {19, 658, 687, true, true},
    {20, 800, 568, true, true},
    {21, 800, 687, true, true},
    {22, 942, 447, true, true},
    {23, 942, 568, true, true},
    {24, 942, 687, true, true},
    {25, 1084, 220, true, true},
    {26, 1084, 330, true, true},
    {27, 1084, 447, true, true},
    {28, 1084, 568, true, true},
    {29, 1084, 687, true, true},
    {30, 1217, 687, true, true},
    {31, 1329, 687, true, true},
    {32, 1441, 687, true, true},
    {33, 1553, 687, true, true},
    {34, 1666, 687, true, true},
    {35, 1785, 176, true, true},
    // select knobs
    {0, 51, 204, true, true},
    {2, 51, 492, true, true},
    {4, 208, 204, true, true},
    {6, 208, 492, true, true},
    // wheel and momentary switch
    {36, 410, 1248, false, true},
    {37, 340, 1288, false, true},
    // LEDs
    {44, 47, 862, false, true},
    {44, 47, 892, false, true},
    {45, 110, 862, false, true},
    {45, 110, 890, false, true},
    {57, 776, 418, true, true},
    {56, 838, 418, true, true},
    {-1, 812, 505, false, false},
    {-1, 1039, 409, false, false},
    {-1, 1776, 551, false, false},
    {-1, 1947, 551, false, false},
    {80, 1093, 53, false, false},
    {81, 1189, 550, false, false},
    {-1, 1190, 826, true, true},
    {-1, 1190, 850, true, true},
    // text fields
    {48, 62, 822, false, true},
    {49, 126, 822, false, true},
    {42, 1262, 894, false, true},
    {43, 1262, 894, false, true},
    {58, 790, 480, true, true},
    {82, 1140, 854, false, false},
    {83, 1140, 904, false, false},
}};

}  // namespace

// One record for each of the 45 controller number displays: the parameter the display belongs to
// and the display's x, y position in panel pixels. Parameters 0..35 follow in order, and the last
// nine records cover the parameters that are not knob rows.
const std::array<LearnRecord, kLearnCount> kLearnParamTable{{
    {0, 91, 288},    {1, 92, 416},    {2, 91, 576},    {3, 92, 739},    {4, 248, 288},
    {5, 249, 416},   {6, 248, 576},   {7, 249, 739},   {8, 399, 272},   {9, 399, 432},
    {10, 399, 620},  {11, 399, 739},  {12, 539, 288},  {13, 540, 432},  {14, 540, 620},
    {15, 540, 739},  {16, 682, 288},  {17, 683, 432},  {18, 683, 620},  {19, 683, 739},
    {20, 825, 620},  {21, 825, 739},  {22, 967, 499},  {23, 967, 620},  {24, 967, 739},
    {25, 1109, 272}, {26, 1109, 382}, {27, 1109, 499}, {28, 1109, 620}, {29, 1109, 739},
    {30, 1242, 739}, {31, 1354, 739}, {32, 1466, 739}, {33, 1578, 739}, {34, 1691, 739},
    {35, 1825, 260}, {41, 399, 895},  {47, 249, 895},  {50, 967, 895},  {51, 825, 895},
    {52, 540, 895},  {55, 683, 895},  {56, 829, 417},  {57, 768, 417},  {58, 866, 472},
}};

// 35 x, y points in panel pixels, kept in table order.
const JackPositionTable kJackPositionTable{{
    {1240, 264}, {1240, 362}, {1240, 512}, {1240, 616}, {1314, 436}, {1350, 264}, {1390, 362},
    {1390, 512}, {1390, 616}, {1434, 264}, {1464, 362}, {1464, 436}, {1464, 512}, {1520, 264},
    {1540, 436}, {1540, 616}, {1580, 512}, {1614, 264}, {1654, 436}, {1654, 512}, {1690, 616},
    {1712, 264}, {1752, 362}, {1804, 512}, {1816, 400}, {1886, 362}, {1886, 436}, {1886, 512},
    {1886, 616}, {1962, 190}, {1962, 264}, {1962, 362}, {1962, 436}, {1962, 512}, {1962, 616},
}};

// Returns null for an unknown tag or an index outside its kind's count, so callers must check the
// result. For example, kTagLed with index 5 gives row 54 + 5 = 59, whose parameter is 56, the MG
// tempo sync LED.
const ControlParamRow* FindControlParamRow(int32_t tag, int32_t index)
{
    // The check against count is done before adding first, so an index that is too large can never
    // reach into the next kind's rows.
    auto row = [index](int32_t first, int32_t count) -> const ControlParamRow* {
        return index >= 0 && index < count ? &kControlParamTable[static_cast<size_t>(first + index)] : nullptr;
    };
    switch (tag) {
    case kTagKnob: return row(kRowKnobs, kKnobCount);
    case kTagSelectKnob: return row(kRowSelectKnobs, kSelectKnobCount);
    case kTagWheel: return row(kRowWheel, 1);
    case kTagSwitch: return row(kRowSwitch, 1);
    case kTagLed: return row(kRowLeds, kLedCount);
    case kTagField: return row(kRowFields, kFieldCount);
    default: return nullptr;
    }
}

namespace {

// Segment edges of the keyboard picture, left to right.
constexpr std::array<int32_t, kKeySegmentCount + 1> kSegmentEdges{
    0,    20,   48,   72,   105,  137,  162,  195,  225,  258,  282,  315,  347,  372,
    405,  435,  468,  492,  525,  557,  582,  615,  645,  678,  702,  735,  767,  792,
    825,  855,  888,  912,  945,  977,  1002, 1035, 1065, 1098, 1122, 1155, 1187, 1212,
    1245, 1275, 1308, 1332, 1365, 1397, 1422, 1455, 1485, 1518, 1560,
};

// The keyboard picture is split into vertical segments. Each key is mapped to the one or two
// segments it covers, together with a bit value.
struct KeyTables {
    std::array<GuiRect, kKeySegmentCount> segments{};
    std::array<GuiKeyMapEntry, kKeyCount> keys{};

    KeyTables()
    {
        // Segment s spans from edge s to edge s + 1, across the full 150 pixel height. The edge
        // table therefore holds one more entry than there are segments, and its values must
        // increase.
        for (int32_t s = 0; s < kKeySegmentCount; ++s)
            segments[static_cast<size_t>(s)] = GuiRect{kSegmentEdges[static_cast<size_t>(s)], 0,
                                                       kSegmentEdges[static_cast<size_t>(s) + 1], 150};
        // White key w shows in segments w and w + 1 (the last one alone), with
        // bit 2 when w is even and 1 when odd; a black key after white key w
        // shows in segment w + 1 alone with bit 4.
        int32_t white = -1;
        // The counter white is the index of the last white key seen so far. A black key takes the
        // segment after that white key, which is segment 0 when the range starts on a black key.
        for (int32_t k = 0; k < kKeyCount; ++k) {
            const int32_t pitch = (kBaseNote + k) % 12;
            // Pitch classes 1, 3, 6, 8 and 10 are black keys. For example, when kBaseNote is a
            // multiple of 12, key 0 is white and gets {0, 1, 2}, key 1 is black and gets {1, -1,
            // 4}, and key 2 is white and gets {1, 2, 1}.
            const bool black = pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
            GuiKeyMapEntry& entry = keys[static_cast<size_t>(k)];
            if (black) {
                entry = GuiKeyMapEntry{white + 1, -1, 4, 0};
                continue;
            }
            ++white;
            // The last segment has no neighbour to its right, so the white key that reaches it
            // gets that segment alone, with bit 1.
            if (white == kKeySegmentCount - 1)
                entry = GuiKeyMapEntry{white, -1, 1, 0};
            else
                entry = GuiKeyMapEntry{white, white + 1, (white % 2 == 0) ? 2 : 1, 0};
        }
    }
};

// The function-local static is built once, on the first call, and C++ makes that first
// construction thread safe. Both accessors below read the same instance.
const KeyTables& Keys()
{
    static const KeyTables tables;
    return tables;
}

}  // namespace

// Both arrays live for the rest of the program, so the pointers stay valid. They hold
// kKeySegmentCount and kKeyCount entries respectively.
const GuiRect* KeySegments() { return Keys().segments.data(); }
const GuiKeyMapEntry* KeyMap() { return Keys().keys.data(); }

}  // namespace pelm::synth::halvo::panel
