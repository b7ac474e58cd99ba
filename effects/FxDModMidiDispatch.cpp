// The framework's MIDI dispatch: channel messages to the handlers of the effect
// object, controllers 120-127 and the parameter-number controllers to their own
// handlers, every other controller to OnControlChange.

#include "effects/FxUnitVstBase.h"

namespace pelm::synth {

void FxUnitVstBase::ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset) {
    // Keys and controllers index 128-entry tables.
    data1 &= 0x7F;
    data2 &= 0x7F;
    if (!IsMidiBlocked(status)) DispatchMidi(status, data1, data2, sampleOffset);
}

void FxUnitVstBase::DispatchMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t /*sampleOffset*/) {
    data1 &= 0x7F;
    data2 &= 0x7F;
    switch (status & 0xF0) {
        case 0x80: OnNoteOff(data1, data2); break;
        case 0x90:
            if (data2 == 0) {
                OnNoteOff(data1, 0);
            } else {
                OnNoteOn(data1, data2);
            }
            break;
        case 0xB0: DispatchControlChange(data1, data2); break;
        case 0xC0: OnProgramChange(data1); break;
        case 0xD0: OnChannelPressure(data1); break;
        case 0xE0: OnPitchBend(data1, data2); break;
        default: break;  // polyphonic pressure and system messages
    }
}

void FxUnitVstBase::DispatchControlChange(uint8_t controller, uint8_t value) {
    switch (controller & 0x7F) {
        case 6: OnDataEntry(value); break;
        case 98: OnNrpnLsb(value); break;
        case 99: OnNrpnMsb(value); break;
        case 100: OnRpnLsb(value); break;
        case 101: OnRpnMsb(value); break;
        case 120: OnAllSoundOff(); break;
        case 121: OnResetAllControllers(); break;
        case 122: OnLocalControl(value); break;
        case 123: OnAllNotesOff(); break;
        case 124: OnOmniOff(); break;
        case 125: OnOmniOn(); break;
        case 126: OnMonoOn(value); break;
        case 127: OnPolyOn(); break;
        default: OnControlChange(controller & 0x7F, value & 0x7F); break;
    }
}

}  // namespace pelm::synth
