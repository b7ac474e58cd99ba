/*
 * Forwards Process and ProcessReplacing to the header's Run, either accumulating or replacing.
 * Blanks the names and labels of rows 4 to 7 and leaves every other row to EffectDsp.
 */
#include "effects/NoEffectDsp.h"

namespace pelm::synth {

namespace {
// Inclusive range 4..7, the dry/wet DMod rows.
bool IsHiddenDryWetDMod(int32_t index) { return index >= 4 && index <= 7; }
}  // namespace

NoEffectDsp::NoEffectDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {}

void NoEffectDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void NoEffectDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

void NoEffectDsp::GetParameterLabel(int32_t index, char* text) {
    if (IsHiddenDryWetDMod(index)) {
        CopyFxText(text, "");
        return;
    }
    EffectDsp::GetParameterLabel(index, text);
}

void NoEffectDsp::GetParameterName(int32_t index, char* text) {
    if (IsHiddenDryWetDMod(index)) {
        CopyFxText(text, "");
        return;
    }
    EffectDsp::GetParameterName(index, text);
}

}  // namespace pelm::synth
