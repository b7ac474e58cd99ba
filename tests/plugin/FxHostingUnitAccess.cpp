/*
 * Gives the hosting tests direct access to a real effect unit behind its AEffect: reading and
 * marking its effect type, checking that it is idle, writing a bank file from a fresh unit, and
 * measuring how loud a 1 kHz tone comes out of it. Fresh units are built against a host callback
 * that answers 0, and the function that builds one deletes it before returning. The tone measure
 * first feeds silence so that pending changes settle, then takes the RMS of the later sine blocks.
 */
#include "FxHostingUnitAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/FxUnit.h"
#include "effects/EffectTypeTable.h"

namespace halvo::test {

using pelm::synth::FxUnit;
using pelm::synth::FxUnitFromAEffect;

void MarkEffectChosenByUser(AEffect* unit) { FxUnitFromAEffect(unit)->SetEffectChosenByUser(true); }

uint32_t UnitEffectId(AEffect* unit) { return FxUnitFromAEffect(unit)->GetEffectType(); }

uint32_t EffectIdOfType(int32_t typeIndex) { return pelm::synth::EffectIdFromIndex(typeIndex); }

bool IsUnitSettled(AEffect* unit) {
  const FxUnit* fx = FxUnitFromAEffect(unit);
  return !fx->IsProcessing() && !fx->IsCrossOverActive();
}

namespace {
// Host callback for units made outside a MiniHost: every request gets 0.
VstIntPtr SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
}  // namespace

bool WriteUnitBankFile(const std::string& path, int32_t dmodController0, const char* program5Name) {
  FxUnit* unit = FxUnitFromAEffect(pelm::synth::CreateFxUnit(&SilentHost));
  if (!unit) return false;
  unit->SetGlobalSetting(0, dmodController0, false);
  unit->SetEditBufferName(program5Name);
  // The renamed edit buffer is stored into program slot 5, so the saved bank carries the new name
  // there.
  unit->StoreEditBuffer(5);
  const bool ok = unit->SaveFxFile(path.c_str(), false, false);
  delete unit;
  return ok;
}

namespace {

double ToneSignature(FxUnit& unit) {
  std::vector<float> left(256), right(256);
  float* channels[2] = {left.data(), right.data()};
  // 60 silent blocks of 256 samples (15360 samples, about 0.35 s at 44.1 kHz) let type changes and
  // smoothers finish before any measuring.
  for (int b = 0; b < 60; ++b) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    unit.ProcessInPlace(channels, channels, 256);
  }
  double sum = 0.0;
  size_t count = 0;
  for (int b = 0; b < 32; ++b) {
    // The sample index b*256+i runs on across blocks, so the sine stays continuous at block edges.
    for (int i = 0; i < 256; ++i)
      left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] =
          0.25f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * (b * 256 + i) / 44100.0));
    unit.ProcessInPlace(channels, channels, 256);
    // Only the last 16 of the 32 tone blocks are counted, which is 4096 samples from the left
    // channel only.
    if (b < 16) continue;
    for (float v : left) sum += static_cast<double>(v) * v;
    count += left.size();
  }
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

double UnitToneSignature(AEffect* unit) { return ToneSignature(*FxUnitFromAEffect(unit)); }

double RecordToneSignature(const void* record) {
  FxUnit* unit = FxUnitFromAEffect(pelm::synth::CreateFxUnit(&SilentHost));
  if (!unit) return 0.0;
  // Matches the 44100 Hz that the tone generator assumes.
  unit->setSampleRate(44100.0f);
  pelm::synth::FxProgramRecord program;
  std::memcpy(&program, record, sizeof program);
  // Parameter 15 is rewritten from the effect id as index/21, the same scale as the tests' type
  // constants. This lets the record's id and its type parameter agree.
  program.param[pelm::synth::kFxParamEffectType] =
      static_cast<float>(pelm::synth::EffectIndexFromId(program.effectId)) / 21.0f;
  const bool loaded = unit->SetChunk(&program, sizeof program, true);
  // A rejected chunk gives a level of 0.0.
  const double level = loaded ? ToneSignature(*unit) : 0.0;
  delete unit;
  return level;
}

}  // namespace halvo::test
