/*
 * Turns the factory sound designs into program records and preset files. BuildPresetRecord starts
 * each record from the init program and applies the design's readings. It then resettles every
 * parameter as a load would, checks that the readings still hold, and adds the cables, both effect
 * programs, the names and the type. Last, it checks that the plug-in's reader leaves the record
 * unchanged. Most steps append to shared error and warning lists and carry on, so one run reports
 * every problem in the set. BuildFactoryProgramFiles numbers the sounds through all banks and adds
 * the template, and WriteProgramFiles recreates each bank folder on disk.
 */
#include "tools/factory/FactoryPresets.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/JackIds.h"
#include "library/SoundTagTable.h"
#include "plugin/Edition.h"
#include "plugin/PresetFiles.h"
#include "plugin/RecordParamHost.h"
#include "plugin/SynthParamTable.h"
#include "tools/factory/ValueReading.h"

namespace pelm::synth::factory {

namespace {

// The program name width; BuildPresetRecord rejects longer design names.
constexpr size_t kProgramNameChars = 16;
// Room for the longest value text plus its terminating zero.
constexpr size_t kValueTextBytes = kSynthParamTextMax + 1;
constexpr int kCableStyles = 4;

// Effect program bytes are copied straight into an FxProgramRecord, so the two sizes must match.
static_assert(sizeof(FxProgramRecord) == kFxProgramBytes);

// A linear search of the parameter table by exact name. It returns -1 for an empty or unknown
// name, which ApplySettings reports and CheckReadings skips.
int FindSynthParam(const std::string& name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kSynthParamCount; ++i)
        if (name == SynthParamTable[static_cast<size_t>(i)].name) return i;
    return -1;
}

// Gives the panel text for a value, formatted with the default modulation controllers into a
// buffer that starts zeroed.
std::string SynthValueText(int index, float value) {
    char text[kValueTextBytes] = {};
    FormatSynthParamValue(index, value, kDefaultModControllers, text);
    return text;
}

float ParamValue(const ProgramRecord& record, int index) {
    // Reads a parameter from the record's field block, found by its byte offset inside
    // ProgramRecord.
    const auto* fields = reinterpret_cast<const unsigned char*>(&record) + offsetof(ProgramRecord, fields);
    return GetSynthParamFromFields(index, fields, -1);
}

// Maps an engine jack id to its panel position, which is the index the cable slots store. It
// returns -1 when no panel jack carries that id.
int PanelJackOf(int32_t engineJack) {
    for (int panel = 0; panel < kPanelJackCount; ++panel)
        if (JackDspIdTable[static_cast<size_t>(panel)] == engineJack) return panel;
    return -1;
}

void ApplySettings(const PresetDesign& design, ProgramRecord& record, std::vector<std::string>& errors) {
    RecordParamHost host(record);
    for (const SynthSetting& setting : design.settings) {
        const std::string where = design.name + ": " + setting.param;
        const int index = FindSynthParam(setting.param);
        if (index < 0) {
            errors.push_back(where + ": no such parameter");
            continue;
        }
        // Searches for the value whose text matches the reading, so designs can be written as the
        // panel shows them rather than as raw values.
        const std::optional<float> value =
            FindValueForReading([index](float v) { return SynthValueText(index, v); }, setting.reading);
        if (!value) {
            errors.push_back(where + ": no value reads \"" + setting.reading + "\"");
            continue;
        }
        host.SetSynthParam(index, *value, 0);
    }
}

// Loading a program sends every parameter through its setter again, which
// snaps stepped values the init program stores off their steps. Doing the
// same here makes each record what the plug-in holds once it has loaded it.
void SettleAsLoaded(ProgramRecord& record) {
    RecordParamHost host(record);
    for (int index = 0; index < kLoadedSynthParamCount; ++index) host.SetSynthParam(index, ParamValue(record, index), 0);
}

// A later setting may move an earlier one (fewer poly voices limit the unison
// count, two routes never share a source): every reading must hold at the end.
void CheckReadings(const PresetDesign& design, const ProgramRecord& record, std::vector<std::string>& errors) {
    for (const SynthSetting& setting : design.settings) {
        const int index = FindSynthParam(setting.param);
        if (index < 0) continue;
        // Texts are compared with blanks removed, so spacing differences in a reading do not
        // count.
        const std::string stored = SynthValueText(index, ParamValue(record, index));
        if (WithoutBlanks(stored) != WithoutBlanks(setting.reading))
            errors.push_back(design.name + ": " + setting.param + " reads \"" + stored + "\", not \"" + setting.reading +
                             "\"");
    }
}

void ApplyCables(const PresetDesign& design, ProgramRecord& record, std::vector<std::string>& errors) {
    bool used[kPanelJackCount] = {};
    // New cables are placed after the ones the record already holds.
    int count = CountCables(record.cables);
    for (const CableDesign& cable : design.cables) {
        const int from = PanelJackOf(cable.output);
        const int to = PanelJackOf(cable.input);
        // Both ids must name panel jacks, and the cable must run from an output to an input. A
        // reversed pair is rejected, not flipped.
        if (from < 0 || to < 0 || !IsOutputJack(cable.output) || !IsInputJack(cable.input)) {
            errors.push_back(design.name + ": a cable must join an output to an input");
            continue;
        }
        if (used[from] || used[to]) {
            errors.push_back(design.name + ": a jack takes one cable");
            continue;
        }
        if (count >= kCableCount) {
            errors.push_back(design.name + ": too many cables");
            continue;
        }
        used[from] = used[to] = true;
        // Each slot stores the output panel jack, the input panel jack, a style cycling 0 to 3 by
        // slot, and 0. For example, the third cable gets style 2.
        record.cables[count] = {static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                static_cast<uint8_t>(count % kCableStyles), 0};
        ++count;
    }
}

// The named factory program (the unit's init program for ""), with its Output
// Gain replaced when outputGain is a reading.
bool MakeFxProgram(const std::string& name, const std::string& outputGain, FxProgramMaker& fx,
                   FxProgramRecord& program, const std::string& where, std::vector<std::string>& errors,
                   std::vector<std::string>& warnings) {
    FxProgramBytes bytes = fx.InitProgram();
    // An Output Gain needs a program to sit in. With no name, the unit keeps its init program
    // untouched.
    if (name.empty() && !outputGain.empty()) {
        errors.push_back(where + ": an Output Gain for an effect unit without a program");
        return false;
    }
    if (!name.empty()) {
        const FxProgramDesign* found = FindFactoryFxProgram(name);
        if (found == nullptr) {
            errors.push_back(where + ": no effect program \"" + name + "\"");
            return false;
        }
        FxProgramDesign design = *found;
        // The trim is appended to a copy, so the shared factory design is left unchanged.
        if (!outputGain.empty()) design.settings.push_back(Reading("Output Gain", outputGain));
        std::vector<std::string> problems;
        if (!fx.Make(design, bytes, problems)) {
            errors.push_back(where + ": effect program \"" + name + "\" could not be made");
            return false;
        }
        // The sound's own level trim must take: left at the default it would
        // not sound at the level it was set to.
        for (const std::string& problem : problems)
            (!outputGain.empty() && problem.find("Output Gain") != std::string::npos ? errors : warnings)
                .push_back(where + ": " + problem);
    }
    // Also reached with an empty name, in which case the unit's init program is copied.
    std::memcpy(&program, bytes.data(), bytes.size());
    return true;
}

bool FitsField(const std::string& text, size_t width) { return text.size() <= width; }

bool IsPlainName(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Rejects control bytes, non-ASCII bytes and the characters common file systems refuse,
        // because the name becomes a file or folder name. An empty name also fails.
        if (byte < 32 || byte > 126 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    }
    return !text.empty();
}

void FillInformation(ProgramRecord& record, const std::string& name, int32_t typeId, const std::string& hint) {
    SetFieldText(record.name, name.c_str());
    SetFieldText(record.soundName, name.c_str());
    SetFieldText(record.infoName, name.c_str());
    SetFieldText(record.infoText, hint.c_str());
    record.infoTypeId = typeId;
    record.reserved2644 = -1;
    SetFieldText(record.infoTypeName, GetSoundTagNameById(typeId).c_str());
}

// The plug-in's program reader must take the record exactly as it stands.
void CheckAsReaderSeesIt(const std::string& name, const ProgramRecord& record, std::vector<std::string>& errors) {
    ProgramRecord read{};
    // The record is read back through the upgrade path and must come out identical byte for byte.
    if (!UpgradeProgramBlock(&record, sizeof record, read) || std::memcmp(&read, &record, sizeof record) != 0)
        errors.push_back(name + ": the plug-in's reader would change the record");
}

void StartFromInitProgram(FxProgramMaker& fx, ProgramRecord& record) {
    const FxProgramBytes init = fx.InitProgram();
    FxProgramRecord fxInit{};
    std::memcpy(&fxInit, init.data(), init.size());
    CompleteInitProgramTemplate(fxInit);
    record = InitProgramTemplate();
}

// The slot positions the plug-in writes into the programs it hands its units.
void MarkFxSlots(ProgramRecord& record) {
    record.fx1.param[kFxUnitSlotParam] = 0.0f;
    record.fx2.param[kFxUnitSlotParam] = 1.0f;
}

// Wraps the record in a program file labelled with its name, using kHalvoFileId unless another id
// is given.
std::vector<uint8_t> ProgramFileBytes(const ProgramRecord& record, uint32_t fileId = kHalvoFileId) {
    const std::string name = FieldText(record.name);
    return BuildFxFile(true, fileId, kFxProgramParamCount, name.c_str(), &record,
                       static_cast<uint32_t>(sizeof record));
}

}  // namespace

// Writes a zero-padded number and a space before the name. For example, 5 and "Sub Bass" give "05
// Sub Bass.fxp", and from 100 on the number takes three digits.
std::string PresetFileName(int number, const std::string& name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d ", number);
    return prefix + name + ".fxp";
}

bool BuildPresetRecord(const PresetDesign& design, FxProgramMaker& fx, ProgramRecord& record,
                       std::vector<std::string>& errors, std::vector<std::string>& warnings) {
    // Success means this call added no errors, since the list may already hold errors from other
    // sounds.
    const size_t errorsBefore = errors.size();
    if (!fx.IsReady()) {
        errors.push_back("no effect unit to make effect programs on");
        return false;
    }
    if (!IsPlainName(design.name) || !FitsField(design.name, kProgramNameChars))
        errors.push_back(design.name + ": the name must be plain ASCII of at most 16 characters");
    if (!FitsField(design.hint, sizeof record.infoText))
        errors.push_back(design.name + ": the hint is longer than 24 characters");
    if (GetSoundTagNameById(design.typeId).empty()) errors.push_back(design.name + ": unknown sound type");

    // The order matters. The settle follows the settings so it snaps them as a load would, and
    // readings are checked after it because that is what the plug-in will show. MarkFxSlots
    // follows the effect programs, because their whole-program copies would overwrite the slot
    // values.
    StartFromInitProgram(fx, record);
    ApplySettings(design, record, errors);
    SettleAsLoaded(record);
    CheckReadings(design, record, errors);
    ApplyCables(design, record, errors);
    MakeFxProgram(design.fx1, design.fx1OutputGain, fx, record.fx1, design.name, errors, warnings);
    MakeFxProgram(design.fx2, design.fx2OutputGain, fx, record.fx2, design.name, errors, warnings);
    MarkFxSlots(record);
    FillInformation(record, design.name, design.typeId, design.hint);
    CheckAsReaderSeesIt(design.name, record, errors);
    return errors.size() == errorsBefore;
}

bool BuildTemplateRecord(FxProgramMaker& fx, ProgramRecord& record, std::vector<std::string>& errors) {
    if (!fx.IsReady()) {
        errors.push_back("no effect unit to make effect programs on");
        return false;
    }
    const size_t errorsBefore = errors.size();
    StartFromInitProgram(fx, record);
    SettleAsLoaded(record);
    MarkFxSlots(record);
    FillInformation(record, kTemplateProgramName, -1, "");
    CheckAsReaderSeesIt(kTemplateProgramName, record, errors);
    return errors.size() == errorsBefore;
}

bool BuildFactoryProgramFiles(FxProgramMaker& fx, std::vector<ProgramFile>& files, std::vector<std::string>& errors,
                              std::vector<std::string>& warnings) {
    files.clear();
    const size_t errorsBefore = errors.size();
    int number = 0;
    for (const BankDesign& bank : FactoryBanks()) {
        if (!IsPlainName(bank.name)) errors.push_back(bank.name + ": not a plain folder name");
        for (const PresetDesign& design : bank.presets) {
            // Numbers run on across banks. With 16 sounds in the first bank, the second bank's
            // first sound becomes "17 Analog Kick.fxp".
            ProgramFile file{bank.name, PresetFileName(++number, design.name), {}, {}};
            // The file is kept even when its record fails; the failure shows only in the returned
            // result.
            BuildPresetRecord(design, fx, file.record, errors, warnings);
            file.bytes = ProgramFileBytes(file.record);
            files.push_back(std::move(file));
        }
    }
    // The template goes last, in its own folder, and takes no number.
    ProgramFile templateFile{kTemplateFolder, std::string(kTemplateProgramName) + ".fxp", {}, {}};
    BuildTemplateRecord(fx, templateFile.record, errors);
    templateFile.bytes = ProgramFileBytes(templateFile.record);
    files.push_back(std::move(templateFile));
    return errors.size() == errorsBefore;
}

void SwitchInputOn(std::vector<ProgramFile>& files) {
    for (ProgramFile& file : files) {
        // Every record, the template included, is switched and its bytes rebuilt under the other
        // file id, so bytes and record stay in step.
        halvo::SwitchInputOn(file.record);
        file.bytes = ProgramFileBytes(file.record, halvo::kEffectInputIdentity.fileId);
    }
}

bool WriteProgramFiles(const std::string& productFolder, const std::vector<ProgramFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(productFolder) / kPresetsFolder;
    std::error_code code;
    // All bank folders are removed first, so files from earlier runs do not linger. Removal errors
    // land in code and are not reported.
    for (const ProgramFile& file : files) fs::remove_all(root / file.bank, code);
    for (const ProgramFile& file : files) {
        const fs::path folder = root / file.bank;
        fs::create_directories(folder, code);
        const fs::path path = folder / file.fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        out.close();
        // Checked after close, so a failed flush also counts. The first failure stops the run, and
        // files written before it remain.
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

}  // namespace pelm::synth::factory
