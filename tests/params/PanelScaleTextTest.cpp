/*
 * Tests the conversion between normalised values and panel text using PanelScaleRow tables. It
 * runs the real PanelScaleTable and a local table built for the kinds that table lacks. It checks
 * how ParamValueToText bounds its output by maxLen and what ParamTextToValue returns for unknown
 * text and indexes. The last test goes through the ConvertParamText command with a
 * ParamTextRecord.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ParamQuantise.h"
#include "plugin/PanelScaleText.h"
#include "plugin/SynthParamTable.h"

using namespace pelm::synth;

namespace {

// The 'x' fill with no terminator makes the check below require a '\0' at text[maxLen] even for
// shorter text. So here maxLen excludes the terminator, and the buffer needs maxLen + 1 bytes.
std::string ToText(const PanelScaleRow* table, int index, float value, int maxLen = 24) {
    char text[33];
    std::memset(text, 'x', sizeof text);
    ParamValueToText(table, index, value, kDefaultModControllers, text, maxLen);
    EXPECT_EQ(text[maxLen], '\0');
    return text;
}

struct ValueCase {
    int index;
    float value;
    const char* text;
};

struct TextCase {
    int index;
    const char* text;
    float value;
};

}  // namespace

// Row 0 has four steps: Triangle, Saw, Pulse width and Noise. Row 5 spans -12 to +12 and row 7
// spans -5 to +5, both with a sign or space. Row 37 switches to ON from 0.5 up.
TEST(PanelScaleText, SynthesizerRowsToText) {
    const ValueCase cases[] = {
        {0, 0.5f, "Saw"},     {0, 1.0f, "Noise"},    {0, 0.0f, "Triangle"}, {2, 0.66666f, " 8'"},
        {6, 1.0f, " 2'"},     {4, 1.0f, "Ring Mod."}, {5, 0.5f, "  0.00"},  {5, 1.0f, "+12.00"},
        {5, 0.0f, "-12.00"},  {7, 0.5f, " 0.00"},    {7, 1.0f, "+ 5.00"},   {36, 0.0f, "- 5.00"},
        {1, 0.5f, " 5.00"},   {35, 1.0f, "10.00"},   {37, 0.5f, "ON"},      {37, 0.49f, "OFF"},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(ToText(PanelScaleTable, c.index, c.value), c.text) << "index " << c.index << " at " << c.value;
}

// Names match regardless of case. A name the row does not know, such as "sawtooth", gives 0.
// Numbers are clamped, so "30" on ±12 gives 1 and "-3" on 0 to 10 gives 0. Unparsable text gives
// 0. A switch accepts only "on" exactly, so a trailing space or "1" gives 0.
TEST(PanelScaleText, SynthesizerTextsToValue) {
    const TextCase cases[] = {
        {0, "saw", 1.0f / 3}, {0, "NOISE", 1.0f}, {0, "pulse width", 2.0f / 3}, {0, "sawtooth", 0.0f},
        {2, " 8'", 2.0f / 3}, {5, "-6", 0.25f},   {5, "+12", 1.0f},         {5, "30", 1.0f},
        {7, "2.5", 0.75f},    {1, "5", 0.5f},     {1, "  7.5", 0.75f},      {1, "-3", 0.0f},
        {1, "abc", 0.0f},     {35, "12", 1.0f},   {37, "On", 1.0f},         {37, "ON", 1.0f},
        {37, "on ", 0.0f},    {37, "1", 0.0f},    {37, "off", 0.0f},
    };
    for (const TextCase& c : cases)
        EXPECT_FLOAT_EQ(ParamTextToValue(PanelScaleTable, c.index, c.text), c.value)
            << "index " << c.index << " text '" << c.text << "'";
}

TEST(PanelScaleText, IndexesOutsideTheParametersLeaveTextUntouched) {
    // 224 is the first index outside the parameters. Such indexes write nothing and read text as
    // 0.
    for (int index : {-1, 224, 300}) {
        char text[33] = "keep";
        ParamValueToText(PanelScaleTable, index, 0.5f, kDefaultModControllers, text, 24);
        EXPECT_STREQ(text, "keep") << index;
        EXPECT_EQ(ParamTextToValue(PanelScaleTable, index, "5"), 0.0f) << index;
    }
}

TEST(PanelScaleText, IndexesPastTheEndRowAreEmpty) {
    // Indexes 38 to 223 lie after the table's end row. They give empty text and 0.
    for (int index = 38; index < 224; ++index) {
        EXPECT_EQ(ToText(PanelScaleTable, index, 0.7f), "") << index;
        EXPECT_EQ(ParamTextToValue(PanelScaleTable, index, "5"), 0.0f) << index;
    }
}

TEST(PanelScaleText, TextIsBoundedByMaxLen) {
    EXPECT_EQ(ToText(PanelScaleTable, 0, 0.0f, 3), "Tri");
    // maxLen 0 leaves only the terminator.
    EXPECT_EQ(ToText(PanelScaleTable, 5, 1.0f, 0), "");
    EXPECT_EQ(ToText(PanelScaleTable, 35, 1.0f, 32), "10.00");
}

TEST(PanelScaleText, TheOtherKinds) {
    static const char kModes[3][8] = {"Alpha", "Beta", "Gamma"};
    // A zero first column ends the table. Rows 11 and 12 are read as empty, so the row after the
    // end is never reached. Row 9 names three modes, each in 8 bytes.
    const PanelScaleRow table[] = {
        {6, 0, 0.0f, 12.0f, 0, nullptr, 0},        // 0
        {8, 0, 0.0f, 150.0f, 0, nullptr, 0},       // 1
        {9, 0, 0.0f, 99.0f, 0, nullptr, 2},        // 2
        {10, 0, -12.0f, 12.0f, 0, nullptr, 3},     // 3
        {12, 0, 0.0f, 1.0f, 0, nullptr, 0},        // 4
        {14, 0, 1.0f, 16.0f, 0, nullptr, 2},       // 5
        {16, 0, -48.0f, 12.0f, 0, nullptr, 0},     // 6
        {1, 0, 0.0f, 10.0f, 0, nullptr, 0},        // 7
        {15, 0, 0.0f, 1.0f, 0, nullptr, 0},        // 8
        {11, 0, 0.0f, 1.0f, 3, &kModes[0][0], 8},  // 9
        {17, 0, 0.0f, 1.0f, 0, nullptr, 0},        // 10
        {0, 0, 0.0f, 0.0f, 0, nullptr, 0},         // end
        {3, 0, 0.0f, 10.0f, 0, nullptr, 0},        // past the end: never read
    };
    const ValueCase texts[] = {
        {0, 0.5f, "6.00"},  {1, 1.0f, "150.0"}, {2, 0.5f, "49"},     {2, 0.0f, "00"},   {3, 0.0f, "-12"},
        {3, 0.5f, "+00"},   {3, 1.0f, "+12"},   {4, 0.5f, "CENTER"}, {4, 0.0f, "L5.00"}, {5, 1.0f, "01"},
        {5, 0.0f, "16"},    {6, 0.8f, "  0.0"}, {6, 0.0f, "-48.0"},  {6, 1.0f, "+12.0"}, {7, 0.5f, ""},
        {8, StepToNorm(5, 15, 0), "Modulation"}, {8, 0.0f, "None"}, {9, 0.5f, "Beta"},    {10, 0.5f, ""},
        {11, 0.5f, ""},     {12, 0.5f, ""},
    };
    // Row 5 runs backwards: 1.0 shows "01" and 0 shows "16". Row 4 shows CENTER or an L/R amount.
    // Rows 7 and 10 show nothing.
    for (const ValueCase& c : texts) EXPECT_EQ(ToText(table, c.index, c.value), c.text) << "row " << c.index;

    const TextCase values[] = {
        {0, "3", 0.25f},        {1, "75", 0.5f},       {2, "07", 7.0f / 99}, {3, "-12", 0.0f},
        {3, "+6", 18.0f / 24},  {5, "16", 0.0f},       {5, "1", 1.0f},       {6, "0", 0.0f},
        {7, "5", 0.5f},         {8, "Modulation", 0.0f}, {9, "GAMMA", 1.0f},  {4, "R1.00", 0.0f},
        {12, "5", 0.0f},
    };
    // Some rows show text they cannot read back. "R1.00" on row 4 and "Modulation" on row 8 both
    // give 0, while row 7 still reads "5" as 0.5.
    for (const TextCase& c : values)
        EXPECT_FLOAT_EQ(ParamTextToValue(table, c.index, c.text), c.value) << "row " << c.index << " '" << c.text << "'";
}

TEST(PanelScaleText, TextCommand) {
    ParamTextRecord record{};
    record.value = 1.0f;
    record.maxLen = 1000;  // bounded to the record's own text
    // Returns 1 when the conversion runs. Row 5 at 1.0 gives "+12.00", the top of ±12.
    EXPECT_EQ(ConvertParamText(PanelScaleTable, kParamTextValueToText, 5, &record, kDefaultModControllers), 1);
    EXPECT_STREQ(record.text, "+12.00");

    std::strcpy(record.text, "-6");
    EXPECT_EQ(ConvertParamText(PanelScaleTable, kParamTextTextToValue, 5, &record, kDefaultModControllers), 1);
    EXPECT_FLOAT_EQ(record.value, 0.25f);

    // An unknown operation returns 0 and leaves the record's value alone.
    EXPECT_EQ(ConvertParamText(PanelScaleTable, 5, 5, &record, kDefaultModControllers), 0);
    EXPECT_FLOAT_EQ(record.value, 0.25f);
}
