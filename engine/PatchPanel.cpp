#include "engine/PatchPanel.h"

#include <utility>

#include "engine/VoiceEngine.h"

namespace pelm::synth {

const std::array<DspJackInputHandler, kInputJackCount> DspJackInputTable = {
    &PatchPanel::RouteInput,        // 120 TOTAL IN
    &PatchPanel::RouteInput,        // 121 VCO FREQ IN
    &PatchPanel::RouteInput,        // 122 EXT SIGNAL IN
    &PatchPanel::RouteInput,        // 123 HPF CUTOFF IN
    &PatchPanel::RouteInput,        // 124 LPF CUTOFF IN
    &PatchPanel::RouteInitialGain,  // 125 VCA INIGAIN IN
    &PatchPanel::RouteInput,        // 126 VCO CV IN
    &PatchPanel::RouteInput,        // 127 VCO2 CV IN
    &PatchPanel::RouteInput,        // 128 SAMPLE HOLD CLOCK IN
    &PatchPanel::RouteInput,        // 129 VCA CONTROL IN
    &PatchPanel::RouteInput,        // 130 EG1 TRIG IN
    &PatchPanel::RouteInput,        // 131 KBD TRIG IN
    &PatchPanel::RouteInput,        // 132 SAMPLE HOLD IN
    &PatchPanel::RouteInput,        // 133 VCA IN
    &PatchPanel::RouteInput,        // 134 ESP SIGNAL IN
};

bool PatchPanel::ConnectJacks(int32_t jackA, int32_t jackB, int32_t connect, int32_t blocksInUse)
{
    if (connect < 0)
        return false;
    if (IsInputJack(jackA) && IsOutputJack(jackB))
        std::swap(jackA, jackB);
    if (!IsOutputJack(jackA) || !IsInputJack(jackB))
        return false;

    const bool on = connect != 0;
    blocksInUse_ = blocksInUse;
    const DspJackInputHandler handler = DspJackInputTable[jackB - kFirstInputJack];
    for (int32_t block = 0; block < kVoiceBlockCount; ++block)
        handler(*this, block, jackB, jackA, on);
    inputSource_[jackB - kFirstInputJack] = on ? jackA : 0;
    outputConnected_[jackA - kFirstOutputJack] = on;
    return true;
}

void PatchPanel::ResetPatch()
{
    signals_.RestoreNormals();
    initialGain_ = false;
    for (int32_t block = 0; block < kVoiceBlockCount; ++block)
        blocks_[block].laneMask &= ~kMaskAllLanes;
    outputConnected_.fill(false);
    inputSource_.fill(0);
}

void PatchPanel::RouteInput(PatchPanel& panel, int32_t block, int32_t input, int32_t output, bool connect)
{
    SignalTable& s = panel.signals_;
    s.SetInput(block, input, connect ? s.Output(block, output) : s.Normal(block, input));
}

void PatchPanel::RouteInitialGain(PatchPanel& panel, int32_t block, int32_t input, int32_t output, bool connect)
{
    RouteInput(panel, block, input, output, connect);
    // A cable into the initial gain opens the amplifier of every lane, so the
    // amplifier stages must run on idle lanes too (a drone without a key).
    panel.initialGain_ = connect;
    VoiceBlock& b = panel.blocks_[block];
    if (connect && block < panel.blocksInUse_)
        b.laneMask |= kMaskAllLanes;
    else
        b.laneMask &= ~kMaskAllLanes;
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

void VoiceEngine::ConnectJacks(int32_t /*time*/, int32_t jackA, int32_t jackB, int32_t connect)
{
    patch_.ConnectJacks(jackA, jackB, connect, layout_.blocksInUse);
    WakeEnvelopes();
}

void VoiceEngine::ResetPatch() {
    patch_.ResetPatch();
    WakeEnvelopes();
}

}  // namespace pelm::synth::halvo
