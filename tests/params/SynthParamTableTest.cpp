/*
 * Tests the synth parameter table and its helpers: turning stored 0..1 values into panel text,
 * snapping stepped rows onto their grids, host names and labels, automation flags, the
 * row-to-field mapping and reading values from a raw program record. Most checks go through the
 * local Format wrapper. Format fills the buffer with 'x' first, so a formatter that writes no
 * terminator is caught. Texts that name a controller also take a ModControllerNumbers set, which
 * defaults to kDefaultModControllers. Grid values are built with StepToNorm and NormToStep, so
 * expectations follow the same step arithmetic that the quantiser uses.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "engine/ParamQuantise.h"
#include "plugin/SynthParamTable.h"

using namespace pelm::synth;

namespace {

// Fills all kSynthParamTextMax + 1 bytes with 'x', so the memchr check finds a 0 byte only if
// FormatSynthParamValue wrote one.
std::string Format(int index, float value, const ModControllerNumbers& controllers = kDefaultModControllers) {
    char text[kSynthParamTextMax + 1];
    std::memset(text, 'x', sizeof text);
    FormatSynthParamValue(index, value, controllers, text);
    EXPECT_NE(std::memchr(text, '\0', sizeof text), nullptr) << "row " << index << " left no terminator";
    return text;
}

struct TextCase {
    int index;
    float value;
    const char* expected;
};

// Formats each case with the default controller set and reports the row and value of any mismatch.
void ExpectTexts(std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(Format(c.index, c.value), c.expected) << "row " << c.index << " at " << c.value;
}

}  // namespace

TEST(SynthParamTable, InitProgramValuesShowTheirPanelTexts) {
    // Leading and trailing spaces are part of the expected text, because several formatters pad to
    // a fixed width.
    const std::map<int, std::string> expected = {
        {0, "Saw"},    {2, " 8'"},      {4, "Saw"},  {5, "  0.00"}, {6, " 8'"},    {7, " 0.00"},      {8, "10.00"},
        {16, "10.00"}, {28, "10.00"},   {32, "10.00"}, {35, "10.00"}, {42, "Velocity"}, {43, "MG TRI"}, {44, "Mono"},
        {45, "Single"}, {48, "01"},     {49, "01"},  {50, "+ 0"},   {51, "2.00"},  {53, "On "},       {54, "144.0"},
        {55, "CENTER"}, {58, "1/1  "},  {59, "16"},  {82, "  0.0"}, {83, "  0.0"},
    };
    for (const auto& [index, text] : expected)
        EXPECT_EQ(Format(index, SynthParamTable[index].defaultValue), text) << "row " << index;

    char label[kSynthParamTextMax + 1];
    CopySynthParamLabel(82, label);
    EXPECT_STREQ(label, "dB");
}

TEST(SynthParamTable, InitValuesKeepTheirStoredBits) {
    // Pins the exact bit patterns of the stored defaults, so a default literal that rounds to a
    // neighbouring float fails here even when its panel text still matches.
    EXPECT_EQ(std::bit_cast<uint32_t>(SynthParamTable[0].defaultValue), 0x3EAAA64Cu);
    EXPECT_EQ(std::bit_cast<uint32_t>(SynthParamTable[2].defaultValue), 0x3F2AAA3Bu);
    EXPECT_EQ(std::bit_cast<uint32_t>(SynthParamTable[6].defaultValue), 0x3EAAAA3Bu);
    EXPECT_EQ(std::bit_cast<uint32_t>(SynthParamTable[51].defaultValue), 0x3E2AAAABu);
    EXPECT_EQ(std::bit_cast<uint32_t>(SynthParamTable[54].defaultValue), 0x3EA712DDu);
}

// Each numeric kind maps 0..1 onto a display range. Row 82 runs from -48 to +12 dB, so 0.8 gives
// -48 + 0.8 * 60 = 0.0. Row 83 at 0.6 gives -48 + 36 = -12.0. Signed rows centre on 0.5, so row 7
// at 0.75 shows (0.75 - 0.5) * 10 = +2.50.
TEST(SynthParamTable, NumericFormattersAtCentreAndCorners) {
    ExpectTexts({
        // K: "%5.2f" of 10 v
        {1, 0.0f, " 0.00"}, {8, 0.5f, " 5.00"}, {35, 1.0f, "10.00"}, {21, 0.2f, " 2.00"}, {3, 0.12345f, " 1.23"},
        // B: signed around 0.5
        {7, 0.5f, " 0.00"}, {7, 1.0f, "+ 5.00"}, {7, 0.0f, "- 5.00"}, {64, 0.75f, "+ 2.50"}, {79, 0.25f, "- 2.50"},
        // T: semitones
        {5, 0.5f, "  0.00"}, {5, 1.0f, "+12.00"}, {5, 0.0f, "-12.00"}, {5, 0.75f, "+ 6.00"},
        // P: pan
        {55, 0.5f, "CENTER"}, {55, 1.0f, "R5.00"}, {55, 0.0f, "L5.00"}, {55, 0.6f, "R1.00"},
        // R: bend range
        {51, 0.0f, "0.00"}, {51, 1.0f, "12.00"},
        // X: transpose
        {50, 0.5f, "+ 0"}, {50, 1.0f, "+24"}, {50, 0.0f, "-24"}, {50, StepToNorm(-3, 49, -24), "- 3"},
        // V32, V16: voice counts
        {48, 0.0f, "01"}, {48, 1.0f, "32"}, {49, 0.0f, "01"}, {49, 1.0f, "16"},
        // C: counted from the top
        {59, 0.0f, "16"}, {59, 1.0f, " 1"}, {63, 0.0f, "16"},
        // Q: tempo
        {54, 0.0f, " 20.0"}, {54, 1.0f, "400.0"},
        // D: decibels
        {82, 0.8f, "  0.0"}, {82, 0.0f, "-48.0"}, {82, 1.0f, "+12.0"}, {83, 0.6f, "-12.0"},
    });
}

TEST(SynthParamTable, ListFormattersNameEveryStep) {
    ExpectTexts({
        {0, 0.0f, "Triangle"}, {0, 1.0f / 3, "Saw"}, {0, 2.0f / 3, "Pulse Width"}, {0, 1.0f, "Noise"},
        {2, 0.0f, "32'"}, {2, 1.0f / 3, "16'"}, {2, 2.0f / 3, " 8'"}, {2, 1.0f, " 4'"},
        {4, 0.0f, "Saw"}, {4, 1.0f / 3, "Pulse 50%"}, {4, 2.0f / 3, "Pulse 10%"}, {4, 1.0f, "Ring Mod."},
        {6, 0.0f, "16'"}, {6, 1.0f / 3, " 8'"}, {6, 2.0f / 3, " 4'"}, {6, 1.0f, " 2'"},
        {58, 0.0f, "1/1  "}, {58, StepToNorm(2, 10, 0), "1/2T "}, {58, StepToNorm(8, 10, 0), "1/16T"},
        {58, 1.0f, "1/32 "},
        {37, 0.0f, "Off"}, {37, 0.5f, "On "}, {57, 1.0f, "On "}, {80, 1.0f, "On "},
        {44, 0.0f, "Mono"}, {44, 1.0f, "Poly"}, {45, 0.49f, "Single"}, {45, 0.5f, "Multi"},
        {42, 0.0f, "None"}, {42, StepToNorm(4, 15, 0), "Pitch Bend"}, {43, StepToNorm(10, 15, 0), "MG PW"},
        {43, 1.0f, "EG 2 REV"},
        {62, 0.3f, "?"}, {38, 0.5f, ""}, {94, 1.0f, ""}, {95, 1.0f, ""},
    });
}

TEST(SynthParamTable, ControllerSourcesShowTheAssignedController) {
    // Step 5 of row 42 names whatever the first entry of the controller set is. 64 shows Damper,
    // while 96 and kNoController both show No Assign. Step 7 of row 43 reads the third entry,
    // which is why {1, 2, 31, 17} gives CC31.
    const float modulation = StepToNorm(5, 15, 0);
    EXPECT_EQ(Format(42, modulation), "Modulation");
    EXPECT_EQ(Format(42, StepToNorm(6, 15, 0)), "Breath");
    EXPECT_EQ(Format(43, StepToNorm(8, 15, 0)), "CC17");

    EXPECT_EQ(Format(42, modulation, {64, 2, 16, 17}), "Damper");
    EXPECT_EQ(Format(42, modulation, {96, 2, 16, 17}), "No Assign");
    EXPECT_EQ(Format(42, modulation, {kNoController, 2, 16, 17}), "No Assign");
    EXPECT_EQ(Format(43, StepToNorm(7, 15, 0), {1, 2, 31, 17}), "CC31");
    // Sources that no controller feeds keep their own names.
    EXPECT_EQ(Format(42, StepToNorm(9, 15, 0), {96, 96, 96, 96}), "MG TRI");
}

TEST(SynthParamTable, FormattersStayWithinTwentyFourCharacters) {
    // Covers out-of-range, huge, infinite and NaN inputs on every row, so no formatter can write
    // past 24 characters whatever the value.
    const float values[] = {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (int index = 0; index < kSynthParamCount; ++index)
        for (float value : values) EXPECT_LE(Format(index, value).size(), 24u) << "row " << index;
}

// Indexes 96 and -1 must not write to the buffer at all, not even a terminator.
TEST(SynthParamTable, FormatterLeavesOtherIndexesUntouched) {
    char text[kSynthParamTextMax + 1] = "keep";
    FormatSynthParamValue(96, 0.5f, kDefaultModControllers, text);
    FormatSynthParamValue(-1, 0.5f, kDefaultModControllers, text);
    EXPECT_STREQ(text, "keep");
}

// Over 1001 evenly spaced inputs, quantising a stepped, reversed or boolean row twice equals
// quantising it once. The stored value must also show the same text as the raw input.
TEST(SynthParamTable, SteppedRowsShowWhatTheyStore) {
    for (int index = 0; index < kSynthParamCount; ++index) {
        const SynthParamRow& row = SynthParamTable[index];
        if (row.quant != SynthQuantKind::Step && row.quant != SynthQuantKind::Reverse &&
            row.quant != SynthQuantKind::Bool)
            continue;
        for (int i = 0; i <= 1000; ++i) {
            const float value = static_cast<float>(i) / 1000.0f;
            const float stored = QuantiseSynthParam(index, value);
            ASSERT_EQ(QuantiseSynthParam(index, stored), stored) << "row " << index << " at " << value;
            ASSERT_EQ(Format(index, stored), Format(index, value)) << "row " << index << " at " << value;
        }
    }
}

TEST(SynthParamTable, SteppedRowsLandOnTheirGrid) {
    struct GridCase {
        int index;
        float value;
        float stored;
    };
    // Row 50 has 49 steps centred on 0.5, so 0.51 snaps back to 0.5 and 0.52 moves one step up to
    // 25/48. Row 59 is reversed: it stores 1 minus its 16-step grid value. Rows 66 and 79 always
    // store 0.5, and rows 80 and 81 always store 0. Continuous rows 23 and 54 pass through
    // unchanged.
    const GridCase cases[] = {
        {0, 0.30f, 1.0f / 3}, {0, 0.20f, 0.0f}, {0, 0.95f, 1.0f},
        {62, 0.5f, 4.0f / 9}, {62, 0.12f, 1.0f / 9}, {62, 1.0f, 1.0f},
        {50, 0.51f, 0.5f}, {50, 0.52f, 25.0f / 48},
        {48, 0.0f, 0.0f}, {48, 1.0f, 1.0f},
        {59, 0.0f, 0.0f}, {59, 1.0f, 1.0f}, {59, 0.5f, 1.0f - StepToNorm(NormToStep(0.5f, 16, 1), 16, 1)},
        {37, 0.49f, 0.0f}, {37, 0.5f, 1.0f},
        {66, 0.1f, 0.5f}, {79, 1.0f, 0.5f}, {80, 1.0f, 0.0f}, {81, 0.7f, 0.0f},
        {23, 0.37f, 0.37f}, {54, 0.123f, 0.123f},
    };
    for (const GridCase& c : cases)
        EXPECT_FLOAT_EQ(QuantiseSynthParam(c.index, c.value), c.stored) << "row " << c.index << " at " << c.value;
}

TEST(SynthParamTable, NamesAndLabelsFitTheHostBuffers) {
    for (const SynthParamRow& row : SynthParamTable) {
        EXPECT_LE(std::strlen(row.name), 23u) << row.name;  // a hidden name follows a 0 byte
        // Labels have no leading 0 byte, so they may use all 24 characters.
        EXPECT_LE(std::strlen(row.label), 24u) << row.name;
    }
}

// A hidden row copies a 0 byte and then its name, so the host sees an empty name while text + 1
// still holds it. The export copy zero-fills the whole buffer for a hidden row. For a visible row
// it keeps size - 1 characters plus a terminator: size 8 gives the 7 characters "Unison ".
TEST(SynthParamTable, HostNamesHideTheHiddenRows) {
    char text[kSynthParamTextMax + 1];
    CopySynthParamName(0, text);
    EXPECT_STREQ(text, "VCO 1 Waveform");

    CopySynthParamName(36, text);
    EXPECT_EQ(text[0], '\0');
    EXPECT_STREQ(text + 1, "Wheel");

    CopySynthParamName(76, text);
    EXPECT_EQ(text[0], '\0');
    EXPECT_STREQ(text + 1, "ExtMod2 > HPF MG/T.Ext");

    char exported[32];
    std::memset(exported, 'x', sizeof exported);
    CopySynthParamExportName(36, exported, sizeof exported);
    for (char c : exported) EXPECT_EQ(c, '\0');

    CopySynthParamExportName(47, exported, 8);
    EXPECT_STREQ(exported, "Unison ");  // bounded and terminated

    CopySynthParamLabel(0, text);
    EXPECT_STREQ(text, "");
    CopySynthParamLabel(83, text);
    EXPECT_STREQ(text, "dB");
}

TEST(SynthParamTable, AutomationFlags) {
    for (int index = 0; index < kSynthParamCount; ++index) {
        // Every reported row also opens the gate. The gate additionally opens for rows 53, 94 and
        // 95, which the host is not told are automatable.
        const bool reported = index <= 35 || index == 41 || index == 47 || (index >= 50 && index <= 52) ||
                              (index >= 55 && index <= 59);
        const bool gate = reported || index == 53 || index == 94 || index == 95;
        EXPECT_EQ(IsSynthParamReportedAutomatable(index), reported) << index;
        EXPECT_EQ(IsSynthParamGateOpen(index), gate) << index;
    }
    EXPECT_FALSE(IsSynthParamGateOpen(96));
    EXPECT_FALSE(IsSynthParamReportedAutomatable(-1));
}

TEST(SynthParamTable, FieldsAreUsedOnce) {
    // No two rows share a program field, and rows 0 to 37 use the field with their own number.
    // Fields 38, 81, 82 and 83 belong to no row.
    bool used[kProgramFieldCount] = {};
    for (int index = 0; index < kSynthParamCount; ++index) {
        const int field = SynthParamTable[index].field;
        if (field == kNoField) continue;
        ASSERT_LT(field, kProgramFieldCount);
        EXPECT_FALSE(used[field]) << "field " << field << " again at row " << index;
        used[field] = true;
        if (index <= 37) {
            EXPECT_EQ(field, index);
        }
    }
    for (int field : {38, 81, 82, 83}) EXPECT_FALSE(used[field]) << field;
}

TEST(SynthParamTable, GetterReadsTheRowsField) {
    unsigned char record[4 + kProgramFieldCount * 4] = {};
    // Each field is read as a 4-byte float at 4 * field from the given pointer. Here row 41 reads
    // field 76 and row 49 reads field 41. Rows 38, 94 and 96 give 0. Row 95 depends only on the
    // third argument: -1 gives 0, 15 gives 1 and 7 gives 0.5.
    unsigned char* fields = record + 1;  // records may sit at odd offsets inside the bank image
    const float k76 = 0.625f, k41 = 0.25f;
    std::memcpy(fields + 4 * 76, &k76, 4);
    std::memcpy(fields + 4 * 41, &k41, 4);

    EXPECT_EQ(GetSynthParamFromFields(41, fields, -1), 0.625f);
    EXPECT_EQ(GetSynthParamFromFields(49, fields, -1), 0.25f);
    EXPECT_EQ(GetSynthParamFromFields(38, fields, -1), 0.0f);
    EXPECT_EQ(GetSynthParamFromFields(94, fields, -1), 0.0f);
    EXPECT_EQ(GetSynthParamFromFields(96, fields, -1), 0.0f);
    EXPECT_EQ(GetSynthParamFromFields(95, fields, -1), 0.0f);
    EXPECT_EQ(GetSynthParamFromFields(95, fields, 15), 1.0f);
    EXPECT_EQ(GetSynthParamFromFields(95, fields, 7), 0.5f);
}

TEST(SynthParamTable, ClampParamValue) {
    const float inf = std::numeric_limits<float>::infinity();
    // NaN becomes 0 and each infinity goes to its nearer end. Values already inside 0..1 pass
    // through unchanged.
    EXPECT_EQ(ClampParamValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(ClampParamValue(inf), 1.0f);
    EXPECT_EQ(ClampParamValue(-inf), 0.0f);
    EXPECT_EQ(ClampParamValue(1.7f), 1.0f);
    EXPECT_EQ(ClampParamValue(-0.2f), 0.0f);
    EXPECT_EQ(ClampParamValue(0.3f), 0.3f);
}

TEST(SynthParamTable, PanelScaleRowsCoverFieldsZeroToThirtySeven) {
    // Each panel scale row has a non-zero kind and an offset of 48 + 4 * index bytes, so row 5
    // sits at 68. The entry at kPanelScaleRowCount has kind 0 and ends the table.
    for (int index = 0; index < kPanelScaleRowCount; ++index) {
        EXPECT_NE(PanelScaleTable[index].kind, 0u) << index;
        EXPECT_EQ(PanelScaleTable[index].fieldOffset, 48u + 4u * index) << index;
    }
    EXPECT_EQ(PanelScaleTable[kPanelScaleRowCount].kind, 0u);
    EXPECT_EQ(PanelScaleTable[5].minimum, -12.0f);
    EXPECT_EQ(PanelScaleTable[5].maximum, 12.0f);
}
