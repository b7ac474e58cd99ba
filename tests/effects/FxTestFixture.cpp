/*
 * Implements the test signals, the block adapter and FxRenderer, which feeds a buffer through a
 * block function in pieces of m_blockSize frames. ToneGainDb builds a sine, renders it, and
 * measures the tone over the tail of the output with Goertzel. The parameter text helpers prefill
 * their buffer with "unchanged", so an effect that writes nothing is visible in the result.
 */
#include "FxTestFixture.h"

#include <algorithm>
#include <cmath>

#include "support/AudioMeasure.h"

namespace halvo::test {

using pelm::synth::EffectDsp;

// Relies on StereoBuffer's constructor filling both channels with zeros.
StereoBuffer Silence(size_t frames) { return StereoBuffer(frames); }

StereoBuffer Dc(float value, size_t frames) {
    StereoBuffer b(frames);
    std::fill(b.left.begin(), b.left.end(), value);
    std::fill(b.right.begin(), b.right.end(), value);
    return b;
}

StereoBuffer Sine(double frequency, float amplitude, double sampleRate, size_t frames) {
    StereoBuffer b(frames);
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate));
        b.left[i] = v;
        b.right[i] = v;
    }
    return b;
}

// A xorshift generator with shifts 13, 17 and 5. A zero seed becomes 1, because a zero state would
// stay zero forever. Left and right take successive draws, so the channels differ. Each draw maps
// s / 2^32 to the range [-1, 1).
StereoBuffer WhiteNoise(float amplitude, size_t frames, uint32_t seed) {
    StereoBuffer b(frames);
    uint32_t s = seed == 0 ? 1u : seed;
    auto next = [&s]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(static_cast<double>(s) / 4294967296.0 * 2.0 - 1.0);
    };
    for (size_t i = 0; i < frames; ++i) {
        b.left[i] = amplitude * next();
        b.right[i] = amplitude * next();
    }
    return b;
}

// With 0 frames the buffer is empty and no impulse is written.
StereoBuffer Impulse(size_t frames, float amplitude) {
    StereoBuffer b(frames);
    if (frames > 0) {
        b.left[0] = amplitude;
        b.right[0] = amplitude;
    }
    return b;
}

// end is clamped to the vector's size. A begin at or past end gives 0.
double WindowEnergy(const std::vector<float>& x, size_t begin, size_t end) {
    end = std::min(end, x.size());
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// Captures dsp by reference, so the returned function must not outlive the DSP.
FxBlockFn DspBlock(EffectDsp& dsp) {
    return [&dsp](float** inputs, float** outputs, int32_t frames) {
        dsp.BeginBlock();
        dsp.ProcessReplacing(inputs, outputs, frames);
        dsp.EndBlock();
    };
}

// Reset comes last, after the rate and the common values have been set.
void PrepareDsp(EffectDsp& dsp, float sampleRate, float dryWet) {
    dsp.SetSampleRate(sampleRate);
    dsp.SetParameter(pelm::synth::kFxParamOnOff, 0.0f, 0);
    dsp.SetParameter(pelm::synth::kFxParamDryWet, dryWet, 0);
    dsp.SetParameter(pelm::synth::kFxParamInputGain, pelm::synth::kFxDefaultGainNorm, 0);
    dsp.SetParameter(pelm::synth::kFxParamOutputGain, pelm::synth::kFxDefaultGainNorm, 0);
    dsp.Reset();
}

FxRenderer::FxRenderer(FxBlockFn block, double sampleRate, int32_t blockSize)
    : m_block(std::move(block)), m_sampleRate(sampleRate), m_blockSize(blockSize) {}

size_t FxRenderer::Frames(double seconds) const { return static_cast<size_t>(std::ceil(seconds * m_sampleRate)); }

// Input is split into m_blockSize pieces, and the last piece may be shorter: 600 frames at 256 run
// as 256, 256 and 88. Processing works on a copy, so a block function may write over its inputs.
StereoBuffer FxRenderer::Render(const StereoBuffer& input) {
    StereoBuffer work = input;
    StereoBuffer out(input.size());
    for (size_t pos = 0; pos < input.size(); pos += static_cast<size_t>(m_blockSize)) {
        const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(m_blockSize), input.size() - pos));
        float* in[2] = {work.left.data() + pos, work.right.data() + pos};
        float* o[2] = {out.left.data() + pos, out.right.data() + pos};
        m_block(in, o, n);
    }
    return out;
}

// The output is thrown away; only the processor's state moves on.
void FxRenderer::Settle(double seconds) { Render(Silence(Frames(seconds))); }

// Only the tail is measured, after the processor has had time to settle. With the defaults at 48
// kHz, 24000 frames are rendered and measure covers 9600 frames, so begin is 14400. Channel 0
// reads left and any other value reads right. The Goertzel level is divided by the input amplitude
// before it is turned into dB.
double FxRenderer::ToneGainDb(double frequency, float amplitude, double seconds, double measure, int channel) {
    const StereoBuffer in = Sine(frequency, amplitude, m_sampleRate, Frames(seconds));
    const StereoBuffer out = Render(in);
    const size_t begin = in.size() - std::min(in.size(), Frames(measure));
    const std::vector<float>& x = channel == 0 ? out.left : out.right;
    const double level = Goertzel(x, frequency, m_sampleRate, begin, in.size());
    return ToDb(level / amplitude);
}

StereoBuffer FxRenderer::ImpulseResponse(size_t frames, float amplitude) { return Render(Impulse(frames, amplitude)); }

// The buffer starts as "unchanged", so if the effect writes no text, that word comes back.
std::string ParamDisplay(pelm::synth::EffectDsp& dsp, int index, float value) {
    char text[64] = "unchanged";
    dsp.GetParameterDisplay(index, text, value);
    return text;
}

std::string ParamName(pelm::synth::EffectDsp& dsp, int index) {
    char text[64] = "unchanged";
    dsp.GetParameterName(index, text);
    return text;
}

std::string ParamLabel(pelm::synth::EffectDsp& dsp, int index) {
    char text[64] = "unchanged";
    dsp.GetParameterLabel(index, text);
    return text;
}

}  // namespace halvo::test
