#pragma once
// Turns the factory sound designs into program records and program files, the
// way the plug-in itself writes them: the init program, each parameter through
// its own setter, cables appended to the cable list, both effect programs, the
// information fields, then the program-file container around the record. Each
// record is what the plug-in holds once it has loaded it, so a file loads and
// saves back unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/StateRecords.h"
#include "tools/factory/FactoryFxPrograms.h"
#include "tools/factory/FactoryPresetDesign.h"

namespace pelm::synth::factory {

inline constexpr const char* kPresetsFolder = "Presets";
inline constexpr const char* kEffectsFolder = "Effects";
inline constexpr const char* kStartupBankFileName = "Ostrel.fxb";
// The template the plug-in loads over its init program at start-up, if present.
inline constexpr const char* kTemplateFolder = "Template";
inline constexpr const char* kTemplateProgramName = "Init Program";

struct ProgramFile {
    std::string bank;      // folder below the preset root
    std::string fileName;  // "NN Name.fxp"
    ProgramRecord record;
    std::vector<uint8_t> bytes;  // the whole file
};

// "NN Name.fxp": the sound's number through all banks, from 1.
std::string PresetFileName(int number, const std::string& name);

// Completes the plug-in's init program with the effect unit's init program
// (what the plug-in does at start-up) and builds one sound on it. Readings
// that no value shows, unknown parameters or jacks, cables that reuse a jack,
// texts too long for their fields and a record that the plug-in's reader
// would change are errors. An effect setting the unit cannot take (a parameter
// it does not have, a reading its value text does not show) leaves that
// parameter at the effect's default and is a warning.
bool BuildPresetRecord(const PresetDesign& design, FxProgramMaker& fx, ProgramRecord& record,
                       std::vector<std::string>& errors, std::vector<std::string>& warnings);
// The init program, as loading settles it, with its information filled in: the template file.
bool BuildTemplateRecord(FxProgramMaker& fx, ProgramRecord& record, std::vector<std::string>& errors);

// Every factory sound in bank order, then the template.
bool BuildFactoryProgramFiles(FxProgramMaker& fx, std::vector<ProgramFile>& files, std::vector<std::string>& errors,
                              std::vector<std::string>& warnings);

// Makes the files the effect-input edition's copies: both input switches on in
// every program (its input is heard after any factory program load) and its
// own file id in the container.
void SwitchInputOn(std::vector<ProgramFile>& files);

// Writes the files below productFolder/Presets, replacing the bank folders it
// writes into so that sounds removed from the factory set do not linger.
bool WriteProgramFiles(const std::string& productFolder, const std::vector<ProgramFile>& files, std::string& error);

}  // namespace pelm::synth::factory
