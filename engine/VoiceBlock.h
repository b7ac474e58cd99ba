#pragma once
// State of four voice lanes as structure-of-arrays: every per-lane field is
// four consecutive values, so a stage can run over a block with four-wide
// arithmetic. Lane k of the engine lives in block k / 4 at position k % 4.

#include <cstdint>

namespace pelm::synth {

inline constexpr int32_t kLanesPerBlock = 4;
inline constexpr int32_t kVoiceBlockCount = 8;
inline constexpr int32_t kMaxLanes = kLanesPerBlock * kVoiceBlockCount;  // 32

// Lane mask bits: bit k = lane k of the block is active; kMaskAllLanes makes
// the amplifier stages run on all four lanes (a drone through the initial gain).
inline constexpr uint32_t kMaskLaneBits = 0x0f;
inline constexpr uint32_t kMaskAllLanes = 0x10;

// States shared by both envelope generators.
enum EnvelopeState : int32_t {
    kEnvAttack = 0,
    kEnvDecay = 1,           // decay and sustain (envelope 2 only)
    kEnvPendingRestart = 2,  // fast damp, then restart
    kEnvRelease = 3,
    kEnvForcedRelease = 4,   // envelope 2, set by reallocation
    kEnvIdle = 5,
};

// Trigger levels: triggers are active low (0 = key down); above this a key is up.
inline constexpr float kTriggerThreshold = 0.289f;
inline constexpr float kKbdTriggerReleased = 0.33333f;
inline constexpr float kEspTriggerIdle = 0.3602f;

struct alignas(16) VoiceBlock {
    // Keyboard: note, velocity (0 = the lane never reaches the voice sum),
    // key pitch and glided pitch as keyboard control voltage (the glided pitch
    // is "KBD CV OUT"), keyboard trigger ("KBD TRIG OUT").
    int32_t note[4];
    int32_t velocity[4];
    float keyPitch[4];
    float glidePitch[4];
    float kbdTrig[4];
    // A note waiting for a busy lane to damp (pending restart).
    int32_t pendingNote[4];
    int32_t pendingVelocity[4];
    float pendingVelocityFactor[4];
    // Offsets in semitones, set at note start or by the unison set-up.
    float unisonDetune[4];
    float scaleOffset[4];
    float drift[4];
    // Stereo route: 0 both channels, 1 left, 2 right.
    int32_t laneRoute[4];

    // Envelope generators: states, levels, envelope 1's delay integrator and
    // envelope 2's hold integrator.
    int32_t eg1State[4];
    int32_t eg2State[4];
    float eg1Level[4];
    float eg1Delay[4];
    float eg2Level[4];
    float eg2Hold[4];
    // Envelope outputs: 0.3333·level ("EG1 OUT", normal of "VCA CONTROL IN"),
    // 0.3333·level − 0.3333 (normal of "VCO FREQ IN"), "EG1 REV OUT";
    // 0.36·level to the amplifier, the cutoff signal 0.36·(level − sustain)
    // (normal of both cutoff inputs) and "EG2 REV OUT".
    float eg1Out[4];
    float eg1FreqOut[4];
    float eg1RevOut[4];
    float eg2AmpOut[4];
    float eg2CutoffOut[4];
    float eg2RevOut[4];

    // Modulation generator, wheel and momentary switch, written to every lane.
    float mgTriOut[4];
    float mgPwOut[4];
    float wheelOut[4];
    float momentaryOut[4];  // always 0; inputs that know the switch read switchState
    float switchState[4];   // 1 released, 0 pressed

    // Noise source, white and pink.
    float whiteNoise[4];
    float pinkNoise[4];

    // Sample and hold.
    float sampleHoldOut[4];

    // External-modulation lane offsets. Route 1: VCO 1 pulse width, VCO 2
    // pitch, HPF and LPF cutoff, amplifier. Route 2: pitch FM depth, HPF and
    // LPF cutoff, HPF and LPF modulation depth.
    float pulseWidthOffset[4];
    float vco2PitchOffset[4];
    float hpfOffset1[4];
    float lpfOffset1[4];
    float ampOffset[4];
    float fmOffset[4];
    float hpfOffset2[4];
    float hpfMgOffset2[4];
    float lpfOffset2[4];
    float lpfMgOffset2[4];

    // Oscillators and mixer. Pitches in semitones, phases in [0, 1).
    float vco1Phase[4];
    float vco2Phase[4];
    float vco1Pitch[4];
    float vco2Pitch[4];
    // Kept by the vector path between the points where a pitch can change:
    // each oscillator's phase increment and wave table row.
    float vco1Increment[4];
    float vco2Increment[4];
    int32_t vco1Row[4];
    int32_t vco2Row[4];
    // The pitch sums those increments and rows were made from.
    float vco1KeptPitch[4];
    float vco2KeptPitch[4];
    // Kept by the vector path: the last control voltages of the two pitch
    // inputs ("VCO2 CV IN" falls back to the first) and their semitones.
    float vco1KeptCv[4];
    float vco1KeptSemitones[4];
    float vco2KeptCv[4];
    float vco2KeptSemitones[4];
    float vco1Out[4];
    float vco1Square[4];
    float vco2Out[4];
    float mixerSum[4];

    // Filter coefficients from the cutoff tables: pole, feedback pole, peak.
    float hpfPole[4];
    float hpfFbPole[4];
    float hpfPeak[4];
    float lpfPole[4];
    float lpfFbPole[4];
    float lpfPeak[4];
    // Kept by the vector path: the cutoff index and peak each lane's
    // coefficients were made from (NaN where they were made elsewhere).
    float hpfKeptIndex[4];
    float hpfKeptPeak[4];
    float lpfKeptIndex[4];
    float lpfKeptPeak[4];
    // High-pass state: previous input, one-pole output, resonance loop
    // (previous loop input, loop high-pass, loop low-pass), output.
    float hpfPrevIn[4];
    float hpfH1[4];
    float hpfFbIn[4];
    float hpfFbHp[4];
    float hpfFb[4];
    float hpfOut[4];
    // Low-pass state: two pole states, resonance loop, output.
    float lpfS1[4];
    float lpfS2[4];
    float lpfFbIn[4];
    float lpfFbHp[4];
    float lpfFb[4];
    float lpfOut[4];

    // Voice amplifier, voice-sum lane outputs ("SIGNAL OUT", "PHONES OUT"),
    // patch-panel amplifier ("VCA OUT").
    float ampOut[4];
    float signalOut[4];
    float phonesOut[4];
    float vcaLag[4];
    float vcaOut[4];

    // External signal processor: outputs and state.
    float espAmpOut[4];
    float espBpfOut[4];
    float espFvOut[4];
    float espEnvOut[4];
    float espTrigOut[4];
    float espHpInPrev[4];   // clipped input, previous sample
    float espHpOut[4];      // input high-pass output
    float espPre[4];        // preamplifier state
    float espFollower[4];   // envelope follower
    float espBpfHp1[4];
    float espBpfIn1Prev[4];
    float espBpfHp2[4];
    float espBpfIn2Prev[4];
    float espBpfLp1[4];
    float espBpfLp2[4];
    float espBpfLp3[4];
    float espBpfLp4[4];
    float espConvInt[4];    // converter integrator
    float espConvLp1[4];
    float espConvLp2[4];

    // Always 0: the source of the "constant 0" inputs.
    float zeroLanes[4];

    // Active lanes (bits 0-3) and kMaskAllLanes.
    uint32_t laneMask;
};

// Bit k set while lane k is active (all four with kMaskAllLanes).
inline uint32_t ActiveLaneBits(const VoiceBlock& b) {
    return (b.laneMask & kMaskAllLanes) != 0 ? kMaskLaneBits : (b.laneMask & kMaskLaneBits);
}

// Bits of the blocks first.. end - 1 (bit per block).
inline uint32_t BlockBits(int32_t first, int32_t end) { return ((1u << end) - 1u) & ~((1u << first) - 1u); }

// Bits of the first `lanes` lanes of a block (0..4).
inline uint32_t FirstLaneBits(int32_t lanes) {
    return lanes >= kLanesPerBlock ? kMaskLaneBits : lanes <= 0 ? 0u : (1u << lanes) - 1u;
}

}  // namespace pelm::synth
