#pragma once
// What the unit-hosting tests ask of a real effect unit beyond its VST base.
// Kept in a translation unit of its own: the unit's record types and the
// plug-in's share names.

#include <cstdint>
#include <string>

struct AEffect;

namespace halvo::test {

// The editor's effect-type menu marks the next type change as the user's choice.
void MarkEffectChosenByUser(AEffect* unit);
uint32_t UnitEffectId(AEffect* unit);
uint32_t EffectIdOfType(int32_t typeIndex);
// No processing call and no change of type under way.
bool IsUnitSettled(AEffect* unit);
// Writes the bank of a fresh unit, with DMod controller setting 0 and the name
// of program 5 changed, as a unit bank file.
bool WriteUnitBankFile(const std::string& path, int32_t dmodController0, const char* program5Name);
// Output level of a 1 kHz tone through a unit at 44.1 kHz, after its changes
// and smoothers settled: a signature of the effect it runs.
double UnitToneSignature(AEffect* unit);
// The same for a fresh unit playing a 296-byte program record, its parameter
// 15 made to agree with its effect id.
double RecordToneSignature(const void* record);

}  // namespace halvo::test
