#pragma once
// Shared fixture of the effect tests: drive a DSP or a unit in blocks at a
// chosen rate, let it settle, and measure tone gains, impulse responses and
// energy windows. Levels are compared in dB, times in seconds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectDsp.h"

namespace halvo::test {

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoBuffer(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t size() const { return left.size(); }
};

StereoBuffer Silence(size_t frames);
StereoBuffer Dc(float value, size_t frames);
StereoBuffer Sine(double frequency, float amplitude, double sampleRate, size_t frames);
StereoBuffer WhiteNoise(float amplitude, size_t frames, uint32_t seed = 1);
// amplitude at frame 0, silence after.
StereoBuffer Impulse(size_t frames, float amplitude = 1.0f);

// Sum of squares of x over [begin, end).
double WindowEnergy(const std::vector<float>& x, size_t begin, size_t end);

// One processing call on a block: inputs and outputs are two channels of `frames` floats.
using FxBlockFn = std::function<void(float** inputs, float** outputs, int32_t frames)>;

// A DSP run the way the unit runs it: BeginBlock, ProcessReplacing, EndBlock.
FxBlockFn DspBlock(pelm::synth::EffectDsp& dsp);

// Makes a DSP with its own work area and the unit's queue length.
template <class Dsp>
std::unique_ptr<Dsp> MakeDsp() {
    return std::make_unique<Dsp>(nullptr, pelm::synth::EffectDsp::kDefaultQueueCapacity);
}

// What the unit does when a DSP becomes current with a program's common values
// (on, given dry/wet, 0 dB gains): rate, common parameters, reset.
void PrepareDsp(pelm::synth::EffectDsp& dsp, float sampleRate, float dryWet = 1.0f);

// A parameter's texts as the editor reads them; "unchanged" where the effect writes nothing.
std::string ParamDisplay(pelm::synth::EffectDsp& dsp, int index, float value = 0.0f);
std::string ParamName(pelm::synth::EffectDsp& dsp, int index);
std::string ParamLabel(pelm::synth::EffectDsp& dsp, int index);

class FxRenderer {
public:
    FxRenderer(FxBlockFn block, double sampleRate, int32_t blockSize = 256);

    double SampleRate() const { return m_sampleRate; }
    size_t Frames(double seconds) const;

    // Processes input in blocks (copied, so the processor may work in place) and returns the output.
    StereoBuffer Render(const StereoBuffer& input);
    // Processes silence for the given time.
    void Settle(double seconds);
    // Output level of a sine of the given frequency relative to its input level, in dB,
    // measured by Goertzel over the last `measure` seconds of `seconds` (left or right).
    double ToneGainDb(double frequency, float amplitude = 0.5f, double seconds = 0.5, double measure = 0.2,
                      int channel = 0);
    // Response to a unit impulse at frame 0.
    StereoBuffer ImpulseResponse(size_t frames, float amplitude = 1.0f);

private:
    FxBlockFn m_block;
    double m_sampleRate;
    int32_t m_blockSize;
};

}  // namespace halvo::test
