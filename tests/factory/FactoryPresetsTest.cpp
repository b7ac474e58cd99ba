// The factory sounds as the builder makes them: complete, readable by the
// plug-in as they stand, typed over every sound tag, and the builder's own
// checks catch a design that does not say what it means.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "FactorySandbox.h"
#include "engine/JackIds.h"
#include "engine/ParamQuantise.h"
#include "library/ProgramFileFields.h"
#include "library/SoundTagTable.h"
#include "plugin/PresetFiles.h"
#include "plugin/SynthParamTable.h"
#include "tools/factory/FactoryPresets.h"

namespace halvo::test {
namespace {

using namespace pelm::synth;
using namespace pelm::synth::factory;

// Builds every factory file once for the whole suite and shares it through the static members
// below. Each test reads files by index: file i belongs to design i in Designs() order, and the
// template is the last file.
class FactoryPresetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fx = new FxProgramMaker;
        files = new std::vector<ProgramFile>;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        // Builder errors become test failures here, and warnings are dropped. built keeps the
        // builder's verdict so that the first test can assert on it.
        built = BuildFactoryProgramFiles(*fx, *files, errors, warnings);
        for (const std::string& error : errors) ADD_FAILURE() << error;
    }
    static void TearDownTestSuite() {
        delete files;
        delete fx;
    }

    // Flattens the banks in bank order and then preset order. That is the same order in which the
    // files are numbered and stored.
    static std::vector<const PresetDesign*> Designs() {
        std::vector<const PresetDesign*> designs;
        for (const BankDesign& bank : FactoryBanks())
            for (const PresetDesign& design : bank.presets) designs.push_back(&design);
        return designs;
    }

    // Reads a parameter's value through the table's record field index. A parameter whose field is
    // negative has no place in the record and reads 0.0f. For example, field 7 returns
    // record.fields[7].
    static float Field(const ProgramRecord& record, int param) {
        return SynthParamTable[static_cast<size_t>(param)].field >= 0
                   ? record.fields[SynthParamTable[static_cast<size_t>(param)].field]
                   : 0.0f;
    }

    inline static FxProgramMaker* fx = nullptr;
    inline static std::vector<ProgramFile>* files = nullptr;
    inline static bool built = false;
};

TEST_F(FactoryPresetsTest, EverySoundAndTheTemplateAreBuilt) {
    ASSERT_TRUE(built);
    // One file per design plus the template. With 40 designs, for example, there must be 41 files.
    ASSERT_EQ(files->size(), Designs().size() + 1);
    EXPECT_EQ(files->back().bank, "Template");
    EXPECT_EQ(files->back().fileName, "Init Program.fxp");
}

TEST_F(FactoryPresetsTest, FilesAreNumberedThroughAllBanksWithPlainNames) {
    std::set<std::string> names;
    const std::vector<const PresetDesign*> designs = Designs();
    for (size_t i = 0; i < designs.size(); ++i) {
        const std::string& file = (*files)[i].fileName;
        char number[16];
        // The number starts at 1 and has at least two digits. The third design, named "Pad", must
        // therefore be "03 Pad.fxp", and the hundredth would take three digits.
        std::snprintf(number, sizeof number, "%02d ", static_cast<int>(i) + 1);
        EXPECT_EQ(file, number + designs[i]->name + ".fxp");
        // Each character must lie from space to tilde, so control characters and bytes above 127
        // fail.
        EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](char c) { return c >= ' ' && c <= '~'; })) << file;
        EXPECT_LE(designs[i]->name.size(), 16u) << designs[i]->name;
        // Names must be unique across all banks, not just within one bank.
        EXPECT_TRUE(names.insert(designs[i]->name).second) << "two sounds named " << designs[i]->name;
    }
}

TEST_F(FactoryPresetsTest, EveryFileIsACurrentProgramFileTheReaderTakesAsItStands) {
    for (const ProgramFile& file : *files) {
        SCOPED_TRACE(file.fileName);
        ASSERT_EQ(file.bytes.size(), 2805u);
        FxFileHeader header;
        const uint8_t* chunk = nullptr;
        ASSERT_TRUE(ParseFxImage(file.bytes.data(), file.bytes.size(), true, AcceptsHalvoFileId, header, chunk));
        EXPECT_EQ(header.fxId, kHalvoFileId);
        EXPECT_EQ(header.count, 224);
        ASSERT_EQ(header.chunkSize, 2745u);
        // The file's chunk must be the builder's record byte for byte.
        EXPECT_EQ(std::memcmp(chunk, &file.record, sizeof file.record), 0);
        // The text starting at byte 28 of the file, read up to its first zero byte, must equal the
        // record's name.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes.data()) + 28), FieldText(file.record.name));

        ProgramRecord read{};
        ASSERT_TRUE(UpgradeProgramBlock(chunk, header.chunkSize, read));
        // Reading the chunk back must give the same bytes. A record that the reader would upgrade
        // or correct fails here.
        EXPECT_EQ(std::memcmp(&read, chunk, sizeof read), 0) << "the plug-in's reader changes the record";
    }
}

// Writes the files into a private sandbox and reads each one through the library's own field
// reader, not through the builder's structures.
TEST_F(FactoryPresetsTest, TheLibraryReadsTypeTypeTextAndNamesFromEveryFile) {
    FactorySandbox sandbox;
    std::string error;
    ASSERT_TRUE(WriteProgramFiles(sandbox.ProductFolder().string(), *files, error)) << error;
    const std::vector<const PresetDesign*> designs = Designs();
    for (size_t i = 0; i < files->size(); ++i) {
        const ProgramFile& file = (*files)[i];
        // The template is the file after the last design and has type -1, the name "Init Program"
        // and an empty hint.
        const bool isTemplate = i == designs.size();
        const int32_t typeId = isTemplate ? -1 : designs[i]->typeId;
        const std::string name = isTemplate ? "Init Program" : designs[i]->name;
        bool current = false;
        const ProgramFileFields fields = ReadProgramFileFields(
            (sandbox.ProductFolder() / "Presets" / file.bank / file.fileName).string(), &current);
        SCOPED_TRACE(file.fileName);
        EXPECT_TRUE(current);
        EXPECT_EQ(fields.typeId, typeId);
        EXPECT_EQ(fields.typeText, GetSoundTagNameById(typeId));
        EXPECT_EQ(fields.infoName, name);
        EXPECT_EQ(fields.infoText, isTemplate ? "" : designs[i]->hint);
        EXPECT_EQ(FieldText(file.record.soundName), name);
    }
}

TEST_F(FactoryPresetsTest, EverySoundTagHasAHandfulOfSounds) {
    std::map<int32_t, int> perTag;
    // The template's file is counted too, under its own type id.
    for (const ProgramFile& file : *files) ++perTag[file.record.infoTypeId];
    for (int32_t i = 0; i < GetSoundTagCount(); ++i)
        EXPECT_GE(perTag[GetSoundTagId(i)], 3) << GetSoundTagName(i);
    // Every table id is already a key, so a larger map can only mean a file whose type id is not
    // in the table.
    EXPECT_EQ(perTag.size(), static_cast<size_t>(GetSoundTagCount())) << "a type outside the tag table";
}

TEST_F(FactoryPresetsTest, NoTwoSoundsShareTheirPatch) {
    // Compares only the bytes from fields up to reserved452. Two sounds whose patch bytes are the
    // same therefore collide even when their names or hints differ.
    constexpr size_t kPatchBytes = offsetof(ProgramRecord, reserved452) - offsetof(ProgramRecord, fields);
    std::set<std::string> patches;
    for (const ProgramFile& file : *files) {
        const auto* begin = reinterpret_cast<const char*>(&file.record) + offsetof(ProgramRecord, fields);
        EXPECT_TRUE(patches.insert(std::string(begin, kPatchBytes)).second) << file.fileName;
    }
}

TEST_F(FactoryPresetsTest, CablesRunFromAnOutputToAnInputAndEachJackTakesOne) {
    const std::vector<const PresetDesign*> designs = Designs();
    int patched = 0;
    // Only design files are checked, so the template's cables are not counted here.
    for (size_t i = 0; i < designs.size(); ++i) {
        const ProgramRecord& record = (*files)[i].record;
        const int count = CountCables(record.cables);
        SCOPED_TRACE(designs[i]->name);
        // The record must hold exactly the design's cables in the same order, since the loop below
        // pairs record cable c with design cable c.
        ASSERT_EQ(count, static_cast<int>(designs[i]->cables.size()));
        std::set<int> jacks;
        for (int c = 0; c < count; ++c) {
            // jackA maps through JackDspIdTable to the design's output and jackB to its input.
            EXPECT_EQ(JackDspIdTable[record.cables[c].jackA], designs[i]->cables[static_cast<size_t>(c)].output);
            EXPECT_EQ(JackDspIdTable[record.cables[c].jackB], designs[i]->cables[static_cast<size_t>(c)].input);
            // One set holds both ends of all the cables of a record, so a jack used twice, by
            // either end, fails.
            EXPECT_TRUE(jacks.insert(record.cables[c].jackA).second);
            EXPECT_TRUE(jacks.insert(record.cables[c].jackB).second);
        }
        // Counts sounds with at least one cable. At least 8 sounds must use the patch panel.
        patched += count > 0;
    }
    EXPECT_GE(patched, 8) << "the patch panel sounds use their cables";
}

TEST_F(FactoryPresetsTest, EffectProgramsSitInTheirSlots) {
    for (const ProgramFile& file : *files) {
        SCOPED_TRACE(file.fileName);
        // Every file, the template included, must carry these values in both effect slots and a
        // nonzero version in each.
        EXPECT_EQ(file.record.fx1.param[13], 0.0f);
        EXPECT_EQ(file.record.fx2.param[13], 1.0f);
        EXPECT_GT(file.record.fx1.version, 0);
        EXPECT_GT(file.record.fx2.version, 0);
    }
}

TEST_F(FactoryPresetsTest, TheTemplateIsTheInitProgramWithItsInformation) {
    const ProgramRecord& record = files->back().record;
    const ProgramRecord& init = InitProgramTemplate();
    // Compares the shown text rather than raw floats, so a value that rounds to the same display
    // passes.
    for (int i = 0; i < kSynthParamCount; ++i) {
        char expected[kSynthParamTextMax + 1] = {};
        char actual[kSynthParamTextMax + 1] = {};
        FormatSynthParamValue(i, Field(init, i), kDefaultModControllers, expected);
        FormatSynthParamValue(i, Field(record, i), kDefaultModControllers, actual);
        EXPECT_STREQ(actual, expected) << SynthParamTable[static_cast<size_t>(i)].name;
    }
    // The cables and the first effect slot must match the init program byte for byte.
    EXPECT_EQ(std::memcmp(record.cables, init.cables, sizeof record.cables), 0);
    EXPECT_EQ(std::memcmp(&record.fx1, &init.fx1, sizeof record.fx1), 0);
    EXPECT_EQ(FieldText(record.name), "Init Program");
    // The template carries type -1, whose tag name is "No tag".
    EXPECT_EQ(record.infoTypeId, -1);
    EXPECT_EQ(FieldText(record.infoTypeName), "No tag");
}

// Sounds are made through the parameters' own setters: a poly sound asks for
// its layout and gets it, a mono one stays on one key.
TEST_F(FactoryPresetsTest, VoiceLayoutsAreTheOnesTheSoundsAskFor) {
    const std::vector<const PresetDesign*> designs = Designs();
    for (size_t i = 0; i < designs.size(); ++i) {
        const ProgramRecord& record = (*files)[i].record;
        bool poly = false;
        for (const SynthSetting& setting : designs[i]->settings)
            if (setting.param == "Poly Mode") poly = setting.reading == "Poly";
        SCOPED_TRACE(designs[i]->name);
        // The record's parameter 44 must be on exactly when the design asks for "Poly".
        EXPECT_EQ(NormToBool(Field(record, 44)), poly);
        if (poly) {
            EXPECT_GE(NormToStep(Field(record, 48), 32, 1), 8);
        }
        // Parameter 49's step on a 16-step scale may not exceed parameter 48's step on a 32-step
        // scale, for poly and mono sounds alike.
        EXPECT_LE(NormToStep(Field(record, 49), 16, 1), NormToStep(Field(record, 48), 32, 1));
    }
}

// what names the generated test, and error is a text that must appear somewhere in the builder's
// errors.
struct BuilderCase {
    const char* what;
    PresetDesign design;
    const char* error;
};

class PresetBuilderChecks : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(PresetBuilderChecks, RefuseADesignThatDoesNotSayWhatItMeans) {
    FxProgramMaker fx;
    ProgramRecord record{};
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // The build must fail. The expected text may appear in any one of the errors, because they are
    // joined and searched as one string.
    EXPECT_FALSE(BuildPresetRecord(GetParam().design, fx, record, errors, warnings));
    std::string all;
    for (const std::string& error : errors) all += error + "\n";
    EXPECT_NE(all.find(GetParam().error), std::string::npos) << all;
}

// Makes a design with type id 1 and an empty second effect program, so each case varies only what
// it passes.
PresetDesign Design(std::vector<SynthSetting> settings, std::vector<CableDesign> cables = {}, std::string fx1 = "",
                  std::string name = "Test Sound", std::string hint = "") {
    return {std::move(name), 1, std::move(hint), std::move(settings), std::move(cables), std::move(fx1), ""};
}

// The "fewer poly voices" case shows that checks follow the order of the settings: lowering Poly
// Voices to 02 after Unison Voices 04 is refused, even though the first 08 allowed it.
INSTANTIATE_TEST_SUITE_P(
    Builder, PresetBuilderChecks,
    ::testing::Values(
        BuilderCase{"unknown parameter", Design({{"VCO 3 Level", "5.00"}}), "no such parameter"},
        BuilderCase{"reading no value shows", Design({{"VCO 1 Waveform", "Sine"}}), "no value reads"},
        BuilderCase{"knob beyond its range", Design({{"LPF Cutoff", "11.00"}}), "no value reads"},
        BuilderCase{"unison above the poly count",
                    Design({{"Poly Mode", "Poly"}, {"Poly Voices", "02"}, {"Unison Voices", "04"}}),
                    "Unison Voices reads"},
        BuilderCase{"fewer poly voices after unison",
                    Design({{"Poly Voices", "08"}, {"Unison Voices", "04"}, {"Poly Voices", "02"}}),
                    "Unison Voices reads"},
        BuilderCase{"two routes on one source",
                    Design({{"EXT.Mod.Src.1", "EG 2"}, {"EXT.Mod.Src.2", "EG 2"}}), "EXT.Mod.Src.1 reads"},
        BuilderCase{"cable between two outputs", Design({}, {{kJackMgTriOut, kJackEg1Out}}), "output to an input"},
        BuilderCase{"jack with two cables",
                    Design({}, {{kJackMgTriOut, kJackVcoFreqIn}, {kJackEg1Out, kJackVcoFreqIn}}), "one cable"},
        BuilderCase{"unknown effect program", Design({}, {}, "Cathedral"), "no effect program"},
        BuilderCase{"level trim the unit cannot take",
                    [] {
                        PresetDesign d = Design({}, {}, "Concert Hall");
                        d.fx1OutputGain = "6.500";
                        return d;
                    }(),
                    "Output Gain: no value reads"},
        BuilderCase{"level trim without an effect program",
                    [] {
                        PresetDesign d = Design({});
                        d.fx2OutputGain = "3.000";
                        return d;
                    }(),
                    "without a program"},
        BuilderCase{"name too long", Design({}, {}, "", "Seventeen Letters"), "at most 16"},
        BuilderCase{"name that is no file name", Design({}, {}, "", "Lead/Bass"), "plain ASCII"},
        BuilderCase{"hint too long", Design({}, {}, "", "Test Sound", "A hint of twenty-five chr"), "hint"}),
    [](const ::testing::TestParamInfo<BuilderCase>& info) {
        // Test names may hold only letters, digits and underscores, so each other character
        // becomes an underscore. For example, "name too long" becomes "name_too_long".
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace halvo::test
