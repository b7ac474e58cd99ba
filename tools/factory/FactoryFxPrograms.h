#pragma once
// The effect programs of the factory content: one useful program per effect
// type for the effect units' start-up bank, and the variations the factory
// sounds use. Programs are made on a real effect unit: choosing the type loads
// its defaults, then named parameters are set to panel readings.
//
// This header carries no effect-unit types, so the synthesizer's record code
// can include it next to its own declarations.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/ports/FxUnitPort.h"

namespace pelm::synth::factory {

inline constexpr size_t kFxProgramBytes = kFxProgramRecordSize;
using FxProgramBytes = std::array<uint8_t, kFxProgramBytes>;

// One parameter of an effect program: its name as the unit shows it (a name
// the effect's own parameters share with a common one means the effect's), and
// the reading of its value text.
struct FxSetting {
    std::string param;
    std::string reading;
};

struct FxProgramDesign {
    std::string name;  // at most 16 characters: what the unit's program list shows
    int32_t effectType = 0;
    std::vector<FxSetting> settings;
};

FxSetting Reading(std::string param, std::string reading);

// The start-up bank's programs: entry n is effect type n, for all 22 types.
const std::vector<FxProgramDesign>& StartupBankPrograms();
// Every named effect program the factory sounds can take: the start-up bank's
// and a few variations.
const std::vector<FxProgramDesign>& FactoryFxPrograms();
const FxProgramDesign* FindFactoryFxProgram(const std::string& name);

// Programs the unit's start-up bank holds; the slots after the effect types
// keep the unit's init program.
inline constexpr int kStartupBankProgramCount = 128;

// A private effect unit on which programs are made.
class FxProgramMaker {
public:
    FxProgramMaker();
    ~FxProgramMaker();
    FxProgramMaker(const FxProgramMaker&) = delete;
    FxProgramMaker& operator=(const FxProgramMaker&) = delete;

    // False when the unit could not be created.
    bool IsReady() const;

    // The program a fresh unit holds in every slot ("Init Program", "No Effect").
    FxProgramBytes InitProgram() const;

    // Makes the program (once per name and settings; later calls hand out the same bytes and
    // report nothing). A setting whose parameter the effect does not have,
    // or whose reading no value shows, is left at the effect's default and
    // described in problems. False only when the unit is missing or the type
    // is not one of the 22.
    bool Make(const FxProgramDesign& design, FxProgramBytes& program, std::vector<std::string>& problems);

    // Stores the programs in slots 0, 1, ... of the unit, leaves every other
    // slot at the init program, selects slot 0 and writes the bank with the
    // unit's own bank-file writer.
    bool WriteBank(const std::vector<FxProgramDesign>& programs, const std::string& path,
                   std::vector<std::string>& problems);

private:
    struct Unit;
    std::unique_ptr<Unit> m_unit;
};

}  // namespace pelm::synth::factory
