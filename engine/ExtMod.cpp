/*
 * Holds the source and target value of two modulation routes and turns per-note and envelope
 * sources into per-lane offsets. Controller and modulation-generator sources change a route's
 * value, which UpdateExtModTargets passes to the control bank for smoothing. Velocity and key
 * track write a lane's offsets once, in StartNote, and envelope sources rewrite the offsets of the
 * selected lanes in StepEnvelopeSources. The depths for both come from CurrentExtModDepths at the
 * time of writing.
 */
#include "engine/ExtMod.h"

#include <cmath>

#include "engine/VoiceEngine.h"

namespace pelm::synth {

namespace {

bool IsController(ExtModSource s)
{
    // Depends on enum order: the controller sources are the contiguous values Pressure through
    // Cc17 (3 to 8).
    return s >= ExtModSource::Pressure && s <= ExtModSource::Cc17;
}

// Route 1 offsets of one lane for a modulation amount (the envelope value y,
// or 2x at note start); the VCO 2 pitch and amplifier offsets follow laws of
// their own.
void WriteRoute1(VoiceBlock& b, int32_t lane, float amount, float vco2Pitch, float ampOffset,
                 const ExtModDepths& d)
{
    b.pulseWidthOffset[lane] = d.pulseWidth * amount;
    b.vco2PitchOffset[lane] = vco2Pitch;
    b.hpfOffset1[lane] = d.hpf1 * amount;
    b.lpfOffset1[lane] = d.lpf1 * amount;
    b.ampOffset[lane] = ampOffset;
}

void WriteRoute2(VoiceBlock& b, int32_t lane, float amount, const ExtModDepths& d)
{
    b.fmOffset[lane] = d.fm * amount;
    b.hpfOffset2[lane] = d.hpf2 * amount;
    b.hpfMgOffset2[lane] = d.hpfMg * amount;
    b.lpfOffset2[lane] = d.lpf2 * amount;
    b.lpfMgOffset2[lane] = d.lpfMg * amount;
}

// Envelope source values of a block's lanes, and the lanes they update.
template <class L>
typename L::M EnvelopeAmounts(ExtModSource s, const VoiceBlock& b, typename L::F& y)
{
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    const F one = F::Broadcast(1.0f);
    switch (s) {
    case ExtModSource::Eg1:
    case ExtModSource::Eg1Rev: {
        const F level = F::Load(b.eg1Level);
        y = s == ExtModSource::Eg1 ? level : one - level;
        return I::Load(b.eg1State) != I::Broadcast(kEnvIdle);
    }
    case ExtModSource::Eg2:
    case ExtModSource::Eg2Rev: {
        const F level = Min(F::Load(b.eg2Level), one);
        y = s == ExtModSource::Eg2 ? level : one - level;
        return M::FromBits(b.laneMask);
    }
    default:
        return M::FromBits(0);
    }
}

}  // namespace

void ExtMod::SetSource(uint32_t which, int32_t source)
{
    // A route index above 1 or a source outside 0..14 leaves everything unchanged.
    if (which > 1 || source < 0 || source >= kSourceCount)
        return;
    const auto s = static_cast<ExtModSource>(source);
    source_[which] = s;
    // A controller source keeps the current value, so switching from one controller to another
    // holds it until the next SetValue.
    if (!IsController(s))
        value_[which] = kNeutralValue;
}

void ExtMod::SetValue(uint32_t which, float value)
{
    if (which > 1 || !std::isfinite(value))
        return;
    const ExtModSource s = source_[which];
    // A controller value of 0..1 becomes 1..2. For None, Velocity and KbdTrack the value is held
    // at neutral, and for generator or envelope sources the call changes nothing.
    if (IsController(s))
        value_[which] = value + 1.0f;
    else if (s <= ExtModSource::KbdTrack)
        value_[which] = kNeutralValue;
}

void ExtMod::StepModGeneratorSources(float triangleOut, float pulseOut)
{
    for (int r = 0; r < 2; ++r) {
        if (source_[r] == ExtModSource::MgTri)
            value_[r] = 3.0003f * triangleOut + 1.5f;
        else if (source_[r] == ExtModSource::MgPw)
            value_[r] = 3.0003f * pulseOut + 1.0f;
    }
}

void ExtMod::StartNote(VoiceBlock& b, int32_t lane, int32_t note, int32_t velocity,
                       const ExtModDepths& d) const
{
    // velocityX and keyX both span about −0.5..0.5 and are doubled into amounts. Velocity 127
    // gives amount 1, and note 60 gives keyX = 63.5 / 127 − 0.5 = 0, so that note leaves every
    // offset of a key-track route at 0.
    const float level = static_cast<float>(velocity) / 127.0f;
    const float velocityX = level - 0.5f;
    const float keyX = (static_cast<float>(note) + 3.5f) / 127.0f - 0.5f;

    switch (source_[0]) {
    case ExtModSource::Velocity:
        // At velocity 127 the VCO 2 offset is 24 × vco2Pitch and the amplifier offset is (1 − 0.5)
        // × amp = 0.5 × amp; velocity 64 gives a pitch offset of 0.
        WriteRoute1(b, lane, 2.0f * velocityX,
                    d.vco2Pitch * static_cast<float>(velocity - 64) * 24.0f / 63.0f,
                    (level * level - 0.5f) * d.amp, d);
        break;
    case ExtModSource::KbdTrack:
        WriteRoute1(b, lane, 2.0f * keyX, 2.0f * d.vco2Pitch * static_cast<float>(note - 60),
                    4.0f * d.amp * keyX, d);
        break;
    default:
        // Any other source zeroes this route's offsets for the lane, so values from an earlier
        // note on it do not carry over.
        WriteRoute1(b, lane, 0.0f, 0.0f, 0.0f, d);
        break;
    }

    switch (source_[1]) {
    case ExtModSource::Velocity:
        WriteRoute2(b, lane, 2.0f * velocityX, d);
        break;
    case ExtModSource::KbdTrack:
        WriteRoute2(b, lane, 2.0f * keyX, d);
        break;
    default:
        WriteRoute2(b, lane, 0.0f, d);
        break;
    }
}

template <class L>
void ExtMod::StepEnvelopeSources(VoiceBlock& b, const ExtModDepths& d) const
{
    using F = typename L::F;
    const auto depth = [](float x) { return F::Broadcast(x); };
    // Only envelope sources write y; with an empty mask it is left as is and not read.
    F y{};
    const auto route1 = EnvelopeAmounts<L>(source_[0], b, y);
    if (route1.Bits() != 0) {
        StoreMasked(b.pulseWidthOffset, route1, depth(d.pulseWidth) * y);
        StoreMasked(b.vco2PitchOffset, route1, depth(24.0f * d.vco2Pitch) * y);
        StoreMasked(b.hpfOffset1, route1, depth(d.hpf1) * y);
        StoreMasked(b.lpfOffset1, route1, depth(d.lpf1) * y);
        // The amplifier offset follows the same squared law as at a velocity note start, and the
        // pitch depth 24 × vco2Pitch equals the velocity offset at velocity 127.
        StoreMasked(b.ampOffset, route1, (y * y - depth(0.5f)) * depth(d.amp));
    }
    // y is reused: route 2's call overwrites it only after route 1's stores.
    const auto route2 = EnvelopeAmounts<L>(source_[1], b, y);
    if (route2.Bits() != 0) {
        StoreMasked(b.fmOffset, route2, depth(d.fm) * y);
        StoreMasked(b.hpfOffset2, route2, depth(d.hpf2) * y);
        StoreMasked(b.hpfMgOffset2, route2, depth(d.hpfMg) * y);
        StoreMasked(b.lpfOffset2, route2, depth(d.lpf2) * y);
        StoreMasked(b.lpfMgOffset2, route2, depth(d.lpfMg) * y);
    }
}

#define HALVO_INSTANTIATE(L) \
    template void ExtMod::StepEnvelopeSources<L>(VoiceBlock& block, const ExtModDepths& depths) const;
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

bool ExtMod::HasEnvelopeSource() const
{
    // Depends on Eg1 through Eg2Rev being the highest enum values (11 to 14).
    return source_[0] >= ExtModSource::Eg1 || source_[1] >= ExtModSource::Eg1;
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

ExtModDepths VoiceEngine::CurrentExtModDepths() const
{
    // Each depth is a smoothed setting minus its offset, so 0 means no effect. The amplifier depth
    // comes from the per-sample smoother rather than the control bank.
    ExtModDepths d;
    d.pulseWidth = control_.Value(kBankExt1PulseWidth) - 2.0f;
    d.vco2Pitch = control_.Value(kBankExt1Vco2Pitch) - 2.0f;
    d.hpf1 = control_.Value(kBankExt1HpfCutoff) - 256.0f;
    d.lpf1 = control_.Value(kBankExt1LpfCutoff) - 256.0f;
    d.amp = perSample_.Value(kSmoothExt1Amplifier) - 2.0f;
    d.fm = control_.Value(kBankExt2Fm) - 414.0f;
    d.hpf2 = control_.Value(kBankExt2HpfCutoff) - 256.0f;
    d.hpfMg = control_.Value(kBankExt2HpfMgDepth) - kExtFilterModOffset;
    d.lpf2 = control_.Value(kBankExt2LpfCutoff) - 256.0f;
    d.lpfMg = control_.Value(kBankExt2LpfMgDepth) - kExtFilterModOffset;
    return d;
}

void VoiceEngine::UpdateExtModTargets()
{
    // The cutoff frame subtracts 1.5 from these bank values, so a route at kNeutralValue adds no
    // modulation there.
    control_.SetTarget(kBankExtModValue1, extMod_.RouteValue(0));
    control_.SetTarget(kBankExtModValue2, extMod_.RouteValue(1));
}

void VoiceEngine::SetExtModSource(int32_t which, int32_t source)
{
    if (which < 0)
        return;
    extMod_.SetSource(static_cast<uint32_t>(which), source);
    // Targets follow every source change, so a return to neutral takes effect.
    UpdateExtModTargets();
}

void VoiceEngine::ApplyExtModValue(uint32_t which, float value)
{
    extMod_.SetValue(which, value);
    UpdateExtModTargets();
}

void VoiceEngine::ApplyNoteExtModOffsets(int32_t lane, int32_t note, int32_t velocity)
{
    // lane is an engine-wide index, split into its block and its lane within that block.
    extMod_.StartNote(blocks_[lane / kLanesPerBlock], lane % kLanesPerBlock, note, velocity,
                      CurrentExtModDepths());
}

void VoiceEngine::StepExtModRoutes()
{
    extMod_.StepModGeneratorSources(mg_.TriangleOut(), mg_.PulseOut());
    UpdateExtModTargets();
}

template <class L>
void VoiceEngine::StepExtModSources()
{
    StepExtModRoutes();
    // The per-block loop runs only when a route uses an envelope source.
    if (!extMod_.HasEnvelopeSource())
        return;
    const ExtModDepths depths = CurrentExtModDepths();
    for (int32_t b = 0; b < layout_.blocksInUse; ++b)
        extMod_.StepEnvelopeSources<L>(blocks_[b], depths);
}

#define HALVO_INSTANTIATE(L) template void VoiceEngine::StepExtModSources<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::synth::halvo
