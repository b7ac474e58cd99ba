#include "FxHostingUnitAccess.h"

#include "effects/CZ4410FxVst.h"
#include "effects/EffectTypeTable.h"

namespace halvo::test {

using pelm::z4410::CZ4410FxVst;
using pelm::z4410::FxUnitFromAEffect;

void MarkEffectChosenByUser(AEffect* unit) { FxUnitFromAEffect(unit)->SetEffectChosenByUser(true); }

uint32_t UnitEffectId(AEffect* unit) { return FxUnitFromAEffect(unit)->GetEffectType(); }

uint32_t EffectIdOfType(int32_t typeIndex) { return pelm::z4410::EffectIdFromIndex(typeIndex); }

bool IsUnitSettled(AEffect* unit) {
  const CZ4410FxVst* fx = FxUnitFromAEffect(unit);
  return !fx->IsProcessing() && !fx->IsCrossOverActive();
}

namespace {
VstIntPtr SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
}  // namespace

bool WriteUnitBankFile(const std::string& path, int32_t dmodController0, const char* program5Name) {
  CZ4410FxVst* unit = FxUnitFromAEffect(pelm::z4410::CreateFxUnit(&SilentHost));
  if (!unit) return false;
  unit->SetGlobalSetting(0, dmodController0, false);
  unit->SetEditBufferName(program5Name);
  unit->StoreEditBuffer(5);
  const bool ok = unit->SaveFxFile(path.c_str(), false, false);
  delete unit;
  return ok;
}

}  // namespace halvo::test
