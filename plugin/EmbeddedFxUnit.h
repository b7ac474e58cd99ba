#pragma once
// The synthesizer's view of a real effect unit (FxUnit): the unit itself
// cannot implement the plug-in's port, since the plug-in sits above it.

#include <memory>

#include "effects/FxUnitLock.h"
#include "platform/vst2/vst2_abi.h"
#include "plugin/ports/FxUnitPort.h"

namespace pelm::synth {

class FxUnit;
class FxEditorPort;

// Creates and initialises a unit on the given host callback (CreateFxUnit) and
// makes ownerLock the lock of the unit's own entry points, so the unit's editor
// and the synthesizer's direct calls are serialised by one mutex. Null when the
// unit cannot be made. The unit's editor comes from editorFactory (null: none to show).
std::unique_ptr<FxUnitPort> CreateEmbeddedFxUnit(audioMasterCallback hostCallback, FxUnitLock* ownerLock,
                                                 FxEditorPort* (*editorFactory)(FxUnit&) = nullptr);

}  // namespace pelm::synth
