#pragma once
// The two editions built from these sources: the instrument (Halvo) and the
// effect-input edition (HalvoFX, built with EFFECT_INPUT_EDITION), which takes
// a stereo input and mixes it into the voices. Everything the build switch
// changes in the plug-in object is answered by BuiltEdition(), defined in
// Edition.cpp: the only plug-in source compiled once per edition.

#include <cstdint>

#include "platform/vst2/vst2_abi.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"

namespace pelm::synth::halvo {

// The names and file id a plug-in presents; the effect-input edition presents
// the instrument's under one special host.
struct EditionIdentity {
  const char* pluginName;       // effect name, product string, preset folders, host compares
  const char* defaultBankName;  // file name in the settings folder
  uint32_t fileId;              // fxID of the program and bank files written
};

inline constexpr EditionIdentity kInstrumentIdentity{"Halvo", "Halvo.fxb", FourCharCode("ZWDS")};
inline constexpr EditionIdentity kEffectInputIdentity{"HalvoFX", "HalvoFX.fxb", FourCharCode("ZWDE")};
// The host product string under which the effect-input edition presents the
// instrument's identity.
inline constexpr const char* kInstrumentIdentityHost = "HalvoHost";

struct EditionTraits {
  bool effectInput;
  VstInt32 uniqueId;
  VstInt32 numInputs;
  bool isSynth;                     // the AEffect's is-synth flag
  const EditionIdentity& identity;  // its own identity
  const char* outputPinLabels[2];
  const char* inputPinLabels[2];    // null: no input pins
};

// Switches a program's external input and ESP input on (rows 80 and 81), as
// the effect-input edition's init program and factory programs have them.
void SwitchInputOn(ProgramRecord& record);

// The edition this module was built as.
const EditionTraits& BuiltEdition();

// The identity an edition presents to a host with the given product string.
const EditionIdentity& IdentityForHost(const EditionTraits& edition, const char* hostProduct);

// Engine variant name for the best instruction set of a processor-feature mask
// (SSE3 64, SSE2 8, SSE 4, AltiVec 0x200); null when none is set.
const char* DspVariantName(const EditionTraits& edition, int32_t featureMask);

}  // namespace pelm::synth::halvo
