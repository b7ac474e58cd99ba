#pragma once
// The voice engine: renders the synthesizer's stereo output sample by sample.
// Timed actions (notes, bend, external-modulation values) go through the event
// queue; parameters apply at the next sample. The engine has no thread and
// takes no lock: its owner serialises every call, except TakeMeterSums and
// GetStatusValue, which another thread may call at any time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/CurveTables.h"
#include "engine/DspEventQueue.h"
#include "engine/EngineParams.h"
#include "engine/EnvelopePair.h"
#include "engine/Esp.h"
#include "engine/ExtMod.h"
#include "engine/Oscillators.h"
#include "engine/ModGenerator.h"
#include "engine/NoiseFilterAvx2.h"
#include "engine/OutputStage.h"
#include "engine/PatchPanel.h"
#include "engine/Prng.h"
#include "engine/ShapeTables.h"
#include "engine/SignalTable.h"
#include "engine/SingleLaneChain.h"
#include "engine/VoiceAllocator.h"
#include "engine/VoiceBlock.h"
#include "engine/VoiceChainAvx2.h"
#include "engine/VoiceEngineBase.h"

namespace pelm::synth::halvo {

// What the voice chain takes from the control bank and the parameters; these
// move only between render calls, at control ticks and on events.
struct VoiceChainControls {
    OscillatorFrame vco1, vco2;
    float level1 = 0.0f, level2 = 0.0f;  // mixer levels
    float x1 = 0.0f;                     // external modulation 1 about its neutral value
    const ShapeTables* shapes = nullptr;
};

// What the chain of every block reads in one sample: the kept controls and
// the terms that move every sample.
struct VoiceChainFrame {
    const VoiceChainControls* controls = nullptr;
    float xa = 0.0f;  // amplifier term of external modulation 1
    float volume = 0.0f;
    // Effect-input edition: the host input joins every active lane's mixer
    // sum by the lane's route (RoutedInput): 0 both channels, 1 left, 2 right.
    bool addInput = false;
    float inputLeft = 0.0f, inputRight = 0.0f;
};

class VoiceEngine : public VoiceEngineBase {
public:
    using Setter = void (VoiceEngine::*)(float);
    // Setter of each engine parameter id; nullptr where an id has none.
    static const std::array<Setter, kEngineParamCount> DspParamSetterTable;

    static constexpr int32_t kStatusCount = 4;
    enum StatusIndex : int32_t {
        kStatusMgRising = 0,   // modulation-generator triangle rising
        kStatusKeyHeld = 1,    // at least one key held
        kStatusEspEnvelope = 2,
        kStatusEspTrigger = 3,
    };

    VoiceEngine(float sampleRate, int32_t polyVoices);
    ~VoiceEngine() override;
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    // --- VoiceEngineBase ---
    void Process(const float* const* inputs, float* const* outputs, int32_t frames) override;
    void ProcessReplacing(const float* const* inputs, float* const* outputs, int32_t frames) override;
    void SetParameter(int32_t time, int32_t id, float value) override;
    void SetTuning(int32_t index, float value) override;
    void SetExtModSource(int32_t which, int32_t source) override;
    void SetExtModValue(uint32_t which, float value, int32_t time) override;
    void NoteOn(int32_t time, uint32_t note, uint32_t velocity) override;
    void NoteOff(int32_t time, uint32_t note) override;
    void AllNotesOff(int32_t time) override;
    void ResetVoices(int32_t time) override;
    void ClearVoices() override;
    void Start() override;
    void Stop() override;
    void SetSampleRate(float rate) override;
    void SetMgTempoSync(int32_t on) override;
    void SetMgSyncRate(float rate) override;
    int32_t GetVersionCode() override;
    void SetMute(int32_t on) override;
    bool GetStateFlag() override;

    // --- Plain members used by the plug-in ---
    void PushPitchBend(int32_t time, uint32_t value);
    void ConnectJacks(int32_t time, int32_t jackA, int32_t jackB, int32_t connect);
    void ResetPatch();
    void ApplyMgWaveformNow();
    // Refresh thread, no lock: samples counted since the last call; copies the
    // four status sums into out and starts counting afresh.
    float TakeMeterSums(float* out);
    // Refresh thread, no lock: status value 0..3 while running, else 0.
    int32_t GetStatusValue(int32_t index) const;

    // --- Parameter setters (DspParamSetterTable), v in [0, 1] ---
    void SetVco1Waveform(float v);
    void SetVco1PulseWidth(float v);
    void SetVco1Scale(float v);
    void SetPortamentoTime(float v);
    void SetVco2Waveform(float v);
    void SetVco2Tune(float v);
    void SetVco2Scale(float v);
    void SetFineTune(float v);
    void SetVco1Level(float v);
    void SetVco2Level(float v);
    void SetPitchMgDepth(float v);
    void SetPitchEgDepth(float v);
    void SetHpfCutoff(float v);
    void SetHpfPeak(float v);
    void SetHpfMgDepth(float v);
    void SetHpfEgDepth(float v);
    void SetLpfCutoff(float v);
    void SetLpfPeak(float v);
    void SetLpfMgDepth(float v);
    void SetLpfEgDepth(float v);
    void SetMgWaveform(float v);
    void SetMgFrequency(float v);
    void SetEg1Delay(float v);
    void SetEg1Attack(float v);
    void SetEg1Release(float v);
    void SetEg2Hold(float v);
    void SetEg2Attack(float v);
    void SetEg2Decay(float v);
    void SetEg2Sustain(float v);
    void SetEg2Release(float v);
    void SetEspSignalLevel(float v);
    void SetEspLowCut(float v);
    void SetEspHighCut(float v);
    void SetEspCvAdjust(float v);
    void SetEspThreshold(float v);
    void SetVolume(float v);
    void SetWheel(float v);
    void SetMomentarySwitch(float v);
    void SetVoiceMode(float v);
    void SetTriggerMode(float v);
    void SetNothing(float v);
    void SetPan(float v);
    void SetTranspose(float v);
    void SetPitchBendRange(float v);
    void SetAnalog(float v);
    void SetUnisonDetune(float v);
    void SetExt1PulseWidth(float v);
    void SetExt1Vco2Pitch(float v);
    void SetExt1HpfCutoff(float v);
    void SetExt1LpfCutoff(float v);
    void SetExt1Amplifier(float v);
    void SetExt2Fm(float v);
    void SetExt2HpfCutoff(float v);
    void SetExt2HpfMgDepth(float v);
    void SetExt2LpfCutoff(float v);
    void SetExt2LpfMgDepth(float v);
    void SetPolyVoices(float v);
    void SetUnisonVoices(float v);
    void SetUnisonSpread(float v);
    void SetExtAudioIn(float v);
    void SetEspAudioIn(float v);
    void SetExtAudioInputGain(float v);
    void SetExtAudioOutputGain(float v);

    // Renders with the plain-float reference kernels (ScalarLanes) instead of
    // the vector ones; both give bit-identical output. For verification.
    void UseReferenceKernels(bool on) { referenceKernels_ = on; }
    // Runs quads of voice blocks on eight-lane AVX2 values where the processor
    // has them (the default), else on the four-lane lockstep; both give the
    // same bits.
    // The quiet blocks' noise filters follow the same choice.
    void UseEightLanes(bool on) {
        eightLanes_ = on ? EightLaneVoiceChain() : nullptr;
        eightLaneNoise_ = on ? EightLaneSpanNoiseFilters() : nullptr;
    }
    bool EightLanesInUse() const { return eightLanes_ != nullptr; }

    // One host input sample as the effect-input edition takes it: (x + 1) - 1
    // rounds it to the float spacing next to 1 (tiny values become 0), then the
    // input gain and a clip to -1..1. A NaN sample, or a product that is not a
    // number, enters as 0: it would otherwise poison every filter it reaches.
    static float ScaleInputSample(float x, float gain) {
        const float v = ((x + 1.0f) - 1.0f) * gain;
        if (v != v) return 0.0f;
        return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    }

    // --- Read-only views for tests and diagnostics ---
    bool Running() const { return running_.load(std::memory_order_relaxed); }
    const VoiceLayout& Layout() const { return layout_; }
    const VoiceAllocator& Voices() const { return voices_; }
    const VoiceBlock& Block(int32_t b) const { return blocks_[b]; }
    const RateTables& Rates() const { return rates_; }
    const CurveTables& Curves() const { return curves_; }
    const ControlSmoothingBank& ControlBank() const { return control_; }
    const SampleSmoothingBank& SampleBank() const { return perSample_; }
    const OutputFade& Fade() const { return fade_; }
    int32_t PendingEvents() const { return queue_.Pending(); }
    int32_t KeyCount(int32_t note) const { return keyCounts_[note]; }
    int32_t Transpose() const { return transpose_; }
    float PortamentoCoefficient() const { return portamentoCoefficient_; }
    float Eg1DelayCoefficient() const { return eg1Delay_; }
    float Eg1AttackCoefficient() const { return eg1Attack_; }
    float Eg1ReleaseCoefficient() const { return eg1Release_; }
    float Eg2HoldCoefficient() const { return eg2Hold_; }
    float Eg2AttackCoefficient() const { return eg2Attack_; }
    float Eg2DecayCoefficient() const { return eg2Decay_; }
    float Eg2ReleaseCoefficient() const { return eg2Release_; }
    float MgIncrement() const { return mg_.Rate(); }
    const ModGenerator& ModGen() const { return mg_; }
    const ExtMod& ExtModRoutes() const { return extMod_; }
    const ExtSignalProcessor& Esp() const { return esp_; }
    const PatchPanel& Patch() const { return patch_; }
    const SignalTable& Signals() const { return signals_; }
    float ExtInputGain() const { return extInputGain_; }
    float ExtOutputGain() const { return extOutputGain_; }
    int32_t ExtAudioInOn() const { return extAudioInOn_; }
    int32_t EspAudioInOn() const { return espAudioInOn_; }
    float ExtInputLeft() const { return extInputL_; }
    float ExtInputRight() const { return extInputR_; }
    OscillatorStage Vco1StageInUse() const { return vco1Stage_; }
    OscillatorStage Vco2StageInUse() const { return vco2Stage_; }

private:
    // Samples of one span at most (SpanPlan).
    static constexpr int32_t kSpanLength = 32;
    // Up to this count a float meter sum of 0s and 1s is exact.
    static constexpr float kExactMeterCount = 16777216.0f;
    // Blocks whose per-lane stages run together over a span.
    static constexpr int32_t kSpanGroup = 8;

    // Status sums of one render call, published to the refresh thread at its end.
    struct RenderMeters {
        float count = 0.0f;
        std::array<float, kStatusCount> sums{};
        bool cleared = false;  // a stopped sample cleared everything before it
    };

    // Control-rate terms of the pitch and cutoff stages, from the control bank.
    struct PitchFrame {
        float fine = 0.0f, mgDepth = 0.0f, egDepth = 0.0f;
    };
    struct CutoffFrame {
        float mgH = 0.0f, baseH = 0.0f, egH = 0.0f, mgL = 0.0f, baseL = 0.0f, egL = 0.0f;
        float peakH = 0.0f, peakL = 0.0f;
    };

    // What the per-lane stages of a span read of the global ones, sample by
    // sample (RenderSpan).
    struct SpanPlan {
        static constexpr uint8_t kControlTick = 1, kExtModTick = 2;
        std::array<uint8_t, kSpanLength> ticks{};
        std::array<float, kSpanLength> sustain{};  // the control bank's sustain as envelope 2 reads it
        std::array<float, kSpanLength> mgTriangle{}, mgPulse{}, wheel{}, spread{}, pan{};
        std::array<PitchFrame, kSpanLength> pitch{};    // at control ticks
        std::array<CutoffFrame, kSpanLength> cutoff{};  // at control ticks
        // At a control tick: the ticks whose pitch frame, cutoff frame and
        // controls hold (their entries of the bank have not moved since).
        struct FrameSlots {
            uint8_t pitch = 0, cutoff = 0, controls = 0;
        };
        std::array<FrameSlots, kSpanLength> frameSlots{};
        // The voice chain's controls before the first sample and at control
        // ticks; the terms that move every sample beside them.
        VoiceChainControls controlsAtStart;
        std::array<VoiceChainControls, kSpanLength> controls{};
        std::array<float, kSpanLength> xa{}, volume{}, inputLeft{}, inputRight{};
        // The noise register's bits of each sample, lane 0's in bit 31.
        std::array<uint32_t, kSpanLength> noiseBits{};
        // Voice sums per lane position, added block by block in block order.
        alignas(16) float left[kSpanLength][kLanesPerBlock]{};
        alignas(16) float right[kSpanLength][kLanesPerBlock]{};
        std::array<uint32_t, kSpanLength> activeBlocks{};
        // The fade's gain of each sample while it moves.
        std::array<float, kSpanLength> gain{};
    };

    template <bool kAdd, class L>
    void Render(const float* const* inputs, float* const* outputs, int32_t frames);
    // The rest of sample i after the note delay and its events, stage by stage.
    template <bool kAdd, class L>
    void RenderSample(const float* const* inputs, float* const* outputs, int32_t i, RenderMeters& meters);
    // Samples start.. end - 1 (no event due after start) on the vector path:
    // the global stages of every sample first, then every per-lane stage of a
    // group of blocks for all the samples, then the sums and the output.
    template <bool kAdd>
    void RenderSpan(const float* const* inputs, float* const* outputs, int32_t start, int32_t end,
                    RenderMeters& meters);
    // The sums and the output of the span's n samples from start on.
    template <bool kAdd>
    void SpanOutput(float* const* outputs, int32_t start, int32_t n);
    // True when no per-lane stage reads or writes anything but its own
    // block and the values SpanPlan holds (RenderSpan).
    bool SpanFits() const;
    // Blocks in use whose envelopes are both settled (bit per block): they
    // stay so until an event or a parameter wakes them, so within a span they
    // have no active lane and only their noise filters and the outputs
    // filled with global values move.
    uint32_t QuietBlocks() const { return eg1Settled_ & eg2Settled_ & BlockBits(0, layout_.blocksInUse); }
    // The first sample after start at which the queue holds an event due,
    // at most limit.
    int32_t SpanEnd(int32_t start, int32_t limit) const;
    void CountMeters(RenderMeters& meters);
    void QueueEvent(int32_t time, uint32_t type, uint32_t a, uint32_t b);
    void DispatchEvent(const DspEvent& event);
    void ApplyDefaults();
    void SetStatus(int32_t index, int32_t value) { status_[index].store(value, std::memory_order_relaxed); }
    int32_t Status(int32_t index) const { return status_[index].load(std::memory_order_relaxed); }

    // Per-sample schedule, in order. The per-lane stages are templates over
    // the lane implementation (LaneVector.h): the render call picks one.
    void StepNoteDelay();                    // 1
    void ReadEffectInput(const float* const* inputs, int32_t i);  // effect-input edition only
    template <class L> void StepEnvelope2(); // 5
    template <class L> void StepEnvelope1();
    // The same over the blocks `todo` (bit per block); sustainValue is the
    // control bank's sustain entry.
    template <class L> void StepEnvelope2Blocks(uint32_t todo, float sustainValue);
    template <class L> void StepEnvelope1Blocks(uint32_t todo);
    // The vector path's envelope step: both generators of each block in
    // `todo` in turn, with the constants PrepareEnvelopes made for the call.
    void PrepareEnvelopes();
    // Blocks settled, or whose step would store what they hold, cost only
    // these tests; the others run StepEnvelopeBlocks.
    void StepEnvelopePairs(uint32_t todo, float sustainValue) {
        todo &= ~(eg1Settled_ & eg2Settled_);
        if (todo == 0) return;
        todo &= ~envelopes_.SetSustain(sustainValue - 1.0f);
        if (todo != 0) StepEnvelopeBlocks(todo);
    }
    void StepEnvelopeBlocks(uint32_t todo);
    // The envelope settings as they stand, and the trigger envelope 1 of
    // block bi reads ("EG1 TRIG IN" when patched, else "KBD TRIG IN").
    Eg2Coefficients Eg2CoefficientsNow(float sustainValue) const;
    Eg1Coefficients Eg1CoefficientsNow() const;
    const float* Eg1Trigger(int32_t bi) const;
    template <class L> void StepNoise();     // 6 and 7
    // Steps the register once per lane in use; the bits of the steps, the
    // first lane's in bit 31 (set: +0.06), the bits past the last lane 0.
    uint32_t StepNoiseRegister();
    // The noise filters of the blocks `todo` (bit per block) over the first
    // `samples` register bits of the span plan, their state in registers
    // (blocks nothing reads within the span).
    void StepSpanNoiseFilters(uint32_t todo, int32_t samples);
    void StepModGenerator();
    void AdvanceModGenerator();              // its global part: the generator and its status
    template <class L> void StepSampleHold();
    template <class L> void StepPatchAmplifier();
    template <class L> void StepEsp();
    void StepControlSmoothing();             // 8, every fourth sample
    template <class L> void StepPortamento();
    template <class L> void StepPitch();
    template <class L> void StepCutoff();
    // The control-rate stages over the blocks `todo` (bit per block).
    bool PortamentoRuns() const { return polyMode_ || Status(kStatusKeyHeld) != 0; }
    template <class L> void StepPortamentoBlocks(uint32_t todo);
    // The control-bank entries MakePitchFrame, MakeCutoffFrame and
    // VoiceControls read.
    static constexpr uint32_t kPitchFrameEntries =
        EntryBits(kBankFineTune, kBankPitchMgDepth, kBankPitchEgDepth, kBankExt2Fm, kBankExtModValue2);
    static constexpr uint32_t kCutoffFrameEntries =
        EntryBits(kBankHpfCutoff, kBankHpfPeak, kBankHpfMgDepth, kBankHpfEgDepth, kBankLpfCutoff, kBankLpfPeak,
                  kBankLpfMgDepth, kBankLpfEgDepth, kBankExt1HpfCutoff, kBankExt1LpfCutoff, kBankExt2HpfCutoff,
                  kBankExt2HpfMgDepth, kBankExt2LpfCutoff, kBankExt2LpfMgDepth, kBankExtModValue1, kBankExtModValue2);
    static constexpr uint32_t kVoiceControlEntries =
        EntryBits(kBankPitchBend, kBankExtModValue1, kBankExt1PulseWidth, kBankPulseWidth, kBankExt1Vco2Pitch,
                  kBankVco2Tune, kBankVco1Level, kBankVco2Level);
    PitchFrame MakePitchFrame() const;
    template <class L> void StepPitchBlocks(const PitchFrame& frame, uint32_t todo);
    CutoffFrame MakeCutoffFrame() const;
    template <class L> void StepCutoffBlocks(const CutoffFrame& frame, uint32_t blocks);
    template <class L> void StepExtModSources();  // 9, every fourth sample
    void StepExtModRoutes();                 // its global part: both routes' values
    void StepSampleSmoothing();              // 10
    void StepWheel();
    template <class L> void StepVoices();    // 11 and 12
    VoiceChainControls VoiceControls() const;
    // Bit per block of first.. end - 1 with an active lane.
    uint32_t ActiveBlocks(int32_t first, int32_t end) const;
    // The frame of this sample around the given controls.
    VoiceChainFrame MakeVoiceFrame(const VoiceChainControls& controls) const;
    // The voice chains of the active blocks among first.. end - 1, their
    // sums added to left and right in block order.
    template <class L>
    void StepVoiceBlocks(const VoiceChainFrame& fr, int32_t first, int32_t end, uint32_t activeBlocks,
                         typename L::F& left, typename L::F& right);
    // The soft-clipped stereo pair of the two voice sums (sumLeft_, sumRight_).
    void MixVoiceSums(float left, float right, float spreadValue);
    // True while some block in use has an active lane; the control-rate
    // stages write only active lanes, so without one they have nothing to do.
    bool AnyLaneActive() const;
    // True when the inputs the voice chain reads lie in the same place of
    // each of the blocks bi.. bi + blocks - 1, so they can run in lockstep.
    bool VoiceInputsInStep(int32_t bi, int32_t blocks) const;
    // Finds the groups of two and of four blocks whose voice chains may run
    // in lockstep (lockstepPairs_, lockstepQuads_).
    void FindLockstepGroups();
    StereoSample StepOutput(float panValue);  // 13
    float OutputGain(float fadeLevel) const;
    // Effect-input edition: what a lane of the given route takes of the host
    // input (0 both channels, 1 left, 2 right, anything else nothing).
    float RoutedInput(int32_t route) const {
        switch (route) {
            case 0: return extInputL_ + extInputR_;
            case 1: return extInputL_;
            case 2: return extInputR_;
            default: return 0.0f;
        }
    }

    // Keyboard and voices.
    void ApplyLayout();
    void RebuildRecords();
    void StartNote(int32_t note, int32_t velocity);
    void EndNote(int32_t note);
    void ReleaseAll();
    void Reallocate();
    void TriggerLanes(int32_t note, int32_t velocity, int32_t startLane);
    void StartLaneNow(int32_t lane, int32_t note, int32_t velocity, bool setGlide);
    void CompletePendingRestart(VoiceBlock& block, int32_t pos);
    void ReleaseLane(int32_t lane);
    void ApplyUnisonDetune();
    void UpdateKeyHeld();
    void SetPitchBend(uint32_t bend);
    bool LaneIdle(int32_t lane) const;
    bool KbdTriggerPatched() const;
    bool Eg1TriggerPatched() const;
    void SelectOscillatorStages();

    // External modulation.
    void ApplyExtModValue(uint32_t which, float value);
    void ApplyNoteExtModOffsets(int32_t lane, int32_t note, int32_t velocity);
    ExtModDepths CurrentExtModDepths() const;
    void UpdateExtModTargets();

    // --- Frame state ---
    float sampleRate_ = 44100.0f;
    DspEventQueue queue_;
    std::atomic<bool> running_{true};
    OutputFade fade_;
    int32_t controlCounter_ = 0;
    int32_t extModCounter_ = 0;
    float sumLeft_ = 0.0f;
    float sumRight_ = 0.0f;
    std::atomic<float> meterCount_{0.0f};
    std::array<std::atomic<float>, kStatusCount> meterSums_{};
    std::array<std::atomic<int32_t>, kStatusCount> status_{};
    bool stateFlag_ = false;

    // Effect-input edition: input read per sample, gains of ids 65-68.
    float extInputL_ = 0.0f;
    float extInputR_ = 0.0f;
    int32_t extAudioInOn_ = 0;
    int32_t espAudioInOn_ = 0;
    float extInputGain_ = 0.0f;
    float extOutputGain_ = 0.0f;

    // --- Tables and parameters ---
    CurveTables curves_;
    RateTables rates_;
    ControlSmoothingBank control_;
    SampleSmoothingBank perSample_;
    std::array<float, kEngineParamCount> paramValues_{};  // last normalised value of each id
    int32_t vco1Waveform_ = 0;
    int32_t vco2Waveform_ = 0;
    float vco1Scale_ = -24.0f;
    float vco2Scale_ = -12.0f;
    float portamentoCoefficient_ = 1.0f;
    int32_t transpose_ = 0;
    float bendRange_ = 12.0f;
    float analog_ = 0.0f;
    float unisonDetune_ = 0.0f;
    bool polyMode_ = false;
    bool multiTrigger_ = false;
    int32_t polyVoices_ = 1;
    int32_t unisonVoices_ = 1;
    float eg1Delay_ = 0.0f;
    float eg1Attack_ = 0.0f;
    float eg1Release_ = 0.0f;
    float eg2Hold_ = 0.0f;
    float eg2Attack_ = 0.0f;
    float eg2Decay_ = 0.0f;
    float eg2Release_ = 0.0f;
    float volumeTarget_ = 0.0f;

    // Modulation generator, external-modulation routes, external signal processor.
    ModGenerator mg_;
    ExtMod extMod_;
    ExtSignalProcessor esp_;
    // Momentary switch: pressed while parameter 37 is above 0.
    bool switchPressed_ = false;

    // --- Voices and keyboard ---
    std::array<VoiceBlock, kVoiceBlockCount> blocks_{};
    SignalTable signals_;
    VoiceLayout layout_;
    VoiceAllocator voices_;
    Xorshift32 random_;
    std::array<int32_t, 128> keyCounts_{};
    int32_t lastNote_ = 60;
    int32_t delayedLastNote_ = 60;
    int32_t noteDelayCountdown_ = 0;
    std::array<float, 32> driftPool_{};
    int32_t driftCursor_ = 0;
    std::array<float, 12> scaleOffsets_{};
    float masterTuneFactor_ = 1.0f;

    // --- Patch panel ---
    PatchPanel patch_{signals_, blocks_.data()};

    // --- Oscillators ---
    std::shared_ptr<const HalvoWaveTables> wavesHold_;  // freed with the last engine
    const HalvoWaveTables* waves_ = nullptr;
    OscillatorStage vco1Stage_ = nullptr;
    OscillatorStage vco2Stage_ = nullptr;
    OscillatorStage vco1ReferenceStage_ = nullptr;  // the same stages on ScalarLanes
    OscillatorStage vco2ReferenceStage_ = nullptr;
    // The stages over 1, 2 and 4 blocks in lockstep.
    std::array<OscillatorStage, 3> vco1Lockstep_{};
    std::array<OscillatorStage, 3> vco2Lockstep_{};
    // The whole chain on lane k alone, for blocks with one sounding lane.
    std::array<SingleLaneChain, kLanesPerBlock> singleLaneChains_{};
    // The eight-lane chain in use (nullptr: the four-lane lockstep) and its
    // oscillator stages over quads.
    const EightLaneChain* eightLanes_ = EightLaneVoiceChain();
    OscillatorStage vco1EightLane_ = nullptr;
    OscillatorStage vco2EightLane_ = nullptr;
    SpanNoiseFilters eightLaneNoise_ = EightLaneSpanNoiseFilters();
    bool referenceKernels_ = false;
    uint32_t noiseRegister_ = 1;

    // Blocks (bit per block) whose envelope generator 1 or 2 is at a fixed
    // point (Eg1Settled, Eg2Settled): the vector path skips them. Whatever
    // can move a block out of it wakes them all: an event, a parameter, the
    // layout, the patch panel; the envelope 2 step itself wakes envelope 1
    // of a block it runs (its gate phase may open lanes).
    uint32_t eg1Settled_ = 0;
    uint32_t eg2Settled_ = 0;
    void WakeEnvelopes() {
        eg1Settled_ = eg2Settled_ = 0;
        envelopes_.shortcuts.Forget();
    }
    // Made at the start of a vector-path render call: coefficients, layout,
    // patch and switch change only between calls. The shortcuts also last
    // until a wake.
    EnvelopePairState<NativeLanes> envelopes_;
    std::array<EnvelopeSources, kVoiceBlockCount> envelopeSources_{};

    // Blocks (bit per block) whose kept phase increments (KeepPhaseIncrements)
    // match their pitch sums. A pitch input changes only between render calls,
    // on an event or a note start, and at the control and external-modulation
    // ticks; each of those forgets them all.
    uint32_t incrementsKept_ = 0;

    // Blocks (bit per block) whose kept pitch sums (VoiceBlock) are those of
    // their kept increments. The increment table follows sample rate and
    // tuning, which change only between render calls, so each call forgets
    // them; so does a new layout, which clears the blocks.
    uint32_t pitchesKept_ = 0;

    // Blocks (bit per block) whose kept control voltages and semitones
    // (VoiceBlock) are pairs made by the pitch converter; a new layout, which
    // clears the blocks, forgets them.
    uint32_t semitonesKept_ = 0;

    // The voice chain's controls (VoiceControls) as the vector path keeps
    // them: valid while voiceControlsKept_, which the render call, every
    // control tick and every event clear.
    VoiceChainControls voiceControls_;
    bool voiceControlsKept_ = false;

    // Blocks (bit per block) whose kept cutoff indexes and peaks (VoiceBlock)
    // are those of their filter coefficients; only the cutoff stage writes
    // the coefficients inside a render call, except a new layout.
    uint32_t cutoffKept_ = 0;
    // Where each filter's tables provably hold their bottom entry
    // (CutoffBottomEnd), found again whenever kept values are forgotten.
    float hpfBottomEnd_ = 0.00001f;
    float lpfBottomEnd_ = 0.00001f;

    // Bit b: blocks b, b + 1 (pairs) or b.. b + 3 (quads) have their voice
    // inputs in step (VoiceInputsInStep). Cables change only between render
    // calls, so the vector path finds them once per call.
    uint32_t lockstepPairs_ = 0;
    uint32_t lockstepQuads_ = 0;

    SpanPlan span_;
};

}  // namespace pelm::synth::halvo
