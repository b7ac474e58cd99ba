/*
 * Binds a tempo-synced knob to either its free or its synced parameter, reading the Sync parameter
 * from the panel on every call. TempoSyncKnobWrite maps a knob step to a parameter write, and
 * TempoSyncKnobPositionAfter maps a parameter change back to a knob step. With reversedWhenSynced
 * set, the synced parameter runs against the knob in both directions.
 */
#include "fxeditor/TempoSyncKnob.h"

#include "engine/ParamQuantise.h"
#include "fxeditor/EffectPanel.h"

namespace pelm::synth::fx {

bool IsTempoSyncOn(float syncValue) { return NormToBool(syncValue); }

bool IsTempoSyncKnobParam(const TempoSyncKnob& knob, int32_t index)
{
    return index == knob.syncParam || index == knob.freeParam || index == knob.syncedParam;
}

int32_t TempoSyncKnobParam(const TempoSyncKnob& knob, EffectPanel& panel)
{
    return IsTempoSyncOn(panel.Param(knob.syncParam)) ? knob.syncedParam : knob.freeParam;
}

FxParamWrite TempoSyncKnobWrite(const TempoSyncKnob& knob, EffectPanel& panel, int32_t step)
{
    const float x = StepToNorm(step, knob.positions);
    if (!IsTempoSyncOn(panel.Param(knob.syncParam)))
        return {knob.freeParam, x};
    return {knob.syncedParam, knob.reversedWhenSynced ? 1.0f - x : x};
}

int32_t TempoSyncKnobPositionAfter(const TempoSyncKnob& knob, EffectPanel& panel, int32_t index,
                                   float value)
{
    const int32_t last = knob.positions - 1;
    if (index == knob.syncParam) {
        // The incoming value here is Sync's own, so the new step comes from the stored value of
        // the parameter the knob now edits.
        if (!IsTempoSyncOn(value))
            return NormToStep(panel.Param(knob.freeParam), knob.positions);
        const float times = panel.Param(knob.syncedParam);
        return NormToStep(knob.reversedWhenSynced ? 1.0f - times : times, knob.positions);
    }
    const bool synced = IsTempoSyncOn(panel.Param(knob.syncParam));
    if (index == knob.freeParam && !synced)
        return NormToStep(value, knob.positions);
    if (index == knob.syncedParam && synced)
        return knob.reversedWhenSynced ? last - NormToStep(value, knob.positions) : NormToStep(value, knob.positions);
    return -1;
}

}  // namespace pelm::synth::fx
