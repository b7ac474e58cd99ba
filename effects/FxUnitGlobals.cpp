// The unit's global settings, stored in the bank's global block: the controllers
// of the four controller sources and the receive switches.

#include "effects/FxUnit.h"
#include "effects/FxDModSources.h"

namespace pelm::synth {

int32_t FxUnit::GetGlobalSetting(int32_t index) {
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

void FxUnit::SetGlobalSetting(int32_t index, int32_t value, bool flag) {
    FxGlobalBlock& g = m_bank.global;
    if (index >= 0 && index <= 3) {
        // One controller drives one source: another setting holding it becomes "none".
        const int32_t controller = value & 0x7F;
        for (int32_t other = 0; other < 4; ++other) {
            if (other == index || controller == kFxNoDModController) continue;
            if ((g.dmodController[other] & 0x7F) == controller) {
                SetGlobalSetting(other, kFxNoDModController | (g.dmodController[other] & kFxDModBipolarBit), flag);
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

}  // namespace pelm::synth
