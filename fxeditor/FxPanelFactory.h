#pragma once
// The panel of each effect type, by its four-character id.

#include <cstdint>
#include <memory>

namespace pelm::synth {
class FxUnit;
}

namespace pelm::synth::fx {

class EffectPanel;
class EffectUnitEditor;

// The panel class of the id; an id without a panel of its own (an unknown id,
// or a type whose panel is not made here) gets the "No Effect" panel with
// that id. Null only when memory runs out.
std::unique_ptr<EffectPanel> CreateFxPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t id);

}  // namespace pelm::synth::fx
