/*
 * Tests the record checks that load stored effect data: CheckProgramParam migrates a program
 * record by its version, CheckGlobalParam replaces or repairs the global block, and CheckAllParam
 * checks a whole bank image and rebuilds or keeps its trailer. A trace hook stores the last
 * message the checks report, so refusals can be matched by their exact text. Further tests pin
 * byte offsets in the record templates, map effect indexes to four-character ids and back, and
 * build one DSP from the factory for each type. The bank fixture puts different values into
 * program 0 and into the edit buffer, so a test can tell which one ended up in the trailer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/EffectTypeTable.h"
#include "effects/FxRecords.h"

using namespace pelm::synth;

namespace {

// Sets every D-mod value parameter to 0.9 so a test can see the check put them back to 0.5.
FxProgramRecord ProgramOfVersion(int32_t version, float p15) {
    FxProgramRecord r = MakeFxProgramTemplate();
    r.version = version;
    r.param[15] = p15;
    for (int p : kFxDModValueParams) r.param[p] = 0.9f;
    return r;
}

// RecordTrace replaces the string instead of appending to it, so only the last message reported is
// kept.
std::string g_lastTrace;
void RecordTrace(const char* text) { g_lastTrace = text; }

}  // namespace

TEST(FxRecords, ProgramCheckMigratesByVersion) {
    const struct { int32_t version; float p15In; float p15Out; } rows[] = {
        {0x01000000, 1.0f, 0.9047619f},
        {0x01FFFFFF, 1.0f, 0.9047619f},
        {0x02000000, 1.0f, 1.0f},
        {0x02030000, 1.0f, 1.0f},
        {1, 0.5f, 0.5f * 0.9047619f},
    };
    for (const auto& row : rows) {
        FxProgramRecord r = ProgramOfVersion(row.version, row.p15In);
        // This is fatal: the checks that follow would mean nothing on a record that was refused.
        ASSERT_TRUE(CheckProgramParam(r)) << std::hex << row.version;
        EXPECT_EQ(r.param[15], row.p15Out) << std::hex << row.version;
        EXPECT_EQ(r.version, kFxRecordVersion);
        for (int p : kFxDModValueParams) EXPECT_EQ(r.param[p], 0.5f) << p;
    }
}

// A version of zero or below is refused. The record must stay byte for byte as it was, and the
// exact message must be reported. The hook is cleared at the end so later tests do not write into
// g_lastTrace.
TEST(FxRecords, ProgramCheckRefusesVersionZeroAndNegativeUnchanged) {
    SetFxTraceHook(RecordTrace);
    for (int32_t version : {0, -1, INT32_MIN}) {
        FxProgramRecord r = ProgramOfVersion(version, 1.0f);
        const FxProgramRecord before = r;
        // Cleared on each pass, so a message left from the previous version cannot satisfy the
        // check.
        g_lastTrace.clear();
        EXPECT_FALSE(CheckProgramParam(r)) << version;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0) << version;
        EXPECT_EQ(g_lastTrace, "CheckProgramParam() - Version incorrect!\n");
    }
    SetFxTraceHook(nullptr);
}

// The name is filled to its end with no terminator. The check accepts the record and leaves a
// string of 31 characters.
TEST(FxRecords, ProgramNameWithoutTerminatorIsCutAtByte31) {
    FxProgramRecord r = MakeFxProgramTemplate();
    std::memset(r.name, 'A', sizeof(r.name));
    ASSERT_TRUE(CheckProgramParam(r));
    EXPECT_EQ(std::strlen(r.name), 31u);
}

// Version 5 is replaced by the whole template, even the controller that was set. In version 45 the
// controllers are kept, the three receive flags are forced to 1, setting7 is forced to 0 and the
// version is raised. Version 46 keeps receiveProgramChange at 0.
TEST(FxRecords, GlobalCheckTemplatesOldBlocks) {
    FxGlobalBlock v5{};
    v5.version = 5;
    v5.dmodController[0] = 33;
    ASSERT_TRUE(CheckGlobalParam(v5));
    FxGlobalBlock expected = kFxGlobalTemplate;
    EXPECT_EQ(std::memcmp(&v5, &expected, sizeof(v5)), 0);

    FxGlobalBlock v45 = kFxGlobalTemplate;
    v45.version = 45;
    v45.dmodController[0] = 7;
    v45.dmodController[3] = 0x80 | 74;
    v45.receiveControlChange = 0;
    v45.receiveProgramChange = 0;
    v45.receiveChannelPressure = 0;
    v45.setting7 = 1;
    ASSERT_TRUE(CheckGlobalParam(v45));
    EXPECT_EQ(v45.dmodController[0], 7);
    EXPECT_EQ(v45.dmodController[3], 0x80 | 74);
    EXPECT_EQ(v45.receiveControlChange, 1);
    EXPECT_EQ(v45.receiveProgramChange, 1);
    EXPECT_EQ(v45.receiveChannelPressure, 1);
    EXPECT_EQ(v45.setting7, 0);
    EXPECT_EQ(v45.version, kFxRecordVersion);

    FxGlobalBlock v46 = kFxGlobalTemplate;
    v46.version = 46;
    v46.receiveProgramChange = 0;
    ASSERT_TRUE(CheckGlobalParam(v46));
    EXPECT_EQ(v46.receiveProgramChange, 0);
}

// SetUp zeroes the whole chunk before filling it, so the fields it does not set start at known
// values. Program 0 (0.25, "First") and the edit buffer (0.75) differ, as do currentProgram 5 and
// modified 1, so each trailer test can see what was rebuilt.
class FxBankCheck : public ::testing::Test {
protected:
    void SetUp() override {
        image = std::make_unique<FxBankChunk>();
        std::memset(image.get(), 0, sizeof(FxBankChunk));
        image->global = kFxGlobalTemplate;
        for (auto& p : image->programs) p = MakeFxProgramTemplate();
        image->programs[0].param[1] = 0.25f;
        std::strcpy(image->programs[0].name, "First");
        image->editBuffer = MakeFxProgramTemplate();
        image->editBuffer.param[1] = 0.75f;
        image->savedEditBuffer = image->editBuffer;
        image->currentProgram = 5;
        image->modified = 1;
    }
    std::unique_ptr<FxBankChunk> image;
};

// At 0x00090740, one below the version of the next test, the trailer is rebuilt. Both edit buffers
// become copies of program 0, currentProgram and modified drop to 0, and reserved0 and reserved1
// are set to 0 and 1.
TEST_F(FxBankCheck, TrailerIsRebuiltFromProgramZeroBeforeItsVersion) {
    image->global.version = 0x00090740;
    ASSERT_TRUE(CheckAllParam(*image, kFxProgramCount));
    EXPECT_EQ(image->currentProgram, 0u);
    EXPECT_EQ(image->modified, 0u);
    EXPECT_EQ(image->reserved0, 0u);
    EXPECT_EQ(image->reserved1, 1u);
    EXPECT_STREQ(image->editBuffer.name, "First");
    EXPECT_EQ(image->editBuffer.param[1], 0.25f);
    EXPECT_EQ(image->savedEditBuffer.param[1], 0.25f);
    EXPECT_EQ(image->global.version, kFxRecordVersion);
}

// From 0x00090741 on, the trailer fields pass through unchanged.
TEST_F(FxBankCheck, TrailerIsKeptFromItsVersion) {
    image->global.version = 0x00090741;
    ASSERT_TRUE(CheckAllParam(*image, kFxProgramCount));
    EXPECT_EQ(image->currentProgram, 5u);
    EXPECT_EQ(image->modified, 1u);
    EXPECT_EQ(image->editBuffer.param[1], 0.75f);
}

// SetUp is called by hand before each case because the fixture runs it only once per test. Each
// case refuses one record, and the last reported text shows which group failed.
TEST_F(FxBankCheck, RefusedRecordsFailTheImageWithTheirText) {
    SetFxTraceHook(RecordTrace);
    const char* const texts[] = {
        "FxUnit::CheckAllParam() - Bad program param.",
        "FxUnit::CheckAllParam() - Bad program param. (Edit Buffer)",
        "FxUnit::CheckAllParam() - Bad program param. (Edit Buffer, Saved)",
    };
    SetUp();
    image->programs[100].version = 0;
    EXPECT_FALSE(CheckAllParam(*image, kFxProgramCount));
    EXPECT_EQ(g_lastTrace, texts[0]);
    SetUp();
    image->editBuffer.version = -5;
    EXPECT_FALSE(CheckAllParam(*image, kFxProgramCount));
    EXPECT_EQ(g_lastTrace, texts[1]);
    SetUp();
    image->savedEditBuffer.version = 0;
    EXPECT_FALSE(CheckAllParam(*image, kFxProgramCount));
    EXPECT_EQ(g_lastTrace, texts[2]);
    SetFxTraceHook(nullptr);
}

// An index of 128 is outside the bank, so the check sets it to 0.
TEST_F(FxBankCheck, CurrentProgramOutsideTheBankReadsAsZero) {
    image->global.version = kFxRecordVersion;
    image->currentProgram = 128;
    ASSERT_TRUE(CheckAllParam(*image, kFxProgramCount));
    EXPECT_EQ(image->currentProgram, 0u);
}

// Reads the templates as raw bytes at fixed offsets, so any change to field order, size or packing
// fails here.
TEST(FxRecords, LayoutsAndTemplates) {
    const FxGlobalBlock& g = kFxGlobalTemplate;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "lblg");
    EXPECT_EQ(g.size, 1016u);
    EXPECT_EQ(bytes[16], 0x01);
    EXPECT_EQ(bytes[17], 0x02);
    EXPECT_EQ(bytes[18], 0x90);
    EXPECT_EQ(bytes[19], 0x91);
    EXPECT_EQ(bytes[32], 1);
    EXPECT_EQ(bytes[33], 1);
    EXPECT_EQ(bytes[34], 1);
    EXPECT_EQ(bytes[35], 0);
    const FxProgramRecord p = MakeFxProgramTemplate();
    const auto* pb = reinterpret_cast<const uint8_t*>(&p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb + 32), 4), "xfon");
    EXPECT_EQ(pb[36], 0x00);
    EXPECT_EQ(pb[37], 0x00);
    EXPECT_EQ(pb[38], 0x03);
    EXPECT_EQ(pb[39], 0x02);
}

// Indexes 0 to 21 map to ids, and 22 or -1 give kInvalidEffectId. Each index survives a round trip
// through its id. An id that differs from "dc1 " only in its zeroed low byte maps to -1, so the
// lookup matches all four bytes.
TEST(EffectTypes, IdsAndIndexes) {
    EXPECT_EQ(EffectIdFromIndex(0), FxFourCC("nofx"));
    EXPECT_EQ(EffectIdFromIndex(21), FxFourCC("nfrv"));
    EXPECT_EQ(EffectIdFromIndex(22), kInvalidEffectId);
    EXPECT_EQ(EffectIdFromIndex(-1), kInvalidEffectId);
    for (int n = 0; n < kEffectTypeCount; ++n) EXPECT_EQ(EffectIndexFromId(EffectIdFromIndex(n)), n);
    EXPECT_EQ(EffectIndexFromId(FxFourCC("dc1 ")), 1);
    const uint32_t dc1WithNul = FxFourCC("dc1 ") & 0xFFFFFF00u;
    EXPECT_EQ(EffectIndexFromId(dc1WithNul), -1);
    EXPECT_EQ(EffectIndexFromId(kInvalidEffectId), -1);
    EXPECT_STREQ(EffectTypeTable[5].longName, "Overdrive/Hi.G+Wah");
    EXPECT_STREQ(EffectTypeTable[13].menuName, "Multitap Chorus/Delay");
    for (const EffectTypeRow& row : EffectTypeTable) EXPECT_LE(std::strlen(row.shortName), 16u) << row.longName;
}

#include "effects/FxDspFactory.h"

// One shared work area serves every DSP in turn. Each DSP is deleted before the area is freed, and
// indexes -1 and 22 get no DSP.
TEST(EffectTypes, FactoryBuildsEveryRowAndRefusesOthers) {
    FxWorkArea* area = CreateSharedWork();
    ASSERT_NE(area, nullptr);
    for (int n = 0; n < kEffectTypeCount; ++n) {
        EffectDsp* dsp = CreateEffectDsp(n, area, 4);
        ASSERT_NE(dsp, nullptr) << n;
        EXPECT_TRUE(dsp->IsReady()) << n;
        delete dsp;
    }
    EXPECT_EQ(CreateEffectDsp(-1, area, 4), nullptr);
    EXPECT_EQ(CreateEffectDsp(22, area, 4), nullptr);
    FreeSharedWork(area);
}
