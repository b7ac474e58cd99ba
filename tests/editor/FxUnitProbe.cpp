/*
 * Plain functions that read and set an effect unit's type, program, names, saved and stored
 * parameters and global settings, each forwarding to one FxUnit call. Name getters copy into a
 * zeroed local buffer and return it as a string. The global-setting calls hold the unit's entry
 * lock with std::lock_guard for the whole call.
 */
#include "FxUnitProbe.h"

#include <mutex>

#include "effects/FxUnit.h"

namespace halvo::test::fxprobe {

uint32_t EffectType(FxUnit* unit) { return unit->GetEffectType(); }

std::string ProgramName(FxUnit* unit)
{
    // The zero-filled buffer ends the returned string at the first NUL, even if the unit writes
    // nothing.
    char name[64] = {};
    unit->getProgramName(name);
    return name;
}

int32_t Program(FxUnit* unit) { return unit->getProgram(); }
float SavedParam(FxUnit* unit, int32_t index) { return unit->GetSavedEditBuffer().param[index]; }
uint32_t StoredEffectType(FxUnit* unit, int32_t program) { return unit->GetStoredProgram(program).effectId; }

std::string StoredProgramName(FxUnit* unit, int32_t program)
{
    char name[32] = {};
    unit->GetProgramNameAt(program, name, 17, false);
    return name;
}

bool IsHostTandrel(FxUnit* unit) { return unit->IsHostTandrel(); }

// Global setting 8 is set to 1 under the entry lock, with true passed as the third argument.
void SetKeyboardSetting(FxUnit* unit)
{
    std::lock_guard<pelm::synth::FxUnitLock> lock(unit->EntryLock());
    unit->SetGlobalSetting(8, 1, true);
}

float StoredParam(FxUnit* unit, int32_t index)
{
    // Looks up the stored program by the unit's current program number.
    return unit->GetStoredProgram(unit->getProgram()).param[index];
}

std::string DModSourceName(FxUnit* unit, int32_t source)
{
    char name[64] = {};
    unit->GetDModSourceName(source, name);
    return name;
}

int32_t DModController(FxUnit* unit, int32_t setting)
{
    std::lock_guard<pelm::synth::FxUnitLock> lock(unit->EntryLock());
    return unit->GetGlobalSetting(setting);
}

void SetDModController(FxUnit* unit, int32_t setting, int32_t controller)
{
    std::lock_guard<pelm::synth::FxUnitLock> lock(unit->EntryLock());
    unit->SetGlobalSetting(setting, controller, true);
}

}  // namespace halvo::test::fxprobe
