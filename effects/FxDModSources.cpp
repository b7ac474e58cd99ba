// The unit's dynamic-modulation sources: gates, note, velocity, pressure, bend and
// the four assignable controllers, driven by MIDI and written into the slots that
// listen to them.

#include "effects/FxDModSources.h"

#include <cstring>

#include "effects/FxUnit.h"
#include "effects/FxDModControllerNames.h"

namespace pelm::synth {

const char* const DModSourceShortNames[kDModCc1] = {
    "Off", "Gate 1", "Gate 1 + Dmp", "Gate 2", "Gate 2 + Dmp", "Note No.", "Velocity", "After T.", "Pitch Bend",
};

namespace {
// Text of a controller source name; the unit's name fields hold 24 bytes.
constexpr int32_t kSourceNameBytes = 24;
}  // namespace

void FxUnit::SetDModSourceValue(int32_t source, float value) {
    if (NormToStep(m_editBuffer.param[kFxParamDryWetDModSource], kFxDModSourceCount, 0) == source) {
        SetParameterAt(kFxParamDryWetDModValue, value, 0);
        RequestDisplayUpdate(false);
    }
    for (int32_t k = 0; k < kFxDModSlotCount; ++k) {
        if (NormToStep(m_editBuffer.param[DModSourceParam(k)], kFxDModSourceCount, 0) == source) {
            SetParameterAt(DModValueParam(k), value, 0);
            RequestDisplayUpdate(false);
        }
    }
}

void FxUnit::GetDModSourceName(int32_t source, char* text) {
    if (text == nullptr || source < 0) return;
    if (source < kDModCc1) {
        std::strcpy(text, DModSourceShortNames[source]);
    } else if (source < kDModCc1 + kFxDModControllerCount) {
        GetCcName(m_bank.global.dmodController[source - kDModCc1] & 0x7F, text, kSourceNameBytes);
    }
}

void FxUnit::ResetHeldNotes() {
    for (uint8_t& v : m_heldVelocities) v = 0;
    m_heldNoteCount = 0;
}

void FxUnit::OnNoteOn(uint8_t key, uint8_t velocity) {
    m_heldVelocities[key & 0x7F] = velocity;
    ++m_heldNoteCount;
    if (m_heldNoteCount == 1) {
        SetDModSourceValue(kDModGate1, kGateOpen);
        SetDModSourceValue(kDModGate1Damper, kGateOpen);
    }
    // Gate 2 makes a new edge on every note.
    SetDModSourceValue(kDModGate2, kGateRest);
    SetDModSourceValue(kDModGate2, kGateOpen);
    SetDModSourceValue(kDModGate2Damper, kGateRest);
    SetDModSourceValue(kDModGate2Damper, kGateOpen);
    SetDModSourceValue(kDModNoteNumber, MidiValueToSource(key));
    SetDModSourceValue(kDModVelocity, MidiValueToSource(velocity));
}

void FxUnit::OnNoteOff(uint8_t /*key*/, uint8_t /*velocity*/) {
    // Released notes keep their velocity entry; a stray release cannot drive the count negative.
    m_heldNoteCount = m_heldNoteCount > 1 ? m_heldNoteCount - 1 : 0;
    if (m_heldNoteCount != 0) return;
    const bool damperUp = m_damperValue < kDamperDown;
    SetDModSourceValue(kDModGate1, kGateRest);
    if (damperUp) SetDModSourceValue(kDModGate1Damper, kGateRest);
    SetDModSourceValue(kDModGate2, kGateRest);
    if (damperUp) SetDModSourceValue(kDModGate2Damper, kGateRest);
}

void FxUnit::OnControlChange(uint8_t controller, uint8_t value) {
    controller &= 0x7F;
    value &= 0x7F;
    m_controllerValues[controller] = value;
    if (controller == 64) {
        const int32_t old = m_damperValue;
        m_damperValue = value;
        if (old >= kDamperDown && value < kDamperDown && m_heldNoteCount == 0) {
            SetDModSourceValue(kDModGate1Damper, kGateRest);
            SetDModSourceValue(kDModGate2Damper, kGateRest);
        }
    }
    SendControllerSource(controller, value);
}

void FxUnit::SendControllerSource(int32_t controller, int32_t value) {
    const FxGlobalBlock& g = m_bank.global;
    for (int32_t i = 0; i < kFxDModControllerCount; ++i) {
        if ((g.dmodController[i] & 0x7F) != controller) continue;
        // The first setting that holds the controller decides.
        SetDModSourceValue(kDModCc1 + i, ControllerSourceValue(i, value));
        return;
    }
}

float FxUnit::ControllerSourceValue(int32_t setting, int32_t value) const {
    const float v = MidiValueToSource(value);
    return (m_bank.global.dmodController[setting] & kFxDModBipolarBit) != 0 ? v : UnipolarSource(v);
}

void FxUnit::OnResetAllControllers() {
    for (uint8_t& v : m_controllerValues) v = 0;
    // Each DMod controller goes back to rest through the controller path. The channel-mode
    // numbers 120-127 (127 is "none") are skipped: sent as messages they would dispatch to
    // their own handlers, and 121 would reset again without end.
    const FxGlobalBlock& g = m_bank.global;
    for (int32_t i = 0; i < kFxDModControllerCount; ++i) {
        const int32_t controller = g.dmodController[i] & 0x7F;
        if (controller >= 120) continue;
        OnControlChange(static_cast<uint8_t>(controller), (g.dmodController[i] & kFxDModBipolarBit) != 0 ? 64 : 0);
    }
    OnControlChange(64, 0);
    OnPitchBend(0, 0x40);
    OnChannelPressure(0);
}

void FxUnit::OnChannelPressure(uint8_t pressure) {
    m_channelPressure = pressure & 0x7F;
    SetDModSourceValue(kDModAfterTouch, UnipolarSource(MidiValueToSource(m_channelPressure)));
}

void FxUnit::OnPitchBend(uint8_t lsb, uint8_t msb) {
    m_pitchBend = (lsb & 0x7F) + 128 * (msb & 0x7F);
    SetDModSourceValue(kDModJoyStickX, BendToSource(m_pitchBend));
}

bool FxUnit::IsMidiBlocked(uint8_t status) {
    const FxGlobalBlock& g = m_bank.global;
    switch (status & 0xF0) {
        case 0xB0: return g.receiveControlChange == 0;
        case 0xC0: return g.receiveProgramChange == 0;
        case 0xD0: return g.receiveChannelPressure == 0;
        default: return false;
    }
}

void FxUnit::ResendDModSources() {
    const FxGlobalBlock& g = m_bank.global;
    for (int32_t i = 0; i < kFxDModControllerCount; ++i) {
        // A source without a controller has no value to restore.
        const int32_t controller = g.dmodController[i] & 0x7F;
        if (controller == kFxNoDModController) continue;
        SetDModSourceValue(kDModCc1 + i, ControllerSourceValue(i, m_controllerValues[controller]));
    }
    SetDModSourceValue(kDModAfterTouch, UnipolarSource(MidiValueToSource(m_channelPressure)));
    SetDModSourceValue(kDModJoyStickX, BendToSource(m_pitchBend));
}

}  // namespace pelm::synth
