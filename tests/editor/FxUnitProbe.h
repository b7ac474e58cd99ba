#pragma once
// What the effect editor tests read of an effect unit, behind plain
// functions: the unit's records share names with the plug-in's own, so the
// tests that hold the plug-in never include the unit's header.

#include <cstdint>
#include <string>

namespace pelm::z4410 {
class CZ4410FxVst;
}  // namespace pelm::z4410

namespace halvo::test::fxprobe {

using pelm::z4410::CZ4410FxVst;

uint32_t EffectType(CZ4410FxVst* unit);
std::string ProgramName(CZ4410FxVst* unit);
int32_t Program(CZ4410FxVst* unit);
// The edit buffer as committed (what Ctrl+click returns to).
float SavedParam(CZ4410FxVst* unit, int32_t index);
uint32_t StoredEffectType(CZ4410FxVst* unit, int32_t program);
std::string StoredProgramName(CZ4410FxVst* unit, int32_t program);
bool IsHostTandrel(CZ4410FxVst* unit);
// Global setting 8 on: the panels' controls take the keyboard focus when clicked.
void SetKeyboardSetting(CZ4410FxVst* unit);

}  // namespace halvo::test::fxprobe
