#pragma once
// A knob whose unit parameter follows the effect's Tempo Sync switch: a rate
// knob edits the LFO frequency while the LFO runs free and the LFO's number
// of times of the base note while it is synchronised; a delay's time knob
// edits milliseconds or times. The mode is read from the unit at every use
// (Tempo Sync counts as on from exactly 0.5), never kept in the panel, so the
// knob's binding, its tool tip, its edit notices and its Ctrl+click revert
// all follow the mode the moment it changes.
// The Sync LED beside it is a plain toggle row of the panel's table: lit
// while Sync is on, each press (a click, or a key step on the focused LED)
// toggles it, a release writes nothing.

#include <cstdint>

#include "fxeditor/FxPanelRow.h"  // TempoSyncKnob

namespace pelm::synth::fx {

class EffectPanel;

// One parameter write of a gesture.
struct FxParamWrite {
    int32_t param = -1;
    float value = 0.0f;
};

bool IsTempoSyncOn(float syncValue);

// Whether a change of parameter `index` concerns the knob (Tempo Sync or one of its two parameters).
bool IsTempoSyncKnobParam(const TempoSyncKnob& knob, int32_t index);
// The parameter the knob edits now.
int32_t TempoSyncKnobParam(const TempoSyncKnob& knob, EffectPanel& panel);
// What a report of knob position `step` writes now.
FxParamWrite TempoSyncKnobWrite(const TempoSyncKnob& knob, EffectPanel& panel, int32_t step);
// The knob's new position after parameter `index` changed to `value`, or -1
// when the knob stays: a change of the parameter the knob does not edit in
// the current mode moves nothing; a change of Sync moves it to the other
// parameter's position at once.
int32_t TempoSyncKnobPositionAfter(const TempoSyncKnob& knob, EffectPanel& panel, int32_t index,
                                   float value);

}  // namespace pelm::synth::fx
