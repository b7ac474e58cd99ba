#pragma once
// Patch-panel routing: a cable points an input of every voice block at an
// output's lanes; removing it points the input back at its normal source.
// Each output has a connected flag that gates the stages nobody would hear
// otherwise (sample and hold, patch amplifier, the processor's band-pass and
// converter).

#include <array>
#include <cstdint>

#include "engine/JackIds.h"
#include "engine/SignalTable.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

class PatchPanel;

// Handler of one input, run for one voice block: connect points the input at
// the output's lanes of that block, disconnect restores the normal source.
using DspJackInputHandler = void (*)(PatchPanel& panel, int32_t block, int32_t input, int32_t output,
                                     bool connect);
// Indexed by input id - 120.
extern const std::array<DspJackInputHandler, kInputJackCount> DspJackInputTable;

class PatchPanel {
public:
    // The panel routes the inputs of `signals` and sets the all-lanes bit of `blocks`.
    PatchPanel(SignalTable& signals, VoiceBlock* blocks) : signals_(signals), blocks_(blocks) {}

    // Connects (connect > 0) or disconnects (connect == 0) an output and an
    // input given in either order. Ids outside 100..134, two outputs, two
    // inputs or a negative connect change nothing and return false.
    // blocksInUse: the voice blocks the layout uses (for the all-lanes bit).
    bool ConnectJacks(int32_t jackA, int32_t jackB, int32_t connect, int32_t blocksInUse);

    // Every input back to its normal source; flags and all-lanes bits cleared.
    void ResetPatch();

    // True after the last report for this output was a connect.
    bool OutputConnected(int32_t outputJack) const
    {
        return IsOutputJack(outputJack) && outputConnected_[outputJack - kFirstOutputJack];
    }
    // The output feeding an input, or 0 while the input reads its normal
    // source. Unlike a pointer comparison this also tells a cable apart from
    // a normal source that is an output itself ("KBD TRIG OUT" into "KBD TRIG IN").
    int32_t InputSource(int32_t inputJack) const
    {
        return IsInputJack(inputJack) ? inputSource_[inputJack - kFirstInputJack] : 0;
    }
    bool InputPatched(int32_t inputJack) const { return InputSource(inputJack) != 0; }
    // A cable is in "VCA INIGAIN IN": the voice amplifier runs on idle lanes.
    bool InitialGain() const { return initialGain_; }

    // Handlers of DspJackInputTable.
    static void RouteInput(PatchPanel& panel, int32_t block, int32_t input, int32_t output, bool connect);
    static void RouteInitialGain(PatchPanel& panel, int32_t block, int32_t input, int32_t output, bool connect);

private:
    SignalTable& signals_;
    VoiceBlock* blocks_;
    std::array<bool, kOutputJackCount> outputConnected_{};
    std::array<int32_t, kInputJackCount> inputSource_{};
    bool initialGain_ = false;
    int32_t blocksInUse_ = 0;  // of the connect being applied
};

}  // namespace pelm::synth
