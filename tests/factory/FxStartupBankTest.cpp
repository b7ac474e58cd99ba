// The effect units' start-up bank: written by the unit's own bank writer, it
// loads into a unit and offers every effect type, each with its settings.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FactorySandbox.h"
#include "effects/FxUnit.h"
#include "effects/EffectTypeTable.h"
#include "support/MiniHost.h"
#include "tools/factory/FactoryFxPrograms.h"

namespace halvo::test {
namespace {

using namespace pelm::synth;
using namespace pelm::synth::factory;

// Adapts the unit's factory function to the entry signature that MiniHost expects.
AEffect* UnitEntry(audioMasterCallback callback) { return CreateFxUnit(callback); }

class FxStartupBankTest : public ::testing::Test {
protected:
    // Each test gets a freshly opened unit, and the later tests assume both checks here passed.
    void SetUp() override {
        ASSERT_NE(host.Open(), nullptr);
        unit = FxUnitFromAEffect(host.effect());
        ASSERT_NE(unit, nullptr);
    }

    // Returns the display text from a zeroed 64-byte buffer, so text shorter than the buffer is
    // always terminated.
    std::string Display(int32_t index) {
        char text[64] = {};
        unit->getParameterDisplay(index, text);
        return text;
    }

    FactorySandbox sandbox;
    MiniHost host{UnitEntry};
    FxUnit* unit = nullptr;
};

// Program n must use effect type n, so a bank slot's index is also its effect type's index.
TEST_F(FxStartupBankTest, OneProgramPerEffectTypeInTableOrder) {
    const std::vector<FxProgramDesign>& programs = StartupBankPrograms();
    ASSERT_EQ(programs.size(), static_cast<size_t>(kEffectTypeCount));
    for (int32_t n = 0; n < kEffectTypeCount; ++n) {
        EXPECT_EQ(programs[static_cast<size_t>(n)].effectType, n);
        EXPECT_LE(programs[static_cast<size_t>(n)].name.size(), 16u) << programs[static_cast<size_t>(n)].name;
    }
}

TEST_F(FxStartupBankTest, TheWrittenBankLoadsAndShowsEveryEffectType) {
    const std::filesystem::path path = sandbox.Root() / "Ostrel.fxb";
    FxProgramMaker maker;
    std::vector<std::string> problems;
    ASSERT_TRUE(maker.WriteBank(StartupBankPrograms(), path.string(), problems));
    // The written size must be 160 bytes plus one FxBankChunk.
    EXPECT_EQ(std::filesystem::file_size(path), 160u + sizeof(FxBankChunk));

    // After loading, the unit must have program 0 selected.
    ASSERT_TRUE(unit->LoadFxFile(path.c_str(), false));
    EXPECT_EQ(unit->getProgram(), 0);
    for (int32_t n = 0; n < kEffectTypeCount; ++n) {
        SCOPED_TRACE(EffectTypeTable[n].longName);
        const FxProgramRecord& stored = unit->GetStoredProgram(n);
        EXPECT_EQ(stored.effectId, EffectIdFromIndex(n));
        EXPECT_EQ(std::string(stored.name), StartupBankPrograms()[static_cast<size_t>(n)].name);
        // Selecting each stored program must switch the unit to that program's effect type, whose
        // long name parameter 15 then displays.
        unit->SelectProgram(n);
        EXPECT_EQ(unit->GetEffectType(), EffectIdFromIndex(n));
        EXPECT_EQ(Display(15), EffectTypeTable[n].longName);
    }
    // The slots after the effect types keep the unit's init program.
    for (int32_t slot = kEffectTypeCount; slot < kStartupBankProgramCount; ++slot) {
        EXPECT_EQ(unit->GetStoredProgram(slot).effectId, kNoEffectId);
        EXPECT_STREQ(unit->GetStoredProgram(slot).name, "Init Program");
    }
}

TEST_F(FxStartupBankTest, TheBuildTreeBankIsTheOneTheToolWrites) {
    // The bank stored in the build tree must equal a fresh write byte for byte. Changing
    // StartupBankPrograms() therefore means writing that bank again.
    const std::filesystem::path built = std::filesystem::path(HALVO_FACTORY_DATA_DIR) / "Effects" / "Ostrel.fxb";
    const std::filesystem::path fresh = sandbox.Root() / "Ostrel.fxb";
    FxProgramMaker maker;
    std::vector<std::string> problems;
    ASSERT_TRUE(maker.WriteBank(StartupBankPrograms(), fresh.string(), problems));
    EXPECT_EQ(ReadBytes(built), ReadBytes(fresh));
}

// Every setting of an effect type names one of its
// parameters and a reading its value text shows, and the program keeps it.
TEST_F(FxStartupBankTest, EverySettingOfACarriedEffectTypeHolds) {
    FxProgramMaker maker;
    // Problems count as failures even when Make succeeds. Each program is then loaded into the
    // unit as a chunk, which must take it and switch to its effect type.
    for (const FxProgramDesign& design : FactoryFxPrograms()) {
        FxProgramBytes program{};
        std::vector<std::string> problems;
        ASSERT_TRUE(maker.Make(design, program, problems)) << design.name;
        for (const std::string& problem : problems) ADD_FAILURE() << problem;

        FxProgramRecord record{};
        std::memcpy(&record, program.data(), sizeof record);
        EXPECT_EQ(record.effectId, EffectIdFromIndex(design.effectType)) << design.name;
        EXPECT_EQ(std::string(record.name), design.name);
        ASSERT_TRUE(unit->SetChunk(&record, static_cast<int32_t>(sizeof record), true));
        EXPECT_EQ(unit->GetEffectType(), EffectIdFromIndex(design.effectType)) << design.name;
    }
}

}  // namespace
}  // namespace halvo::test
