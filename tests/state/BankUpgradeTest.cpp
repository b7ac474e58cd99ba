/*
 * Feeds bank blocks of each stored layout to UpgradeBankBlock and checks the current-layout image
 * it fills. OldLayoutBank builds older banks from five parts: a global block, 32 program slots, a
 * 16-byte trailer, an edit buffer and a saved buffer. Their programs are cut to 2,048 or 2,640
 * bytes. CurrentBank serialises a full 95,394-byte AllDataChunk. Each slot and buffer carries its
 * own name and field 1, so a test can tell where a record landed after the upgrade. The stated
 * version decides both the minimum size that is accepted and which migrations run.
 */
#include "StateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace state_test;

namespace {

// A program of the given layout size whose name and field k1 tell where it came from.
std::vector<uint8_t> MarkedProgram(size_t layoutSize, const char* name, float k1)
{
    ProgramRecord r = InitProgram();
    SetFieldText(r.name, name);
    r.fields[1] = k1;
    // fx1.param[9] at 0.75 shows whether the stored effect programs survive: the first layout
    // replaces them with FxInit, while the second keeps them.
    r.fx1.param[9] = 0.75f;
    std::vector<uint8_t> bytes = Bytes(r);
    // Cutting the current record down to the layout size drops its tail, so the upgrade must
    // supply everything past 2,048 or 2,640 bytes itself.
    bytes.resize(layoutSize);
    return bytes;
}

void Put(std::vector<uint8_t>& bank, size_t at, const std::vector<uint8_t>& bytes)
{
    std::copy(bytes.begin(), bytes.end(), bank.begin() + static_cast<std::ptrdiff_t>(at));
}

// A bank block in the older layouts: global block, 32 slots, trailer, both buffers.
std::vector<uint8_t> OldLayoutBank(uint32_t version, size_t programSize)
{
    // Worked sizes for 2,048-byte programs: the trailer sits at 2,048 + 65,536 = 67,584 and the
    // bank is 67,584 + 16 + 4,096 = 71,696. For 2,640-byte programs the figures are 86,528 and
    // 91,824.
    const size_t trailer = 2048 + 32 * programSize;
    std::vector<uint8_t> bank(trailer + 16 + 2 * programSize, 0);
    GlobalBlock g = GlobalBlockTemplate();
    g.header.version = version;
    g.masterTune = 0.25f;
    Put(bank, 0, Bytes(g));
    for (int i = 0; i < 32; ++i)
        Put(bank, 2048 + programSize * i, MarkedProgram(programSize, ("Slot " + std::to_string(i)).c_str(), i / 64.0f));
    // Trailer words are little-endian. The upgrade reads the first as currentProgram (5) and the
    // second as modified (1), as the first-layout test expects.
    PutLe32(bank, trailer, 5);
    PutLe32(bank, trailer + 4, 1);
    PutLe32(bank, trailer + 8, 0);
    PutLe32(bank, trailer + 12, 0);
    Put(bank, trailer + 16, MarkedProgram(programSize, "Edit", 0.9f));
    Put(bank, trailer + 16 + programSize, MarkedProgram(programSize, "Saved", 0.8f));
    return bank;
}

std::vector<uint8_t> CurrentBank()
{
    auto image = std::make_unique<AllDataChunk>();
    image->global = GlobalBlockTemplate();
    for (int i = 0; i < 32; ++i) {
        image->programs[i] = InitProgram();
        SetFieldText(image->programs[i].name, ("Slot " + std::to_string(i)).c_str());
    }
    // currentProgram 3 and the edit buffer's sound name let the tests tell a copied current image
    // from a rebuilt one.
    image->currentProgram = 3;
    image->editBuffer = InitProgram();
    SetFieldText(image->editBuffer.soundName, "Current Sound");
    image->savedEditBuffer = InitProgram();
    return Bytes(*image);
}

class BankUpgradeTest : public ::testing::Test {
protected:
    // Heap allocation keeps the 95,394-byte image off the stack, and each UpgradeBankBlock call
    // overwrites it.
    std::unique_ptr<AllDataChunk> image = std::make_unique<AllDataChunk>();
};

}  // namespace

TEST_F(BankUpgradeTest, CurrentLayoutIsCopiedUnchanged)
{
    const std::vector<uint8_t> bank = CurrentBank();
    // 95,394 = 2,048 + 34 × 2,745 + 16: the global block, 32 slots and two buffers of 2,745 bytes
    // each, plus the trailer.
    ASSERT_EQ(bank.size(), 95394u);
    ASSERT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
    EXPECT_EQ(Bytes(*image), bank);
    // Longer blocks give their first 95,394 bytes.
    std::vector<uint8_t> longer = bank;
    // Had the upgrade read past the current layout, the 0x77 padding would show up in the image.
    longer.resize(100000, 0x77);
    ASSERT_TRUE(UpgradeBankBlock(longer.data(), longer.size(), *image));
    EXPECT_EQ(Bytes(*image), bank);
}

TEST_F(BankUpgradeTest, MagicIsNotCheckedAndAnyLaterVersionIsCurrent)
{
    std::vector<uint8_t> bank = CurrentBank();
    // Byte 0 lies in the magic and offset 8 holds the little-endian version. 0xFFFFFFFF still
    // counts as current and is rewritten to 0x02030000.
    bank[0] = 'X';
    PutLe32(bank, 8, 0xFFFFFFFF);
    ASSERT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
    EXPECT_EQ(Value(image->global.header.version), 0x02030000u);
    EXPECT_EQ(FieldText(image->editBuffer.soundName), "Current Sound");
}

TEST_F(BankUpgradeTest, MinimumSizeFollowsTheVersionsLayout)
{
    struct Case { uint32_t version; size_t minimum; };
    const Case cases[] = {
        {0, 67584},         {591421, 67584},      {591422, 69648},     {592196, 69648},      {592197, 71696},
        {0x01FFFFFF, 71696}, {0x02000000, 91824}, {0x020002FF, 91824}, {0x02000300, 95394}, {0x02030000, 95394},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(MinimumBankBlockSize(c.version), c.minimum);
        // Each old version gets a bank in its own layout: minimums below 91,824 use 2,048-byte
        // programs, 91,824 uses 2,640, and current sizes use CurrentBank.
        std::vector<uint8_t> bank = c.minimum >= 95394 ? CurrentBank() : OldLayoutBank(c.version, c.minimum < 91824 ? 2048 : 2640);
        PutLe32(bank, 8, c.version);
        bank.resize(c.minimum);
        // The size rule is exact: the truncated block passes at its minimum and fails one byte
        // shorter, for versions on both sides of each cut-off such as 591421 and 591422.
        EXPECT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
        EXPECT_FALSE(UpgradeBankBlock(bank.data(), bank.size() - 1, *image));
    }
}

TEST_F(BankUpgradeTest, TinyBlocksAreRefused)
{
    const std::vector<uint8_t> bank = CurrentBank();
    // The bank states the current version, so every one of these sizes is below the 95,394-byte
    // minimum, including sizes too short for the 16-byte header.
    for (size_t size : {0u, 1u, 15u, 16u, 2047u, 2048u})
        EXPECT_FALSE(UpgradeBankBlock(bank.data(), size, *image)) << size;
    EXPECT_FALSE(UpgradeBankBlock(nullptr, bank.size(), *image));
}

TEST_F(BankUpgradeTest, FirstLayoutGetsInitEffectProgramsAndSoundNames)
{
    const std::vector<uint8_t> bank = OldLayoutBank(0x01000000, 2048);
    ASSERT_EQ(bank.size(), 71696u);
    ASSERT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
    EXPECT_EQ(Value(image->global.masterTune), 0.25f);
    EXPECT_EQ(Value(image->global.header.version), 0x02030000u);
    // Slots are checked at the first, a middle and the last index.
    for (int i : {0, 17, 31}) {
        const ProgramRecord& slot = image->programs[i];
        EXPECT_EQ(FieldText(slot.name), "Slot " + std::to_string(i));
        EXPECT_EQ(Value(slot.fields[1]), i / 64.0f);
        EXPECT_TRUE(SameBytes(slot.fx1, FxInit()));
        EXPECT_TRUE(SameBytes(slot.fx2, FxInit()));
        EXPECT_EQ(FieldText(slot.soundName), "Init Program");
        EXPECT_EQ(Value(slot.infoTypeId), -1);
    }
    // Version 0x01000000 keeps the stored trailer values, unlike version 0 below.
    EXPECT_EQ(Value(image->currentProgram), 5u);
    EXPECT_EQ(Value(image->modified), 1u);
    EXPECT_EQ(FieldText(image->editBuffer.name), "Edit");
    EXPECT_EQ(Value(image->editBuffer.fields[1]), 0.9f);
    EXPECT_TRUE(SameBytes(image->editBuffer.fx1, FxInit()));
    EXPECT_EQ(FieldText(image->editBuffer.soundName), "Init Program");
    EXPECT_EQ(FieldText(image->savedEditBuffer.name), "Saved");
    EXPECT_EQ(FieldText(image->savedEditBuffer.soundName), "Init Program");
}

TEST_F(BankUpgradeTest, FirstLayoutOfVersionZeroRebuildsBothBuffers)
{
    const std::vector<uint8_t> bank = OldLayoutBank(0, 2048);
    ASSERT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
    // For version 0, both buffers become InitProgram, currentProgram goes to 0 and reserved89900
    // to 1, the same outcome CheckAllData gives for version 591000, even though this block holds
    // marked buffers.
    EXPECT_TRUE(SameBytes(image->editBuffer, InitProgram()));
    EXPECT_TRUE(SameBytes(image->savedEditBuffer, InitProgram()));
    EXPECT_EQ(Value(image->currentProgram), 0u);
    EXPECT_EQ(Value(image->reserved89900), 1u);
    EXPECT_EQ(FieldText(image->programs[4].soundName), "Init Program");
    EXPECT_TRUE(SameBytes(image->programs[4].fx2, FxInit()));
}

TEST_F(BankUpgradeTest, SecondLayoutKeepsEffectProgramsAndResetsInformation)
{
    const std::vector<uint8_t> bank = OldLayoutBank(0x02000100, 2640);
    ASSERT_EQ(bank.size(), 91824u);
    ASSERT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
    for (int i : {0, 31}) {
        const ProgramRecord& slot = image->programs[i];
        EXPECT_EQ(FieldText(slot.name), "Slot " + std::to_string(i));
        EXPECT_EQ(Value(slot.fx1.param[9]), 0.75f);
        EXPECT_EQ(FieldText(slot.soundName), "Init Program");
        // reserved2644 lies inside bytes 2,640 to 2,647, which the information reset fills with
        // 0xFF.
        EXPECT_EQ(Value(slot.reserved2644), -1);
    }
    EXPECT_EQ(Value(image->currentProgram), 5u);
    EXPECT_EQ(FieldText(image->editBuffer.name), "Edit");
    EXPECT_EQ(Value(image->editBuffer.fx1.param[9]), 0.75f);
    EXPECT_EQ(FieldText(image->savedEditBuffer.name), "Saved");
    EXPECT_EQ(FieldText(image->savedEditBuffer.soundName), "Init Program");
}

TEST_F(BankUpgradeTest, BuffersAndGlobalValuesAreSanitisedButSlotsAreNot)
{
    auto source = std::make_unique<AllDataChunk>();
    std::vector<uint8_t> bank = CurrentBank();
    // Copying the serialised bank into a struct lets the test write bad values by field name and
    // then serialise it again.
    std::memcpy(source.get(), bank.data(), bank.size());
    source->global.masterTune = std::nanf("");
    source->global.switches[2] = 3.0f;
    source->editBuffer.fields[7] = -INFINITY;
    // The edit-buffer sanitising drops the cable {40, 1}, leaving none.
    source->editBuffer.cables[0] = {40, 1, 0, 0};
    source->savedEditBuffer.fields[7] = NAN;
    source->programs[2].fields[7] = NAN;
    bank = Bytes(*source);
    ASSERT_TRUE(UpgradeBankBlock(bank.data(), bank.size(), *image));
    // A NaN master tune becomes 0, and switches[2] at 3 is clamped to 1.
    EXPECT_EQ(Value(image->global.masterTune), 0.0f);
    EXPECT_EQ(Value(image->global.switches[2]), 1.0f);
    EXPECT_EQ(Value(image->editBuffer.fields[7]), 0.0f);
    EXPECT_EQ(CountCables(image->editBuffer.cables), 0);
    EXPECT_EQ(Value(image->savedEditBuffer.fields[7]), 0.0f);
    // A slot is sanitised when it is copied into the edit buffer.
    EXPECT_TRUE(std::isnan(image->programs[2].fields[7]));
    // The test sanitises a copy, as a selection would, to show the stored slot value is only
    // repaired on the way into a buffer.
    ProgramRecord selected = image->programs[2];
    SanitiseProgramRecord(selected);
    EXPECT_EQ(Value(selected.fields[7]), 0.0f);
}
