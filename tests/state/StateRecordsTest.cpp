/*
 * Tests the state records. The init program and global block templates are checked bit by bit,
 * along with the version migrations of CheckProgramRecord, CheckGlobalBlock and CheckAllData. The
 * program upgrade and the sanitising, cable, text and byte order helpers are tested too. Most
 * program tests start from RecordWithVersion, whose fields all hold 0.3, so a field that changes
 * afterwards shows that a migration or clamp touched it. Each of the three checks rewrites the
 * header version to 0x02030000, and the tables list versions on both sides of each cut-off.
 */
#include "StateFixtures.h"

#include "engine/ParamQuantise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace state_test;

namespace {

// A program record of the given version whose fields all hold 0.3.
ProgramRecord RecordWithVersion(uint32_t version)
{
    ProgramRecord r = InitProgram();
    for (int i = 0; i < kProgramFieldCount; ++i)
        r.fields[i] = 0.3f;
    r.header.version = version;
    return r;
}

// A raw byte view, so offsets with no named field can be checked.
const uint8_t* RawBytes(const void* record)
{
    return static_cast<const uint8_t*>(record);
}

}  // namespace

TEST(StateTemplates, InitProgramIsBitExact)
{
    const ProgramRecord& r = InitProgram();
    EXPECT_EQ(std::memcmp(&r, "prog", 4), 0);
    // 2,737 is eight less than the 2,745-byte record.
    EXPECT_EQ(Value(r.header.size), 2737u);
    EXPECT_EQ(Value(r.header.version), 0x02030000u);
    EXPECT_EQ(Value(r.header.flags), 0u);
    EXPECT_EQ(FieldText(r.name), "Init Program");
    // Field bits are compared exactly, so any rounding change in the template shows up.
    const std::pair<int, uint32_t> bits[] = {
        {0, 0x3EAAA64C}, {2, 0x3F2AAA3B}, {6, 0x3EAAAA3B}, {43, 0x3E2AAAAB}, {46, 0x3EA712DD},
        {1, FloatBits(0.0f)}, {21, FloatBits(0.2f)}, {44, FloatBits(0.05f)}, {74, FloatBits(0.125f)},
        {75, FloatBits(0.625f)}, {80, FloatBits(0.8f)}, {38, 0}, {81, 0}, {83, 0},
    };
    for (auto [field, expected] : bits)
        EXPECT_EQ(FloatBits(r.fields[field]), expected) << "k" << field;
    // Fields 56 to 71 all start at 0.5.
    for (int i = 56; i <= 71; ++i)
        EXPECT_EQ(Value(r.fields[i]), 0.5f) << i;
    for (const CableEntry& cable : r.cables) {
        EXPECT_EQ(cable.jackA, 0xFF);
        EXPECT_EQ(cable.jackB, 0xFF);
        EXPECT_EQ(cable.style, 0);
    }
    EXPECT_EQ(CountCables(r.cables), 0);
    // Information fields are all zero in the template itself.
    for (size_t i = 2640; i < kProgramRecordSize; ++i)
        ASSERT_EQ(RawBytes(&r)[i], 0) << i;
    EXPECT_TRUE(SameBytes(r.fx1, FxInit()));
    EXPECT_TRUE(SameBytes(r.fx2, FxInit()));
}

TEST(StateTemplates, CompletingTheTemplateHappensOnce)
{
    FxInit();
    FxProgramRecord other {};
    SetFieldText(other.name, "Later");
    // A second completion with another record is ignored, and the template keeps the first effect
    // program.
    CompleteInitProgramTemplate(other);
    EXPECT_TRUE(SameBytes(InitProgram().fx1, FxInit()));
}

TEST(StateTemplates, GlobalBlockIsBitExact)
{
    const GlobalBlock& g = GlobalBlockTemplate();
    EXPECT_EQ(std::memcmp(&g, "bolg", 4), 0);
    EXPECT_EQ(Value(g.header.size), 0u);
    EXPECT_EQ(Value(g.header.version), 0x02030000u);
    EXPECT_EQ(Value(g.masterTune), 0.5f);
    EXPECT_EQ(Value(g.scale), 0.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Value(g.reserved32[i]), 0.5f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Value(g.switches[i]), 0.0f);
    // The four mod controller slots: controllers 1 and 2 with bipolar 0, and 16 and 17 with
    // bipolar 1.
    const uint8_t slots[4][2] = {{1, 0}, {2, 0}, {16, 1}, {17, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.modControllers[i].controller, slots[i][0]);
        EXPECT_EQ(g.modControllers[i].bipolar, slots[i][1]);
    }
    EXPECT_EQ(g.controllerMap[5], 3);
    EXPECT_EQ(g.controllerMap[7], 35);
    EXPECT_EQ(g.controllerMap[77], 0);
    EXPECT_EQ(g.controllerMap[93], 11);
    EXPECT_EQ(g.controllerMap[0], 255);
    EXPECT_EQ(g.controllerMap[1], 255);
    int mapped = 0;
    for (uint8_t parameter : g.controllerMap)
        mapped += parameter != 255;
    // 37 controller map entries name a parameter; the rest hold 255.
    EXPECT_EQ(mapped, 37);
    for (uint8_t byte : g.reserved352)
        EXPECT_EQ(byte, 0xFF);
    const int8_t major[12] = {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12};
    const int8_t minor[12] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
    EXPECT_EQ(std::memcmp(g.scaleOffsets[1], major, 12), 0);
    EXPECT_EQ(std::memcmp(g.scaleOffsets[2], minor, 12), 0);
    // Only scale rows 1 and 2 hold offsets; the other rows checked are all zero.
    for (int scale : {0, 3, 15})
        for (int note = 0; note < 12; ++note)
            EXPECT_EQ(g.scaleOffsets[scale][note], 0);
}

TEST(CheckProgramRecord, MigrationsByVersion)
{
    const float snapped74 = StepToNorm(NormToStep(4.0f / 14.0f, 9, 0), 15, 0);  // 0.3 on 15 steps, then 9 -> 15
    struct Case {
        uint32_t version;
        // Each flag marks one migration that the version should trigger.
        bool stepped, tempoSource, inputsCleared, gainsSet, reversed, remapped;
    };
    // The rows bracket each cut-off. Only version 3 gets stepping and the tempo source. Inputs 77
    // and 78 are cleared at 590386 but not at 590387. Gains 79 and 80 are set at 590387 but not at
    // 590388. k51 is reversed at 590388 but not at 591422. k74 is remapped at 0x01000000 but not
    // at 0x01010000. 0xFFFFFFFF only gets its version rewritten.
    const Case cases[] = {
        {3, true, true, true, true, true, true},
        {590386, false, false, true, true, true, true},
        {590387, false, false, false, true, true, true},
        {590388, false, false, false, false, true, true},
        {591422, false, false, false, false, false, true},
        {0x01000000, false, false, false, false, false, true},
        {0x01010000, false, false, false, false, false, false},
        {0x02030000, false, false, false, false, false, false},
        {0xFFFFFFFF, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ProgramRecord r = RecordWithVersion(c.version);
        ASSERT_TRUE(CheckProgramRecord(r));
        EXPECT_EQ(Value(r.header.version), 0x02030000u);
        // k42 (transpose, 49 steps from -24) snaps onto a multiple of 1/48.
        const float k42 = r.fields[42] * 48.0f;
        EXPECT_EQ(std::fabs(k42 - std::round(k42)) < 1e-4f, c.stepped);
        EXPECT_EQ(Value(r.fields[45]), c.tempoSource ? 1.0f : 0.3f);
        EXPECT_EQ(Value(r.fields[77]), c.inputsCleared ? 0.0f : 0.3f);
        EXPECT_EQ(Value(r.fields[78]), c.inputsCleared ? 0.0f : 0.3f);
        EXPECT_EQ(Value(r.fields[79]), c.gainsSet ? 0.6f : 0.3f);
        EXPECT_EQ(Value(r.fields[80]), c.gainsSet ? 0.8f : 0.3f);
        // k51: snapped to 16 positions from 1 (0.3 -> 4/15) before it is reversed.
        const float k51 = c.stepped ? 4.0f / 15.0f : 0.3f;
        // At version 3, k51 is first stepped to 4/15 and then reversed to 11/15.
        EXPECT_FLOAT_EQ(Value(r.fields[51]), c.reversed ? 1.0f - k51 : k51);
        const float k74 = c.stepped ? snapped74 : StepToNorm(NormToStep(0.3f, 9, 0), 15, 0);
        EXPECT_FLOAT_EQ(Value(r.fields[74]), c.remapped ? k74 : 0.3f);
        // Stepping also puts k0 on 1/3.
        EXPECT_EQ(Value(r.fields[0]), c.stepped ? 1.0f / 3.0f : 0.3f);
        EXPECT_EQ(Value(r.fields[60]), 0.3f);  // no migration touches it
    }
}

TEST(CheckProgramRecord, RemapKeepsSourceNumbers)
{
    // Source s of the 9-entry list is s of the 15-entry list.
    for (int source = 0; source < 9; ++source) {
        ProgramRecord r = RecordWithVersion(0x01000000);
        // Each of the 9 source steps is written as its normalised value on the 9-entry list.
        r.fields[74] = StepToNorm(source, 9, 0);
        CheckProgramRecord(r);
        EXPECT_EQ(Value(NormToStep(r.fields[74], 15, 0)), source);
    }
}

TEST(CheckGlobalBlock, ControllerMarksAndScaleOffsetsByVersion)
{
    struct Case { uint32_t version; bool marksCleared; bool scalesReplaced; };
    // Version 7 clears the controller marks and replaces the scale offsets. Versions 8 to 20 only
    // replace the offsets, and from 21 both stay.
    for (const Case& c : {Case {7, true, true}, Case {8, false, true}, Case {20, false, true}, Case {21, false, false},
                          Case {0x02030000, false, false}}) {
        SCOPED_TRACE(c.version);
        GlobalBlock g = GlobalBlockTemplate();
        g.header.version = c.version;
        auto* bytes = reinterpret_cast<uint8_t*>(&g);
        // Bytes 300 and 383 lie in the controller area, so they show whether the marks are cleared
        // to 0xFF.
        bytes[300] = '%';
        bytes[383] = '%';
        bytes[384] = '%';  // past the controller area
        // A changed offset shows whether the scale table is replaced from the template, which
        // holds -30 there.
        g.scaleOffsets[1][1] = 50;
        ASSERT_TRUE(CheckGlobalBlock(g));
        EXPECT_EQ(Value(g.header.version), 0x02030000u);
        EXPECT_EQ(bytes[300], c.marksCleared ? 0xFF : '%');
        EXPECT_EQ(bytes[383], c.marksCleared ? 0xFF : '%');
        EXPECT_EQ(bytes[384], '%');
        EXPECT_EQ(g.scaleOffsets[1][1], c.scalesReplaced ? -30 : 50);
    }
}

TEST(CheckAllData, RebuildsBuffersOfOldImages)
{
    auto image = std::make_unique<AllDataChunk>();
    std::memset(image.get(), 0, sizeof *image);
    image->global = GlobalBlockTemplate();
    ProgramRecord edited = RecordWithVersion(0x02030000);
    SetFieldText(edited.name, "Edited");

    // At version 591000, both buffers are rebuilt from InitProgram, currentProgram and modified go
    // to 0, and reserved89900 is set to 1.
    image->global.header.version = 591000;
    image->editBuffer = edited;
    image->savedEditBuffer = edited;
    image->currentProgram = 7;
    image->modified = 1;
    ASSERT_TRUE(CheckAllData(*image));
    EXPECT_TRUE(SameBytes(image->editBuffer, InitProgram()));
    EXPECT_TRUE(SameBytes(image->savedEditBuffer, InitProgram()));
    EXPECT_EQ(Value(image->currentProgram), 0u);
    EXPECT_EQ(Value(image->modified), 0u);
    EXPECT_EQ(Value(image->reserved89900), 1u);
    EXPECT_EQ(Value(image->global.header.version), 0x02030000u);

    // At 592000 only the saved buffer is rebuilt; the edit buffer, currentProgram and
    // reserved89900 keep their values.
    image->global.header.version = 592000;
    image->editBuffer = edited;
    image->savedEditBuffer = edited;
    // Cleared first, so that any setting to 1 would show.
    image->reserved89900 = 0;
    image->currentProgram = 7;
    ASSERT_TRUE(CheckAllData(*image));
    EXPECT_TRUE(SameBytes(image->editBuffer, edited));
    EXPECT_TRUE(SameBytes(image->savedEditBuffer, InitProgram()));
    EXPECT_EQ(Value(image->currentProgram), 7u);
    EXPECT_EQ(Value(image->reserved89900), 0u);

    // Slots are left as stored, old version and all.
    image->programs[3] = RecordWithVersion(3);
    image->global.header.version = 0x02030000;
    ASSERT_TRUE(CheckAllData(*image));
    EXPECT_EQ(Value(image->programs[3].header.version), 3u);
}

TEST(ResetProgramInfo, ClearsInformationAndNamesTheSound)
{
    ProgramRecord r = InitProgram();
    // 0x41 fills the information area, so the test can see which bytes the reset rewrites.
    std::memset(reinterpret_cast<uint8_t*>(&r) + 2640, 0x41, kProgramRecordSize - 2640);
    ResetProgramInfo(r);
    // Bytes 2,640 to 2,647 become 0xFF and 2,648 to 2,679 become zero. Bytes 2,680 to 2,696 hold
    // the 17-byte sound name "Init Program", zero-padded, and the rest is zero.
    for (size_t i = 2640; i < 2648; ++i)
        EXPECT_EQ(RawBytes(&r)[i], 0xFF);
    for (size_t i = 2648; i < 2680; ++i)
        EXPECT_EQ(RawBytes(&r)[i], 0);
    EXPECT_EQ(std::memcmp(RawBytes(&r) + 2680, "Init Program\0\0\0\0\0", 17), 0);
    for (size_t i = 2697; i < kProgramRecordSize; ++i)
        EXPECT_EQ(RawBytes(&r)[i], 0);
    EXPECT_EQ(Value(r.infoTypeId), -1);
}

TEST(UpgradeProgramBlock, OlderLayoutsBySize)
{
    ProgramRecord source = RecordWithVersion(0x02030000);
    // Only a full-size copy would keep these three values: an effect parameter, a sound name and
    // an info type.
    source.fx1.param[5] = 0.25f;
    SetFieldText(source.soundName, "Kept Sound");
    source.infoTypeId = 4;
    const std::vector<uint8_t> bytes = Bytes(source);
    ProgramRecord r;

    // 2,048 bytes: the first layout gets the init effect programs and reset information.
    ASSERT_TRUE(UpgradeProgramBlock(bytes.data(), 2048, r));
    EXPECT_TRUE(SameBytes(r.fx1, FxInit()));
    EXPECT_TRUE(SameBytes(r.fx2, FxInit()));
    for (size_t i = 2640; i < 2648; ++i)
        EXPECT_EQ(RawBytes(&r)[i], 0xFF);
    EXPECT_EQ(FieldText(r.soundName), "Init Program");
    EXPECT_EQ(FieldText(r.infoName), "");
    EXPECT_EQ(FieldText(r.infoText), "");
    // Fields inside the first 2,048 bytes are kept.
    EXPECT_EQ(Value(r.fields[60]), 0.3f);

    // 2,640 bytes: effect programs kept, information reset.
    ASSERT_TRUE(UpgradeProgramBlock(bytes.data(), 2640, r));
    EXPECT_EQ(Value(r.fx1.param[5]), 0.25f);
    EXPECT_EQ(Value(r.infoTypeId), -1);
    EXPECT_EQ(FieldText(r.soundName), "Init Program");

    // The current layout and longer blocks keep everything of the first 2,745 bytes.
    std::vector<uint8_t> longer = bytes;
    // The 0x5A padding past 2,745 bytes must not reach the record.
    longer.resize(5000, 0x5A);
    ASSERT_TRUE(UpgradeProgramBlock(longer.data(), longer.size(), r));
    EXPECT_TRUE(SameBytes(r, source));
}

TEST(UpgradeProgramBlock, ShortBlocksAreRefusedOrPadded)
{
    const std::vector<uint8_t> bytes = Bytes(InitProgram());
    ProgramRecord r;
    // Anything shorter than the first layout's 2,048 bytes is refused.
    for (size_t size : {0u, 1u, 16u, 1000u, 2047u})
        EXPECT_FALSE(UpgradeProgramBlock(bytes.data(), size, r)) << size;
    EXPECT_FALSE(UpgradeProgramBlock(nullptr, 2745, r));

    // A block between the layouts is padded with zeros and keeps its version.
    ASSERT_TRUE(UpgradeProgramBlock(bytes.data(), 2700, r));
    EXPECT_EQ(FieldText(r.soundName), "");
    EXPECT_TRUE(SameBytes(r.fx2, FxInit()));

    // Without a header every migration applies.
    std::vector<uint8_t> headless(2100, 0);
    ASSERT_TRUE(UpgradeProgramBlock(headless.data(), headless.size(), r));
    EXPECT_EQ(Value(r.header.version), 0x02030000u);
    EXPECT_EQ(Value(r.fields[45]), 1.0f);
    EXPECT_EQ(Value(r.fields[79]), 0.6f);
}

TEST(UpgradeProgramBlock, SanitisesValuesCablesAndKeepsTextBounds)
{
    ProgramRecord source = InitProgram();
    const float inf = std::numeric_limits<float>::infinity();
    // Values are clamped to 0..1: NaN and -inf become 0, +inf becomes 1, -1 goes to 0 and 7 to 1,
    // while 0.25 stays.
    source.fields[3] = std::numeric_limits<float>::quiet_NaN();
    source.fields[4] = inf;
    source.fields[9] = -inf;
    source.fields[10] = -1.0f;
    source.fields[11] = 7.0f;
    source.fields[12] = 0.25f;
    // Effect parameters are clamped the same way, so 1.07e8 becomes 1.
    source.fx1.param[9] = 1.07e8f;
    source.fx2.param[12] = std::numeric_limits<float>::quiet_NaN();
    source.fx2.param[40] = 0.5f;
    // Jack 50 makes the entry invalid, so the upgraded record has no cables.
    source.cables[0] = {50, 3, 1, 0};
    // Text that fills every byte of its field is read back at full width, because FieldText stops
    // at the field size, not only at a terminator.
    std::memset(source.soundName, 'S', 17);
    std::memset(source.infoName, 'N', 24);
    std::memset(source.infoText, 'T', 24);
    std::memset(source.infoTypeName, 'Y', 16);
    std::memset(source.name, 'P', 32);
    const std::vector<uint8_t> bytes = Bytes(source);
    ProgramRecord r;
    ASSERT_TRUE(UpgradeProgramBlock(bytes.data(), bytes.size(), r));
    EXPECT_EQ(Value(r.fields[3]), 0.0f);
    EXPECT_EQ(Value(r.fields[4]), 1.0f);
    EXPECT_EQ(Value(r.fields[9]), 0.0f);
    EXPECT_EQ(Value(r.fields[10]), 0.0f);
    EXPECT_EQ(Value(r.fields[11]), 1.0f);
    EXPECT_EQ(Value(r.fields[12]), 0.25f);
    EXPECT_EQ(Value(r.fx1.param[9]), 1.0f);  // the effect pages are host parameters too
    EXPECT_EQ(Value(r.fx2.param[12]), 0.0f);
    EXPECT_EQ(Value(r.fx2.param[40]), 0.5f);
    EXPECT_EQ(CountCables(r.cables), 0);
    EXPECT_EQ(FieldText(r.soundName), std::string(17, 'S'));
    EXPECT_EQ(FieldText(r.infoName), std::string(24, 'N'));
    EXPECT_EQ(FieldText(r.infoText), std::string(24, 'T'));
    EXPECT_EQ(FieldText(r.infoTypeName), std::string(16, 'Y'));
    EXPECT_EQ(FieldText(r.name), std::string(32, 'P'));
}

TEST(SanitiseCables, DropsInvalidEntriesAndRepacks)
{
    struct Case {
        std::vector<CableEntry> stored;
        std::vector<std::pair<int, int>> kept;
    };
    // Case 2 drops a jack joined to itself and a 0xFE jack, keeping {1, 2}. Case 3 keeps {0, 34}
    // and {6, 7}, drops {34, 35}, and stops at the 0xFF end mark. In case 6, {3, 4} claims jacks 3
    // and 4, so {4, 5} and {6, 3} go. {8, 9} claims 8 and 9, so {9, 3} goes.
    const Case cases[] = {
        {{{50, 3, 0, 0}}, {}},
        {{{3, 3, 0, 0}, {0xFE, 1, 0, 0}, {1, 2, 5, 0}}, {{1, 2}}},
        {{{0, 34, 0, 0}, {34, 35, 0, 0}, {6, 7, 0, 0}, {0xFF, 0, 0, 0}, {8, 9, 0, 0}}, {{0, 34}, {6, 7}}},
        {{{4, 5, 0, 0}, {0xFF, 0xFF, 0, 0}, {50, 50, 0, 0}}, {{4, 5}}},
        // A stale entry after the end mark goes, even one that names a live jack.
        {{{7, 0, 0, 0}, {0xFF, 0xFF, 0, 0}, {25, 7, 0, 0}}, {{7, 0}}},
        // A jack carries one cable: later entries that plug it again go.
        {{{3, 4, 1, 0}, {4, 5, 0, 0}, {6, 3, 0, 0}, {8, 9, 2, 0}, {9, 3, 0, 0}}, {{3, 4}, {8, 9}}},
    };
    for (const Case& c : cases) {
        CableEntry cables[kCableCount];
        for (CableEntry& cable : cables)
            cable = {0xFF, 0xFF, 0, 0};
        for (size_t i = 0; i < c.stored.size(); ++i)
            cables[i] = c.stored[i];
        // Sanitising moves kept entries to the front in their original order and refills the tail
        // with empty entries.
        SanitiseCables(cables);
        ASSERT_EQ(CountCables(cables), static_cast<int>(c.kept.size()));
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(cables[i].jackA, c.kept[i].first);
            EXPECT_EQ(cables[i].jackB, c.kept[i].second);
        }
        for (size_t i = c.kept.size(); i < kCableCount; ++i) {
            EXPECT_EQ(cables[i].jackA, 0xFF) << i;
            EXPECT_EQ(cables[i].jackB, 0xFF) << i;
            EXPECT_EQ(cables[i].style, 0) << i;
        }
        EXPECT_FALSE(SanitiseCables(cables));  // a clean list stays as it is
    }
}

TEST(SanitiseCables, FullListWithoutEndAndStyleAreKept)
{
    CableEntry cables[kCableCount];
    // kCableCount entries with jacks 2i and 2i + 1 fill the list with no jack used twice, so no
    // end mark is needed.
    for (int i = 0; i < kCableCount; ++i)
        cables[i] = {static_cast<uint8_t>(2 * i), static_cast<uint8_t>(2 * i + 1), static_cast<uint8_t>(i), 0};
    CableEntry before[kCableCount];
    std::memcpy(before, cables, sizeof cables);
    EXPECT_FALSE(SanitiseCables(cables));
    EXPECT_EQ(std::memcmp(before, cables, sizeof cables), 0);
    EXPECT_EQ(CountCables(cables), kCableCount);

    // A dropped entry repacks and fills the tail with empty entries.
    cables[0].jackB = 200;
    EXPECT_TRUE(SanitiseCables(cables));
    EXPECT_EQ(CountCables(cables), kCableCount - 1);
    EXPECT_EQ(cables[0].style, 1);
    EXPECT_EQ(cables[16].jackA, 0xFF);
    EXPECT_EQ(cables[16].jackB, 0xFF);
    EXPECT_EQ(cables[16].style, 0);
}

TEST(FieldText, BoundedReadsAndZeroFilledWrites)
{
    char field[8];
    // With no terminator, FieldText reads at most the field's 8 bytes.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(FieldText(field), "xxxxxxxx");
    SetFieldText(field, "abc");
    EXPECT_EQ(std::memcmp(field, "abc\0\0\0\0\0", 8), 0);
    SetFieldText(field, "abcdefghij");
    EXPECT_EQ(std::memcmp(field, "abcdefgh", 8), 0);
    // A null text leaves the field reading as empty.
    SetFieldText(field, nullptr);
    EXPECT_EQ(FieldText(field), "");
}

TEST(ByteOrder, SwapsWordsAndLeavesBytesFields)
{
    ProgramRecord r = InitProgram();
    r.cables[0] = {1, 2, 3, 0};
    ProgramRecord swapped = r;
    // Each 32-bit word is reversed: version 0x02030000 reads 0x00000302 and field 0's bits turn
    // around. Name and cable bytes stay as they are.
    SwapProgramByteOrder(swapped);
    EXPECT_EQ(Value(swapped.header.version), 0x00000302u);
    EXPECT_EQ(std::memcmp(swapped.name, r.name, 32), 0);
    EXPECT_EQ(std::memcmp(swapped.cables, r.cables, sizeof r.cables), 0);
    EXPECT_EQ(FloatBits(swapped.fields[0]), 0x4CA6AA3Eu);
    // Swapping twice restores the record exactly.
    SwapProgramByteOrder(swapped);
    EXPECT_TRUE(SameBytes(swapped, r));

    auto image = std::make_unique<AllDataChunk>();
    std::memset(image.get(), 0, sizeof *image);
    image->global = GlobalBlockTemplate();
    image->programs[0] = r;
    image->editBuffer = r;
    image->currentProgram = 1;
    auto copy = std::make_unique<AllDataChunk>(*image);
    // The whole-image swap reverses currentProgram and the edit buffer. It leaves controller map
    // bytes and program slot 0 as they were, and a second swap gives back the image.
    SwapAllDataByteOrder(*copy);
    EXPECT_EQ(Value(copy->currentProgram), 0x01000000u);
    EXPECT_EQ(copy->global.controllerMap[5], 3);
    EXPECT_TRUE(SameBytes(copy->programs[0], r));
    EXPECT_FALSE(SameBytes(copy->editBuffer, r));
    SwapAllDataByteOrder(*copy);
    EXPECT_TRUE(SameBytes(*copy, *image));
}
