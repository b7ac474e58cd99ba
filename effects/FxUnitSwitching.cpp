// Effect types of the unit: the DSP set, the change of type with its cross-over,
// the processing entries and the host tempo.

#include <cstring>

#include "effects/FxUnit.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

bool FxUnit::CreateDsps() {
    m_workAreas[0] = CreateSharedWork();
    m_workAreas[1] = CreateSharedWork();
    if (m_workAreas[0] == nullptr || m_workAreas[1] == nullptr) return false;
    m_workAreaIndex = 0;
    for (int32_t n = 0; n < kEffectTypeCount; ++n) {
        m_dsps[n] = CreateEffectDsp(n, m_workAreas[0], EffectDsp::kDefaultQueueCapacity);
        if (m_dsps[n] == nullptr || !m_dsps[n]->IsReady()) return false;
    }
    m_pCurrentDsp = m_dsps[0];
    m_pCurrentDsp->SetSampleRate(sampleRate);
    m_pCurrentDsp->Reset();
    return true;
}

int32_t FxUnit::CrossOverLength() const {
    return static_cast<int32_t>(sampleRate * 20.0f / 1000.0f) & ~0xF;
}

bool FxUnit::GetEffectLongName(uint32_t id, char* text) {
    const int32_t n = EffectIndexFromId(id);
    if (n < 0 || text == nullptr) return false;
    std::strncpy(text, EffectTypeTable[n].longName, kFxNameBytes - 1);
    text[kFxNameBytes - 1] = '\0';
    return true;
}

void FxUnit::GetEffectShortName(uint32_t id, char* text) {
    const int32_t n = EffectIndexFromId(id);
    if (n < 0 || text == nullptr) return;
    std::strncpy(text, EffectTypeTable[n].shortName, 16);
    text[16] = '\0';
}

void FxUnit::SetEffectTypeLocked(uint32_t id, bool loadDefaults, bool flag) {
    std::lock_guard<FxUnitLock> guard(Lock());
    SetEffectType(id, loadDefaults, flag);
}

void FxUnit::SetEffectType(uint32_t id, bool loadDefaults, bool flag) {
    if (m_processing.load(std::memory_order_relaxed)) {
        m_deferredEffectId = id;
        m_deferredLoadDefaults = loadDefaults;
        m_deferredFlag = flag;
        m_deferredPending = true;
    }
    int32_t n = EffectIndexFromId(id);
    if (n < 0) {
        // A damaged record: run "No Effect" and keep the program's other values.
        id = kNoEffectId;
        n = 0;
        m_editBuffer.effectId = id;
        m_editBuffer.param[kFxParamEffectType] = 0.0f;
    }
    if (m_pFadingDsp == nullptr) {
        m_pFadingDsp = m_pCurrentDsp;
        m_crossOverGate = 1.0f;
        m_crossOverCounter = CrossOverLength();
        m_pFadingDsp->SetParameter(kFxParamOnOff, 1.0f, 0);
    }
    m_effectChanged = false;
    m_pCurrentDsp = m_dsps[n];
    if (m_pCurrentDsp != m_pFadingDsp) {
        // The fading DSP keeps its memory: the incoming one works on the other area.
        if (m_pFadingDsp->GetWorkArea() == m_workAreas[m_workAreaIndex]) m_workAreaIndex ^= 1;
        m_pCurrentDsp->AttachWorkArea(m_workAreas[m_workAreaIndex]);
        m_effectChanged = true;
        ChangeEffect(loadDefaults, true);
    } else {
        // Back to the type that is fading out: it takes over at the end of its fade.
        m_keepParametersOnChange = loadDefaults;
    }
    m_editBuffer.effectId = id;
    m_editBuffer.param[kFxParamEffectType] = static_cast<float>(n) / 21.0f;
    FxEditorPort& editor = Editor();
    editor.SetPanelEffectType(id, false);
    editor.NotifySampleRateChanged(sampleRate);
    editor.RefreshPanel(false);
    RequestDisplayUpdate(false);
    hostVendorSpecific(0, static_cast<VstIntPtr>(id), nullptr, 0.0f);
}

void FxUnit::ChangeEffect(bool loadDefaults, bool reinitialise) {
    if (reinitialise) {
        m_pCurrentDsp->InitState();
        m_pCurrentDsp->SetSampleRate(sampleRate);
    } else {
        m_pCurrentDsp->Reset();
    }
    if (!loadDefaults) {
        // The program's values go to the new DSP. The effect id has decided the
        // type; parameter 15 only follows it, so a record whose parameter 15
        // names another type never starts a second change here.
        for (int32_t i = 0; i < kFxParamCount; ++i)
            if (i != kFxParamEffectType) SetParameterAt(i, m_editBuffer.param[i], 0);
    } else {
        for (int32_t i = 0; i < kFxParamCount; ++i) {
            if (i >= 8 && i <= 15) continue;  // the unit's own and reserved values stay
            SetParameterAt(i, m_pCurrentDsp->GetParameterDefault(i), 0);
        }
        if (m_effectChosenByUser.exchange(false)) hostVendorSpecific(4, 0, nullptr, 0.0f);
    }
    m_pCurrentDsp->SetParameter(kFxParamOnOff, 1.0f, 0);
    ResendDModSources();
    m_lastTempo = 19.0f;
}

void FxUnit::CountDownAfterChange(int32_t frames) {
    const int32_t length = CrossOverLength();
    if (m_crossOverCounter <= -length) return;
    m_crossOverCounter -= frames;
    if (m_crossOverCounter <= -length) {
        // Settled: the program's ON/OFF applies again and the new effect fades in.
        m_crossOverGate = 0.0f;
        m_pCurrentDsp->SetParameter(kFxParamOnOff, m_editBuffer.param[kFxParamOnOff], 0);
    }
}

void FxUnit::RunDsp(EffectDsp* dsp, bool accumulate, float** inputs, float** outputs, int32_t frames) {
    dsp->BeginBlock();
    if (accumulate) {
        dsp->Process(inputs, outputs, frames);
    } else {
        dsp->ProcessReplacing(inputs, outputs, frames);
    }
    dsp->EndBlock();
}

template <bool Accumulate>
void FxUnit::RunBlock(float** inputs, float** outputs, int32_t frames) {
    if (m_pCurrentDsp == nullptr) return;
    m_processing.store(true, std::memory_order_release);
    UpdateTempo();
    if (m_crossOverCounter < 1) {
        RunDsp(m_pCurrentDsp, Accumulate, inputs, outputs, frames);
        CountDownAfterChange(frames);
    } else {
        RunDsp(m_pFadingDsp, Accumulate, inputs, outputs, frames);
        m_crossOverCounter -= frames;
        if (m_crossOverCounter < 1) {
            m_crossOverCounter = 0;
            m_pFadingDsp = nullptr;
            if (!m_effectChanged) {
                // The type came back to the one that faded: it is reset and takes the program again.
                m_effectChanged = true;
                ChangeEffect(m_keepParametersOnChange, false);
            }
        }
    }
    m_processing.store(false, std::memory_order_release);
    if (m_deferredPending) {
        m_deferredPending = false;
        SetEffectType(m_deferredEffectId, m_deferredLoadDefaults, m_deferredFlag);
    }
}

void FxUnit::ProcessInPlace(float** inputs, float** outputs, int32_t frames) {
    RunBlock<false>(inputs, outputs, frames);
}

void FxUnit::ProcessAccumulating(float** inputs, float** outputs, int32_t frames) {
    RunBlock<true>(inputs, outputs, frames);
}

void FxUnit::UpdateTempo() {
    const VstTimeInfo* info = getTimeInfo(kVstTempoValid | kVstTransportChanged);
    if (info == nullptr || (info->flags & kVstTempoValid) == 0) return;
    const auto tempo = static_cast<float>(info->tempo);
    if (tempo == m_lastTempo) return;
    m_lastTempo = tempo;
    m_pCurrentDsp->SetTempo(tempo);
    Editor().MarkTempoChanged();
}

}  // namespace pelm::synth
