#pragma once
// Last step of every sample: pan weighting, clipping and the 20 ms output fade.

#include <algorithm>
#include <cstdint>

namespace pelm::synth {

struct StereoSample {
    float left = 0.0f;
    float right = 0.0f;
};

class OutputFade {
public:
    // Level change per sample: 1/(0.02·rate) for a 20 ms ramp.
    void SetStep(float step) { step_ = step; }
    // Fade out (true) or in (false) from the current level.
    void SetFadingOut(bool out) { fadingOut_ = out; }
    bool FadingOut() const { return fadingOut_; }
    void SetLevel(float level) { level_ = level; }
    float Level() const { return level_; }
    float Step() const { return step_; }

    // True when Advance() leaves the level as it is: fully in or fully out.
    bool Settled() const { return step_ >= 0.0f && (fadingOut_ ? level_ == 0.0f : level_ == 1.0f); }

    // Advances one sample and returns the new level.
    float Advance() {
        if (fadingOut_) {
            level_ -= step_;
            if (level_ < 0.00001f) level_ = 0.0f;
        } else {
            level_ += step_;
            if (level_ > 1.0f) level_ = 1.0f;
        }
        return level_;
    }

private:
    float level_ = 0.0f;
    float step_ = 1.0f / (0.02f * 44100.0f);
    bool fadingOut_ = false;
};

inline float ClampUnit(float x) { return std::clamp(x, -1.0f, 1.0f); }

// Pan p in [0, 2], centre 1: the left gain is min(1, (2 − p)²), the right min(1, p²).
inline StereoSample ApplyPan(float left, float right, float pan) {
    const float wl = std::min(1.0f, (2.0f - pan) * (2.0f - pan));
    const float wr = std::min(1.0f, pan * pan);
    return {ClampUnit(wl * left), ClampUnit(wr * right)};
}

// Panned pair times the output gain, clipped to ±1.
inline StereoSample ApplyOutputGain(StereoSample panned, float gain) {
    return {ClampUnit(gain * panned.left), ClampUnit(gain * panned.right)};
}

}  // namespace pelm::synth
