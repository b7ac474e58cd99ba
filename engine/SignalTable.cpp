/*
 * Fills the routing table from the voice blocks: for each block, each output jack's slot points at
 * the block field holding that signal's four lanes, and each input jack's normal slot points at
 * the field it reads unpatched. Then every input is reset to its normal. The table stores pointers
 * into blocks, so those blocks must stay at the same address while the table is read.
 */
#include "engine/SignalTable.h"

namespace pelm::synth {

void SignalTable::Bind(VoiceBlock* blocks) {
    for (int32_t i = 0; i < kVoiceBlockCount; ++i) {
        VoiceBlock& b = blocks[i];
        auto& out = blocks_[i].output;
        out[kJackSignalOut - kFirstOutputJack] = b.signalOut;
        out[kJackPhonesOut - kFirstOutputJack] = b.phonesOut;
        out[kJackMgTriOut - kFirstOutputJack] = b.mgTriOut;
        out[kJackMgPwOut - kFirstOutputJack] = b.mgPwOut;
        out[kJackEg1Out - kFirstOutputJack] = b.eg1Out;
        out[kJackEg2RevOut - kFirstOutputJack] = b.eg2RevOut;
        // "KBD CV OUT" is the glided pitch, not keyPitch.
        out[kJackKbdCvOut - kFirstOutputJack] = b.glidePitch;
        out[kJackEg1RevOut - kFirstOutputJack] = b.eg1RevOut;
        out[kJackKbdTrigOut - kFirstOutputJack] = b.kbdTrig;
        out[kJackSampleHoldOut - kFirstOutputJack] = b.sampleHoldOut;
        out[kJackVcaOut - kFirstOutputJack] = b.vcaOut;
        out[kJackPinkNoiseOut - kFirstOutputJack] = b.pinkNoise;
        out[kJackWhiteNoiseOut - kFirstOutputJack] = b.whiteNoise;
        out[kJackWheelOut - kFirstOutputJack] = b.wheelOut;
        out[kJackMomentarySwOut - kFirstOutputJack] = b.momentaryOut;
        out[kJackEspAmpOut - kFirstOutputJack] = b.espAmpOut;
        out[kJackEspBpfOut - kFirstOutputJack] = b.espBpfOut;
        out[kJackEspFvConvCvOut - kFirstOutputJack] = b.espFvOut;
        out[kJackEspEnvOut - kFirstOutputJack] = b.espEnvOut;
        out[kJackEspTrigOut - kFirstOutputJack] = b.espTrigOut;

        auto& normal = blocks_[i].normal;
        normal[kJackTotalIn - kFirstInputJack] = b.mgTriOut;
        normal[kJackVcoFreqIn - kFirstInputJack] = b.eg1FreqOut;
        // Inputs whose normal is constant 0 point at zeroLanes, so readers get four zeros rather
        // than a null pointer.
        normal[kJackExtSignalIn - kFirstInputJack] = b.zeroLanes;
        normal[kJackHpfCutoffIn - kFirstInputJack] = b.eg2CutoffOut;
        normal[kJackLpfCutoffIn - kFirstInputJack] = b.eg2CutoffOut;
        normal[kJackVcaIniGainIn - kFirstInputJack] = b.zeroLanes;
        normal[kJackVcoCvIn - kFirstInputJack] = b.glidePitch;
        // A nullptr normal makes IsPatched true exactly while a cable has set a non-null source.
        normal[kJackVco2CvIn - kFirstInputJack] = nullptr;
        normal[kJackSampleHoldClockIn - kFirstInputJack] = nullptr;
        normal[kJackVcaControlIn - kFirstInputJack] = b.eg1Out;
        normal[kJackEg1TrigIn - kFirstInputJack] = nullptr;
        normal[kJackKbdTrigIn - kFirstInputJack] = b.kbdTrig;
        normal[kJackSampleHoldIn - kFirstInputJack] = b.zeroLanes;
        normal[kJackVcaIn - kFirstInputJack] = nullptr;
        normal[kJackEspSignalIn - kFirstInputJack] = nullptr;
    }
    // Done after the normals are filled, so every input equals its normal and IsPatched is false
    // everywhere; any cables set earlier are dropped.
    RestoreNormals();
}

void SignalTable::RestoreNormals() {
    // Copies the whole input array of each block.
    for (auto& b : blocks_) b.input = b.normal;
}

}  // namespace pelm::synth
