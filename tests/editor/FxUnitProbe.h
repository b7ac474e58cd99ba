#pragma once
// What the effect editor tests read of an effect unit, behind plain
// functions: the unit's records share names with the plug-in's own, so the
// tests that hold the plug-in never include the unit's header.

#include <cstdint>
#include <string>

namespace pelm::synth {
class FxUnit;
}  // namespace pelm::synth

namespace halvo::test::fxprobe {

using pelm::synth::FxUnit;

uint32_t EffectType(FxUnit* unit);
std::string ProgramName(FxUnit* unit);
int32_t Program(FxUnit* unit);
// The edit buffer as committed (what Ctrl+click returns to).
float SavedParam(FxUnit* unit, int32_t index);
uint32_t StoredEffectType(FxUnit* unit, int32_t program);
std::string StoredProgramName(FxUnit* unit, int32_t program);
bool IsHostTandrel(FxUnit* unit);
// Global setting 8 on: the panels' controls take the keyboard focus when clicked.
void SetKeyboardSetting(FxUnit* unit);
// The current program as stored (what Ctrl+click returns to after a load).
float StoredParam(FxUnit* unit, int32_t index);
// The name of a modulation source (for 9..12: the controller of CC1..CC4).
std::string DModSourceName(FxUnit* unit, int32_t source);
// The controller of modulation source CC1..CC4 (setting 0..3).
int32_t DModController(FxUnit* unit, int32_t setting);
void SetDModController(FxUnit* unit, int32_t setting, int32_t controller);

}  // namespace halvo::test::fxprobe
