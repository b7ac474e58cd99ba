/*
 * Tests the global-settings tables and helpers. It covers controller names, long and short, copied
 * into bounded buffers. It checks the display text for each global parameter index and the
 * quantisers that turn normalised values into controllers, cent offsets, scales and keys. It also
 * checks the per-key scale tuning, tempo clamping and MG sync periods, and the kind each index is
 * given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/ParamQuantise.h"
#include "plugin/GlobalSettingsTables.h"

using namespace pelm::synth;

namespace {

// A 32-byte buffer leaves room for any name, since the longest is held to 24 characters.
std::string LongName(int controller) {
    char text[32];
    GetControlChangeName(controller, text, sizeof text);
    return text;
}

std::string ShortName(int controller) {
    char text[32];
    GetControlChangeShortName(controller, text, sizeof text);
    return text;
}

// Fills every byte with 'x' and terminates only the last one, so a missing terminator shows up as
// trailing x's and nothing reads past the array.
std::string Display(int index, float value, int maxLen = 24) {
    char text[33];
    std::memset(text, 'x', sizeof text);
    text[32] = '\0';
    FormatGlobalParamValue(index, value, text, maxLen);
    return text;
}

}  // namespace

// A controller with no name shows only its number, with a space before one digit ("CC 3") and none
// before three ("CC100"). Short names drop the "CCnn:" prefix and may shorten it, as "Damper
// Pedal" becomes "Damper". 127 and -1 both give "No Assign", and 135 reads as 7.
TEST(ControlChangeNames, LongAndShortNames) {
    struct Case {
        int controller;
        const char* longName;
        const char* shortName;
    };
    const Case cases[] = {
        {0, "CC 0:Bank Select", "Bank Select"},
        {1, "CC 1:Modulation", "Modulation"},
        {3, "CC 3", "CC 3"},
        {7, "CC 7:Volume", "Volume"},
        {10, "CC10:Pan", "Pan"},
        {13, "CC13:FX 2 Ctrl", "FX 2 Ctrl"},
        {31, "CC31", "CC31"},
        {64, "CC64:Damper Pedal", "Damper"},
        {65, "CC65:Porta Switch", "Porta SW"},
        {66, "CC66:Sostenuto Pedal", "Sostenuto"},
        {67, "CC67:Soft Pedal", "Soft"},
        {91, "CC91:FX 1 Depth", "FX 1 Depth"},
        {95, "CC95:FX 5 Depth", "FX 5 Depth"},
        {96, "CC96", "CC96"},
        {99, "CC99", "CC99"},
        {100, "CC100", "CC100"},
        {126, "CC126", "CC126"},
        {127, "No Assign", "No Assign"},
        {128 + 7, "CC 7:Volume", "Volume"},  // controller & 127
        {-1, "No Assign", "No Assign"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongName(c.controller), c.longName) << c.controller;
        EXPECT_EQ(ShortName(c.controller), c.shortName) << c.controller;
    }
}

TEST(ControlChangeNames, EveryNameFitsTwentyFourCharacters) {
    for (int c = 0; c < 128; ++c) {
        // Both tables have 128 rows, and each row must fit 24 characters. Short names must not be
        // empty because they are shown on their own.
        EXPECT_LE(std::strlen(ControlChangeNameTable[c].data()), 24u) << c;
        EXPECT_LE(std::strlen(ControlChangeShortNameTable[c].data()), 24u) << c;
        EXPECT_GT(std::strlen(ControlChangeShortNameTable[c].data()), 0u) << c;
    }
}

TEST(ControlChangeNames, CopiesAreBoundedAndTerminated) {
    char text[8];
    std::memset(text, 'x', sizeof text);
    GetControlChangeName(64, text, sizeof text);
    // An 8-byte buffer holds seven characters and the terminator.
    EXPECT_STREQ(text, "CC64:Da");
}

TEST(GlobalSettingsDisplay, ValueTexts) {
    struct Case {
        int index;
        float value;
        int maxLen;
        const char* text;
    };
    const Case cases[] = {
        {0, 0.5f, 24, "440.00"},
        {0, 1.0f, 24, "460.00"},
        {0, 0.0f, 24, "420.00"},
        {0, 0.5f, 4, "440"},
        {1, 0.0f, 24, "Equal Temp"},
        {1, StepToNorm(2, 16, 0), 24, "Pure Minor"},
        {1, StepToNorm(3, 16, 0), 24, "User 1"},
        {1, 1.0f, 24, "User 13"},
        {2, ScaleOffsetToNorm(99), 24, "+99"},
        {2, ScaleOffsetToNorm(-99), 24, "-99"},
        {7, ScaleOffsetToNorm(0), 24, "+00"},
        {13, ScaleOffsetToNorm(-5), 24, "-05"},
        {14, 0.0f, 24, "ENA"},
        {16, 0.5f, 24, "DIS"},
        {21, 1.0f, 24, "DIS"},
        {22, ModControllerToNorm(1), 24, "CC 1:Modulation"},
        {22, ModControllerToNorm(1), 15, "Modulation"},
        {23, ModControllerToNorm(64), 16, "CC64:Damper Ped"},
        {25, ModControllerToNorm(127), 24, "No Assign"},
        {24, ModControllerToNorm(127), 8, "No Assi"},
        {26, 0.0f, 24, "+ "},
        {29, 1.0f, 24, "+-"},
        {30, 0.0f, 24, "C "},
        {30, 2.0f / 11, 24, "D "},
        {30, 1.0f, 24, "B "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display(c.index, c.value, c.maxLen), c.text) << "global " << c.index << " at " << c.value;
}

TEST(GlobalSettingsDisplay, UnusedIndexesWriteNothing) {
    // Indexes 31, 32 and -1 have no display, so the buffer keeps "keep". Scale 16 is past the last
    // scale, 15.
    for (int index : {31, 32, -1}) {
        char text[8] = "keep";
        FormatGlobalParamValue(index, 0.5f, text, sizeof text);
        EXPECT_STREQ(text, "keep") << index;
    }
    char text[8] = "keep";
    GetScaleName(16, text, sizeof text);
    EXPECT_STREQ(text, "keep");
    GetScaleName(15, text, sizeof text);
    EXPECT_STREQ(text, "User 13");
}

TEST(GlobalSettingsQuantise, ControllerSlots) {
    EXPECT_EQ(ModControllerFromNorm(ModControllerToNorm(1)), 1);
    EXPECT_EQ(ModControllerFromNorm(ModControllerToNorm(95)), 95);
    // Slots run from 0 to 95. Anything from 96 up, including 1.0, means no controller.
    EXPECT_EQ(ModControllerFromNorm(ModControllerToNorm(96)), kNoController);
    EXPECT_EQ(ModControllerFromNorm(1.0f), kNoController);
    EXPECT_EQ(ModControllerFromNorm(0.0f), 0);
}

TEST(GlobalSettingsQuantise, ScaleOffsetsRoundTrip) {
    for (int cents = -99; cents <= 99; ++cents)
        ASSERT_EQ(ScaleOffsetFromNorm(ScaleOffsetToNorm(cents)), cents);
    EXPECT_EQ(ScaleOffsetFromNorm(1.0f), 99);
    EXPECT_EQ(ScaleOffsetFromNorm(0.0f), -99);
    // 0.5 is the middle of -99 to 99, which is 0 cents.
    EXPECT_EQ(ScaleOffsetFromNorm(0.5f), 0);
}

TEST(GlobalSettingsQuantise, ScalesAndKeys) {
    EXPECT_FALSE(IsUserScale(ScaleFromNorm(StepToNorm(2, 16, 0))));
    EXPECT_TRUE(IsUserScale(ScaleFromNorm(StepToNorm(3, 16, 0))));
    EXPECT_TRUE(IsUserScale(ScaleFromNorm(1.0f)));
    EXPECT_EQ(ScaleKeyFromNorm(2.0f / 11), 2);
    // 0.2 × 11 = 2.2 snaps to key step 2, which is 2/11 ≈ 0.1818.
    EXPECT_EQ(QuantiseScaleKey(0.2f), 2.0f / 11);
    EXPECT_EQ(QuantiseScaleKey(1.0f), 1.0f);
}

TEST(GlobalSettingsTuning, PureMajorOnDTunesFromD) {
    const int d = 2, e = 4, fSharp = 6;
    // Under scale 1 each note is read relative to the key, so the key note itself gets 0.
    EXPECT_EQ(ScaleNoteOffset(DefaultScaleOffsets, 1, d, d), 0);
    EXPECT_EQ(ScaleNoteOffset(DefaultScaleOffsets, 1, d, e), 4);
    EXPECT_EQ(ScaleNoteOffset(DefaultScaleOffsets, 1, d, fSharp), -14);
    EXPECT_EQ(ScaleNoteOffset(DefaultScaleOffsets, 1, d, 1), -12);  // C# is the key's major seventh
    // Pure minor on C reads its row as it stands.
    EXPECT_EQ(ScaleNoteOffset(DefaultScaleOffsets, 2, 0, 1), 33);
}

TEST(GlobalSettingsTuning, OtherScalesIgnoreTheKey) {
    int8_t offsets[kScaleCount][kScaleNoteCount] = {};
    // Only row 5 is filled in, with values from -10 up in steps of 3. The key 7 must not shift it.
    for (int n = 0; n < kScaleNoteCount; ++n) offsets[5][n] = static_cast<int8_t>(n * 3 - 10);
    for (int n = 0; n < kScaleNoteCount; ++n) {
        EXPECT_EQ(ScaleNoteOffset(offsets, 5, 7, n), n * 3 - 10);
        EXPECT_EQ(ScaleNoteOffset(DefaultScaleOffsets, 0, 7, n), 0);
    }
}

TEST(GlobalSettingsTempo, ClampAndSyncPeriod) {
    // The tempo is kept between 20 and 400 bpm, and NaN falls to the minimum.
    EXPECT_EQ(ClampTempo(500.0f), 400.0f);
    EXPECT_EQ(ClampTempo(5.0f), 20.0f);
    EXPECT_EQ(ClampTempo(133.0f), 133.0f);
    EXPECT_EQ(ClampTempo(std::numeric_limits<float>::quiet_NaN()), 20.0f);

    // MG Base Note step 0 (a whole note), MG Times 1 (value 1.0), 120 bpm, 48 kHz.
    EXPECT_FLOAT_EQ(MgSyncPeriodSamples(48000.0f, 0.0f, 1.0f, 120.0f), 96000.0f);
    // Init program: MG Times 16.
    EXPECT_FLOAT_EQ(MgSyncPeriodSamples(48000.0f, 0.0f, 0.0f, 120.0f), 16 * 96000.0f);
    // "1/2T" (32 ticks) and "1/32" (3 ticks).
    EXPECT_FLOAT_EQ(MgSyncPeriodSamples(48000.0f, StepToNorm(2, 10, 0), 1.0f, 120.0f), 32000.0f);
    // A whole note at 60 bpm is 4 s, or 176400 samples. "1/32" is 3 of its 96 ticks, which gives
    // 44100 / 8.
    EXPECT_FLOAT_EQ(MgSyncPeriodSamples(44100.0f, 1.0f, 1.0f, 60.0f), 44100.0f / 8);

    // The internal tempo maps 0 to 1 onto 20 to 400, so 124/380 gives 20 + 124 = 144.
    EXPECT_NEAR(InternalTempoFromNorm(124.0f / 380.0f), 144.0f, 1e-4f);
}

TEST(GlobalSettingsKinds, IndexKinds) {
    // Only the first index of each range is checked, except for 13 and 25, which close their
    // ranges.
    EXPECT_EQ(GlobalParamKindOf(0), GlobalParamKind::MasterTune);
    EXPECT_EQ(GlobalParamKindOf(13), GlobalParamKind::ScaleOffset);
    EXPECT_EQ(GlobalParamKindOf(14), GlobalParamKind::Switch);
    EXPECT_EQ(GlobalParamKindOf(25), GlobalParamKind::ModController);
    EXPECT_EQ(GlobalParamKindOf(26), GlobalParamKind::ModBipolar);
    EXPECT_EQ(GlobalParamKindOf(30), GlobalParamKind::ScaleKey);
    EXPECT_EQ(GlobalParamKindOf(31), GlobalParamKind::Unused);
}
