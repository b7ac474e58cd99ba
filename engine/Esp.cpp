/*
 * Turns the signal patched into the processor's input into per-lane control signals, one sample at
 * a time. StepEsp checks the cable on block 0's input and calls BeginSample once to glide the
 * settings and clear the status flags. It then calls StepBlock for every block in use, which keeps
 * its filter state in the block and writes the amplified, envelope, trigger, band-pass and
 * frequency-to-voltage outputs there. When the cable is removed, every lane in use is reset once
 * and both status values drop to 0.
 */
#include "engine/Esp.h"

#include <algorithm>

#include "engine/EngineEdition.h"
#include "engine/VoiceEngine.h"

namespace pelm::synth {

// value_ starts at 1 and target_ at 0.01, which is the fixed point of the glide in BeginSample (1
// × 0.99 + 0.01 = 1), so nothing moves until a setting is given.
ExtSignalProcessor::ExtSignalProcessor()
{
    for (int32_t s = 0; s < kSettingCount; ++s) {
        value_[s] = 1.0f;
        target_[s] = 0.01f;
    }
}

void ExtSignalProcessor::SettleSettings()
{
    for (int32_t s = 0; s < kSettingCount; ++s)
        value_[s] = target_[s] * 100.0f;
}

void ExtSignalProcessor::ResetLane(VoiceBlock& b, int32_t lane)
{
    b.espAmpOut[lane] = 0.0f;
    b.espBpfOut[lane] = 0.0f;
    b.espFvOut[lane] = 0.0f;
    b.espEnvOut[lane] = 0.0f;
    b.espTrigOut[lane] = kEspTriggerIdle;
    b.espHpInPrev[lane] = 0.0f;
    b.espHpOut[lane] = 0.0f;
    b.espPre[lane] = 0.0f;
    b.espFollower[lane] = 0.0f;
    b.espBpfHp1[lane] = 0.0f;
    b.espBpfIn1Prev[lane] = 0.0f;
    b.espBpfHp2[lane] = 0.0f;
    b.espBpfIn2Prev[lane] = 0.0f;
    b.espBpfLp1[lane] = 0.0f;
    b.espBpfLp2[lane] = 0.0f;
    b.espBpfLp3[lane] = 0.0f;
    b.espBpfLp4[lane] = 0.0f;
    b.espConvInt[lane] = 0.0f;
    b.espConvLp1[lane] = 0.0f;
    b.espConvLp2[lane] = 0.0f;
}

void ExtSignalProcessor::BeginSample()
{
    active_ = true;
    envelopeHigh_ = false;
    triggered_ = false;
    // One-pole glide toward target / 0.01: from 1.0 toward a setting of 1.5 (target 0.015), the
    // first step gives 0.99 + 0.015 = 1.005, and the remaining gap shrinks by 0.99 each sample.
    for (int32_t s = 0; s < kSettingCount; ++s)
        value_[s] = value_[s] * 0.99f + target_[s];
}

template <class L>
void ExtSignalProcessor::StepBlock(VoiceBlock& b, const float input[kLanesPerBlock], bool bandPass,
                                   bool converter)
{
    using F = typename L::F;
    const F zero = F::Broadcast(0.0f), one = F::Broadcast(1.0f), minusOne = F::Broadcast(-1.0f);
    const auto clamp1 = [&](F x) { return Clamp(x, minusOne, one); };
    const F c = F::Broadcast(constants_.inputHighPole);

    // Input level plus a floor of noise, clipped, then a DC-blocking high-pass.
    const F x = Flush(F::Load(input) * F::Broadcast(value_[Gain] - 1.0f) +
                      F::Broadcast(0.0001f) * F::Load(b.whiteNoise));
    // Scaling by (pole + 1) / 2 keeps the DC blocker's passband gain at 1, and the clamp caps its
    // input at ±1.
    const F xc = Flush(clamp1(x) * F::Broadcast((constants_.inputHighPole + 1.0f) * 0.5f));
    const F hp = Flush(F::Load(b.espHpOut) * c + (xc - F::Load(b.espHpInPrev)));
    hp.Store(b.espHpOut);
    xc.Store(b.espHpInPrev);
    // Preamplifier bandwidth: more gain, less bandwidth.
    const F pre = Flush((F::Load(b.espPre) - hp) * F::Broadcast(value_[InputPole] - 1.0f) + hp);
    pre.Store(b.espPre);
    const F amp = clamp1(pre);
    (F::Broadcast(0.10931174f) * amp).Store(b.espAmpOut);

    // Envelope follower on the positive half: fast attack, slow release.
    const F r = Max(amp, zero);
    const F f = F::Load(b.espFollower);
    // Attack applies while the rectified signal rises above the follower and release while it
    // falls; (f − r)·coefficient + r moves the follower toward r by a fraction (1 − coefficient)
    // each sample.
    const F coefficient = Select(r > f, F::Broadcast(constants_.attack), F::Broadcast(constants_.release));
    const F follower = Flush((f - r) * coefficient + r);
    follower.Store(b.espFollower);
    const F e = clamp1(F::Broadcast(2.0f) * follower);
    (F::Broadcast(0.5f) * e).Store(b.espEnvOut);
    envelopeHigh_ = envelopeHigh_ || (e > F::Broadcast(kEnvelopeStatusLevel)).Bits() != 0;
    // Trigger, active low, with hysteresis around the threshold.
    const float threshold = value_[Threshold] - 1.0f;
    const F trig = F::Load(b.espTrigOut);
    const auto wasOn = trig == zero;
    // The trigger is active low, so a lane is on when its stored output is 0. An off lane turns on
    // at e ≥ threshold + kHysteresis, and an on lane stays on while e > threshold − kHysteresis.
    // With a threshold of 0.5, it turns on at about 0.547 and releases once e falls to about
    // 0.453.
    const auto on = (wasOn & (e > F::Broadcast(threshold - kHysteresis))) |
                    (~wasOn & (e >= F::Broadcast(threshold + kHysteresis)));
    Select(on, zero, F::Broadcast(kEspTriggerIdle)).Store(b.espTrigOut);
    triggered_ = triggered_ || on.Bits() != 0;

    // Without bandPass, the band-pass and converter state and outputs keep whatever they last
    // held.
    if (!bandPass)
        return;
    // Band-pass: two high-pass and four low-pass one-pole stages.
    const float lowCutValue = value_[LowCut] - 1.0f;
    const F lowCut = F::Broadcast(lowCutValue);
    const F bandScale = F::Broadcast((lowCutValue + 1.0f) * 0.5f);
    const F highCutA = F::Broadcast(value_[HighCutA] - 1.0f);
    const F u = Flush(amp * F::Broadcast(0.5952381f) * bandScale);
    const F h1 = Flush(lowCut * F::Load(b.espBpfHp1) + (u - F::Load(b.espBpfIn1Prev)));
    h1.Store(b.espBpfHp1);
    u.Store(b.espBpfIn1Prev);
    const F v = Flush(bandScale * h1);
    const F h2 = Flush(lowCut * F::Load(b.espBpfHp2) + (v - F::Load(b.espBpfIn2Prev)));
    h2.Store(b.espBpfHp2);
    v.Store(b.espBpfIn2Prev);
    const F l1 = Flush((F::Load(b.espBpfLp1) - h2) * highCutA + h2);
    const F l2 = Flush((F::Load(b.espBpfLp2) - l1) * highCutA + l1);
    const F l3 = Flush((F::Load(b.espBpfLp3) - l2) * highCutA + l2);
    const F l4 = Flush((F::Load(b.espBpfLp4) - l3) * highCutA + l3);
    l1.Store(b.espBpfLp1);
    l2.Store(b.espBpfLp2);
    l3.Store(b.espBpfLp3);
    l4.Store(b.espBpfLp4);
    (F::Broadcast(0.2125984f) * l4).Store(b.espBpfOut);

    // The converter reads h2 and l4 from the band-pass stages, so it needs them to have run;
    // StepEsp makes converter imply bandPass.
    if (!converter)
        return;
    // Frequency to voltage: whenever the band-pass input and output disagree
    // in sign the integrator restarts, and its rise makes a pulse; the
    // smoothed pulse density grows with the input frequency.
    const F highCutB = F::Broadcast(value_[HighCutB] - 1.0f);
    // The large gain squares l4 into about ±1, its sign.
    const F q = clamp1(F::Broadcast(1000000.0f) * l4);
    const F start = Select(h2 * q < zero, zero, F::Load(b.espConvInt));
    const F z = Flush((start - q) * F::Broadcast(constants_.converterPole) + q);
    z.Store(b.espConvInt);
    // Right after a restart z is near 0, so the pulse stays 1 until the integrator's rise toward
    // ±1 passes 0.69. More restarts per second therefore mean more time at 1.
    const F pulse = Select(Abs(z) <= F::Broadcast(0.69f), one, zero);
    const F m1 = Flush((F::Load(b.espConvLp1) - pulse) * highCutB + pulse);
    const F m2 = Flush((F::Load(b.espConvLp2) - m1) * highCutB + m1);
    m1.Store(b.espConvLp1);
    m2.Store(b.espConvLp2);
    (F::Broadcast(value_[CvAdjust] - 1.0f) * m2).Store(b.espFvOut);
}

#define HALVO_INSTANTIATE(L) \
    template void ExtSignalProcessor::StepBlock<L>(VoiceBlock&, const float*, bool, bool);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

void ExtSignalProcessor::CleanupBlock(VoiceBlock& b)
{
    for (int32_t lane = 0; lane < kLanesPerBlock; ++lane)
        ResetLane(b, lane);
}

void ExtSignalProcessor::EndCleanup()
{
    // Clearing active_ makes NeedsCleanup false, so the reset in StepEsp runs once per cable
    // removal, until BeginSample sets it again.
    active_ = false;
    envelopeHigh_ = false;
    triggered_ = false;
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

template <class L>
void VoiceEngine::StepEsp()
{
    // Voice block 0's input decides for all: every block is patched alike.
    if (signals_.Input(0, kJackEspSignalIn) == nullptr) {
        if (esp_.NeedsCleanup()) {
            for (int32_t b = 0; b < layout_.blocksInUse; ++b)
                esp_.CleanupBlock(blocks_[b]);
            esp_.EndCleanup();
            SetStatus(kStatusEspEnvelope, 0);
            SetStatus(kStatusEspTrigger, 0);
        }
        return;
    }

    esp_.BeginSample();
    // A cable on the converter output enables the band-pass stages as well.
    const bool converter = patch_.OutputConnected(kJackEspFvConvCvOut);
    const bool bandPass = converter || patch_.OutputConnected(kJackEspBpfOut);
    for (int32_t b = 0; b < layout_.blocksInUse; ++b) {
        const float* source = signals_.Input(b, kJackEspSignalIn);
        // A block whose input pointer is null runs on zeros.
        alignas(16) float input[kLanesPerBlock] = {};
        if (source != nullptr)
            std::copy(source, source + kLanesPerBlock, input);
        if constexpr (engine_edition::kReadsInput) {
            if (espAudioInOn_ == 1)
                for (int32_t k = 0; k < kLanesPerBlock; ++k) input[k] += RoutedInput(blocks_[b].laneRoute[k]);
        }
        esp_.StepBlock<L>(blocks_[b], input, bandPass, converter);
    }
    SetStatus(kStatusEspEnvelope, esp_.EnvelopeHigh() ? 1 : 0);
    SetStatus(kStatusEspTrigger, esp_.Triggered() ? 1 : 0);
}

#define HALVO_INSTANTIATE(L) template void VoiceEngine::StepEsp<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::synth::halvo
