// The edition switch of the plug-in object. This source is compiled once per
// edition (EFFECT_INPUT_EDITION for HalvoFX); every other plug-in source asks
// it at run time, so the rest of plugin/ is compiled once for both modules.

#include "plugin/Edition.h"

#include <cstring>
#include <new>

#include "library/HalvoBrowserDatasource.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

namespace {

#if defined(EFFECT_INPUT_EDITION)
constexpr EditionTraits kBuilt{
    true, kHalvoFxUniqueId, 2, false, kEffectInputIdentity,
    {"HalvoFX", "HalvoFx"}, {"HalvoFX", "HalvoFx"},
};
#else
constexpr EditionTraits kBuilt{
    false, kHalvoUniqueId, 0, true, kInstrumentIdentity,
    {"Halvo", "Halvo"}, {nullptr, nullptr},
};
#endif

// Program field of each input switch (rows 80 and 81).
constexpr int kExtAudioInField = 77;
constexpr int kEspAudioInField = 78;

}  // namespace

void SwitchInputOn(ProgramRecord& record) {
  record.fields[kExtAudioInField] = 1.0f;
  record.fields[kEspAudioInField] = 1.0f;
}

const EditionTraits& BuiltEdition() { return kBuilt; }

const EditionIdentity& IdentityForHost(const EditionTraits& edition, const char* hostProduct) {
  if (edition.effectInput && hostProduct && std::strcmp(hostProduct, kInstrumentIdentityHost) == 0)
    return kInstrumentIdentity;
  return edition.identity;
}

const char* DspVariantName(const EditionTraits& edition, int32_t featureMask) {
  static constexpr struct {
    int32_t bit;
    const char* name[2];  // instrument, effect-input edition
  } kSets[] = {
      {64, {"HalvoDspSSE3", "HalvoFXDspSSE3"}},
      {8, {"HalvoDspSSE2", "HalvoFXDspSSE2"}},
      {4, {"HalvoDspSSE", "HalvoFXDspSSE"}},
      {0x200, {"HalvoDspAltivec", "HalvoFXDspAltivec"}},
  };
  for (const auto& set : kSets)
    if (featureMask & set.bit) return set.name[edition.effectInput ? 1 : 0];
  return nullptr;
}

// ---- The plug-in object's edition answers ----------------------------------------

void HalvoPlugin::ConfigureAEffect() {
  const EditionTraits& edition = BuiltEdition();
  setNumInputs(edition.numInputs);
  setNumOutputs(2);
  setUniqueID(edition.uniqueId);
  canMono();
  canProcessReplacing();
  programsAreChunks();
  if (edition.isSynth) isSynth();
}

std::unique_ptr<SoundLibraryPort> HalvoPlugin::CreateSoundDatasource() {
  // The library scans the preset folders of this edition's product folder and
  // reads its lists as it is built.
  std::unique_ptr<SoundDatasource> library(new (std::nothrow) HalvoBrowserDatasource);
  if (!library) return nullptr;
  return std::unique_ptr<SoundLibraryPort>(new (std::nothrow) DatasourceLibraryPort(std::move(library)));
}

ProgramRecord HalvoPlugin::EditionInitProgram() {
  ProgramRecord record = InitProgramTemplate();
  // The input is heard after every init: both switches on, gains at their defaults.
  if (BuiltEdition().effectInput) SwitchInputOn(record);
  return record;
}

}  // namespace pelm::synth::halvo
