// The unit's global settings (stored in the bank's global block) and its MIDI
// entry for the dynamic-modulation sources.

#include "effects/CZ4410FxVst.h"

namespace pelm::z4410 {

namespace {
constexpr int32_t kNoController = 127;
constexpr uint8_t kBipolarBit = 0x80;
}  // namespace

int32_t CZ4410FxVst::GetGlobalSetting(int32_t index) {
    const FxGlobalBlock& g = m_bank.global;
    switch (index) {
        case 0: case 1: case 2: case 3: return g.dmodController[index];
        case 4: return g.receiveControlChange;
        case 5: return g.receiveProgramChange;
        case 6: return g.receiveChannelPressure;
        case 7: return g.setting7;
        case 8: return g.setting8;
        default: return 0;
    }
}

void CZ4410FxVst::SetGlobalSetting(int32_t index, int32_t value, bool flag) {
    FxGlobalBlock& g = m_bank.global;
    if (index >= 0 && index <= 3) {
        // One controller drives one source: another setting holding it becomes "none".
        const int32_t controller = value & 0x7F;
        for (int32_t other = 0; other < 4; ++other) {
            if (other == index || controller == kNoController) continue;
            if ((g.dmodController[other] & 0x7F) == controller) {
                SetGlobalSetting(other, kNoController | (g.dmodController[other] & kBipolarBit), flag);
            }
        }
        g.dmodController[index] = static_cast<uint8_t>(value);
        Editor().OnGlobalSettingChanged(index, value);
        return;
    }
    uint8_t* bytes[4] = {&g.receiveControlChange, &g.receiveProgramChange, &g.receiveChannelPressure, &g.setting7};
    if (index >= 4 && index <= 7) {
        *bytes[index - 4] = value != 0 ? 1 : 0;
        Editor().OnGlobalSettingChanged(index, *bytes[index - 4]);
        return;
    }
    if (index == 8) {
        g.setting8 = 1;
        Editor().OnGlobalSettingChanged(8, 1);
        Editor().SetPanelControlsFlag();
    }
}

void CZ4410FxVst::ResetHeldNotes() {
    for (uint8_t& v : m_heldVelocities) v = 0;
    m_heldNoteCount = 0;
}

void CZ4410FxVst::ReceiveMidi(uint8_t, uint8_t, uint8_t, int32_t) {
    // The dynamic-modulation sources are driven by the MIDI road of the unit (notes, gates,
    // controllers, pressure, bend); until it is in place MIDI changes nothing here.
}

}  // namespace pelm::z4410
