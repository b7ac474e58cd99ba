// The install step puts the factory content under the common data folder, and
// the sound library finds it there on first run: every sound, in order, in
// its bank, with its type and texts.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FactorySandbox.h"
#include "library/HalvoBrowserDatasource.h"
#include "library/SoundTagTable.h"
#include "tools/factory/FactoryPresets.h"

namespace halvo::test {
namespace {

using namespace pelm::synth;
using namespace pelm::synth::factory;
using pelm::synth::halvo::HalvoBrowserDatasource;
namespace fs = std::filesystem;

// One sound as the library must report it, built from the preset designs rather than read from the
// install.
struct ExpectedSound {
    std::string name;  // file name without extension
    std::string bank;
    int32_t typeId;
    std::string infoName;
    std::string infoText;
};

// What the library must list: the factory sounds in their numbered order, then
// the template (digits sort before letters).
std::vector<ExpectedSound> ExpectedSounds() {
    std::vector<ExpectedSound> sounds;
    int number = 0;
    for (const BankDesign& bank : FactoryBanks())
        for (const PresetDesign& design : bank.presets) {
            // The number runs on across banks rather than restarting in each, and cutting the last
            // four characters drops the ".fxp" that the path check adds back.
            const std::string file = PresetFileName(++number, design.name);
            sounds.push_back({file.substr(0, file.size() - 4), bank.name, design.typeId, design.name, design.hint});
        }
    // The template is listed last with type id -1 and no info text.
    sounds.push_back({"Init Program", "Template", -1, "Init Program", ""});
    return sounds;
}

class FactoryInstallTest : public ::testing::Test {
protected:
    // Each test gets a freshly installed sandbox; the install log is shown only when the install
    // fails.
    void SetUp() override {
        std::string log;
        ASSERT_TRUE(sandbox.InstallFactoryContent(log)) << log;
    }

    FactorySandbox sandbox;
};

TEST_F(FactoryInstallTest, TheLibraryListsEveryInstalledSoundInOrder) {
    // The library scans the sandbox's data folder when it is built, which counts as its first run.
    HalvoBrowserDatasource library("Halvo");
    const std::vector<ExpectedSound> expected = ExpectedSounds();
    // The count includes the template, so it is one more than the number of designed sounds.
    ASSERT_EQ(library.GetSoundCount(), static_cast<int32_t>(expected.size()));

    std::vector<std::string> banks;
    for (const BankDesign& bank : FactoryBanks()) banks.push_back(bank.name);
    banks.push_back("Template");
    // The user bank folder made by this first scan is listed from the next one on.
    ASSERT_EQ(library.GetBankCount(), static_cast<int32_t>(banks.size()));
    // Bank indices follow the design order, with Template after the factory banks.
    for (size_t i = 0; i < banks.size(); ++i) EXPECT_EQ(library.GetBankName(static_cast<int32_t>(i)), banks[i]);

    const fs::path presets = sandbox.ProductFolder() / "Presets";
    for (size_t i = 0; i < expected.size(); ++i) {
        SoundInfoRecord record;
        ASSERT_TRUE(library.GetSoundInfo(static_cast<int32_t>(i), record));
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(record.name, expected[i].name);
        EXPECT_EQ(library.GetBankName(static_cast<int32_t>(record.bankIndex)), expected[i].bank);
        EXPECT_EQ(record.path, (presets / expected[i].bank / (expected[i].name + ".fxp")).string());
        EXPECT_EQ(record.typeId, expected[i].typeId);
        EXPECT_EQ(record.typeText, GetSoundTagNameById(expected[i].typeId));
        EXPECT_EQ(record.infoName, expected[i].infoName);
        EXPECT_EQ(record.infoText, expected[i].infoText);
    }
}

TEST_F(FactoryInstallTest, EveryTagOfTheTableListsSounds) {
    HalvoBrowserDatasource library("Halvo");
    std::vector<int> perType(static_cast<size_t>(GetSoundTagCount()), 0);
    SoundInfoRecord record;
    // The loop ends at the first index GetSoundInfo rejects, so the count comes from the library
    // rather than from the designs.
    for (int32_t i = 0; library.GetSoundInfo(i, record); ++i) {
        const int32_t index = library.FindTypeIndex(record.typeId);
        // A negative index means the sound's type is missing from the tag table; the sound's name
        // is printed with the failure.
        ASSERT_GE(index, 0) << record.name;
        ++perType[static_cast<size_t>(index)];
    }
    // Every tag in the table must have at least three sounds.
    for (int32_t i = 0; i < GetSoundTagCount(); ++i) EXPECT_GE(perType[static_cast<size_t>(i)], 3) << GetSoundTagName(i);
}

TEST_F(FactoryInstallTest, BothEditionsGetTheirOwnContentOfTheBuildTree) {
    const fs::path startupBank = fs::path(HALVO_FACTORY_DATA_DIR) / "Effects" / "Ostrel.fxb";
    size_t fxSounds = 0;
    for (const char* product : {"Halvo", "HalvoFX"}) {
        SCOPED_TRACE(product);
        // Each edition's built content sits in a sibling of the factory data folder, named after
        // the product.
        const fs::path built = fs::path(HALVO_FACTORY_DATA_DIR).parent_path() / product;
        const std::vector<fs::path> builtFiles = ProgramFilesBelow(built / "Presets");
        ASSERT_FALSE(builtFiles.empty());
        // After the loop this holds the file count of the last product, HalvoFX, which the final
        // check compares with that edition's library.
        fxSounds = builtFiles.size();
        const fs::path installed = sandbox.ProductFolder(product);
        const std::vector<fs::path> installedFiles = ProgramFilesBelow(installed / "Presets");
        ASSERT_EQ(installedFiles.size(), builtFiles.size());
        for (size_t i = 0; i < builtFiles.size(); ++i) {
            // Both lists come from ProgramFilesBelow in the same order, so entries at the same
            // index must have the same relative path.
            EXPECT_EQ(fs::relative(installedFiles[i], installed), fs::relative(builtFiles[i], built));
            // 2805 bytes is a 60-byte header plus the program record, so the size assertion that
            // follows also pins the record at 2745 bytes.
            EXPECT_EQ(fs::file_size(installedFiles[i]), 2805u) << installedFiles[i];
            const std::vector<uint8_t> bytes = ReadBytes(installedFiles[i]);
            EXPECT_EQ(bytes, ReadBytes(builtFiles[i])) << installedFiles[i];
            // The effect-input edition's sounds have its input on, the instrument's off.
            ProgramRecord record{};
            ASSERT_EQ(bytes.size(), 60 + sizeof record);
            // The record is copied out rather than cast in place, because offset 60 in the byte
            // buffer need not suit the record's alignment.
            std::memcpy(&record, bytes.data() + 60, sizeof record);
            const float on = std::string(product) == "HalvoFX" ? 1.0f : 0.0f;
            EXPECT_EQ(record.fields[77], on) << installedFiles[i];
            EXPECT_EQ(record.fields[78], on) << installedFiles[i];
            // The four bytes at offset 16 must hold a different id for each edition.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 16, 4),
                      std::string(product) == "HalvoFX" ? "ZWDE" : "ZWDS");
        }
        EXPECT_EQ(ReadBytes(installed / "Effects" / "Ostrel.fxb"), ReadBytes(startupBank));
    }
    HalvoBrowserDatasource fxLibrary("HalvoFX");
    // The effect-input edition's library must list exactly the program files built for it.
    EXPECT_EQ(fxLibrary.GetSoundCount(), static_cast<int32_t>(fxSounds));
}

}  // namespace
}  // namespace halvo::test
