#pragma once
// The effect editors' pictures: every effect type's panel in both slots, and
// the modulation layers open over two panels.

#include <cstdint>
#include <vector>

#include "screenshot/EditorSnapshot.h"

namespace halvo::snapshot {

// Both effect units switched to effect type `type` (0..21), their panels built.
void ShowEffectType(EditorSnapshot& snapshot, int32_t type);
// Unit 0 on the Multitap Chorus/Delay with the Dry/Wet modulation layer open
// (with its amount field), unit 1 on the Stereo/Cross Delay with a layer of
// a slot without amount.
void OpenModulationLayers(EditorSnapshot& snapshot);

// The states above, named "fx_<NN>_<type>" and "fx_dmod", appended to `states`.
std::vector<EditorState> WithFxEditorStates(const std::vector<EditorState>& states);

}  // namespace halvo::snapshot
