/*
 * Defines the factory effect programs as an effect type plus named settings, and makes them into
 * program bytes and bank files on a private effect unit. For each design, the Unit reloads the
 * init program it stored at creation, sets the effect type and runs silence until the change
 * settles. It then finds each named parameter, searches for a value whose formatted text matches
 * the reading, sets it and checks the text the unit reads back. Make caches the bytes by name and
 * settings; WriteBank applies designs to successive slots, fills the remaining slots with the init
 * program and saves. The design lists are built once, on first use.
 */
#include "tools/factory/FactoryFxPrograms.h"

#include <cstring>
#include <map>

#include "effects/FxUnit.h"
#include "effects/EffectTypeTable.h"
#include "engine/ParamQuantise.h"
#include "tools/factory/ValueReading.h"

namespace pelm::synth::factory {

namespace {

constexpr float kSampleRate = 44100.0f;
// With kSettleBlocks this is 4096 frames, about 93 ms at 44.1 kHz, more than the 40 ms a type
// change needs.
constexpr int32_t kSettleBlock = 512;
// Long enough for a change of effect type to fade out, settle and fade in (2 x 20 ms).
constexpr int32_t kSettleBlocks = 8;
// Text buffers are zero-filled and Format passes one byte less, so Format's text always ends with
// a terminator.
constexpr int32_t kTextBytes = 64;
constexpr VstInt32 kHostVersion = 2400;

// The memcpy calls here and in the level check copy whole records into and out of FxProgramBytes,
// and they rely on this equality.
static_assert(sizeof(FxProgramRecord) == kFxProgramBytes);

// The unit asks its host for little: a version, and nothing else it needs here.
VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    // Every other request is answered with 0.
    return opcode == audioMasterVersion ? kHostVersion : 0;
}

// Each reading must match the text the unit formats for that parameter, compared without blanks,
// or Apply reports the setting as a problem.
std::vector<FxProgramDesign> MakeStartupBankPrograms() {
    // Entry n is effect type n (EffectTypeTable order).
    return {
        {"Init Program", 0, {}},
        {"Dyna Squeeze", 1, {Reading("Sensitivity", "70.0"), Reading("Attack", "5.099"),
                              Reading("Output Level", "45.0"), Reading("Output Gain", "-5.000")}},
        {"Punch Comp", 2, {Reading("Ratio", "4.000:1"), Reading("Threshold", "-18.00"),
                            Reading("Attack", "10.10"), Reading("Release", "151.0"),
                            Reading("Output Gain", "+1.52")}},
        {"Multiband Max", 3, {Reading("Threshold", "-20.00"), Reading("Output Gain", "-2.500")}},
        {"Master Limiter", 4, {Reading("Threshold", "-6.00"), Reading("Output Ceiling", "-0.30"),
                                Reading("Release", "50.01"), Reading("Output Gain", "-5.500")}},
        {"Crunch Drive", 5, {Reading("Drive Mode", "Overdrive"), Reading("Drive", "35.0"),
                              Reading("Output Level", "12.00"), Reading("Output Gain", "-2.000")}},
        {"Bright Presence", 6, {Reading("Band 1 Type", "LowShelv"), Reading("Band 1 Freq", "99.92"),
                                 Reading("Band 1 Gain", "+3.00"), Reading("Band 2 Freq", "399.62"),
                                 Reading("Band 2 Gain", "-2.00"), Reading("Band 4 Type", "HighShelv"),
                                 Reading("Band 4 Freq", "8.00k"), Reading("Band 4 Gain", "+4.00")}},
        {"Stereo Enhancer", 7, {Reading("Enhancer Depth", "60.0"), Reading("Exciter Blend", "+30.0"),
                                 Reading("Output Gain", "-2.000")}},
        {"Vowel Sweep", 8, {Reading("Sweep Mode", "LFO"), Reading("LFO Freq", "0.400"),
                             Reading("Resonance", "65.0"), Reading("Output Gain", "-9.000")}},
        {"Lo-Fi Crush", 9, {Reading("Sample Rate", "8.003"), Reading("Resolution", "8"),
                             Reading("High Damp", "3.00k")}},
        {"Jet Flanger", 10, {Reading("Delay Time", "2.002"), Reading("LFO Freq", "0.200"),
                              Reading("Depth", "70.0"), Reading("Feedback", "+60.0")}},
        {"Slow Phaser", 11, {Reading("LFO Freq", "0.300"), Reading("Depth", "60.0"),
                              Reading("Resonance", "+50.0")}},
        {"Ensemble", 12, {Reading("Intensity", "6.00"), Reading("Stereo", "8.00"), Reading("Output Gain", "-5.500")}},
        {"Chorus Echo", 13, {Reading("Tap1(000) Level", "5.00"), Reading("Tap2(180) Level", "5.00")}},
        {"Stereo Echo", 14, {Reading("Dry/Wet", "075:025"), Reading("Stereo/Cross", "Cross"),
                              Reading("Tempo Sync", "On"), Reading("Base Note", "1/16"),
                              Reading("L Times", "3"), Reading("R Times", "3"),
                              Reading("L Feedback", "+35.0"), Reading("R Feedback", "+35.0"),
                              Reading("High Damp", "6.00k")}},
        {"Tempo Echo", 15, {Reading("Dry/Wet", "075:025"), Reading("Feedback (C Delay)", "+25.0"),
                             Reading("High Damp", "8.00k")}},
        {"Concert Hall", 16, {Reading("Dry/Wet", "075:025"), Reading("Reverb Time", "2.506")}},
        {"Smooth Hall", 17, {Reading("Dry/Wet", "070:030"), Reading("Reverb Time", "4.001")}},
        {"Wet Plate", 18, {Reading("Dry/Wet", "075:025")}},
        {"Drum Plate", 19, {Reading("Dry/Wet", "080:020"), Reading("Reverb Time", "1.100"),
                             Reading("Pre Delay", "10.0")}},
        {"Fuzz Box", 20, {Reading("Dist Type", "Brennix"), Reading("Dist Drive", "0.700"),
                           Reading("Dist Tone", "0.600"), Reading("Dist Mix", "0.800"), Reading("Output Gain", "-6.000")}},
        {"Feedback Space", 21, {Reading("Dry/Wet", "070:030"), Reading("Type", "Space"), Reading("Time", "80"),
                                  Reading("Output Gain", "-3.000")}},
    };
}

// The variations come after the start-up bank, so the first 22 entries of FactoryFxPrograms keep
// the effect-type order; FindFactoryFxProgram returns the first name match, so a repeated name
// would hide the later entry.
std::vector<FxProgramDesign> MakeFactoryFxPrograms() {
    std::vector<FxProgramDesign> programs = MakeStartupBankPrograms();
    // Variations for particular sounds.
    programs.push_back({"Short Room", 19, {Reading("Dry/Wet", "085:015"), Reading("Reverb Time", "0.704"),
                                            Reading("Pre Delay", "5.0")}});
    programs.push_back({"Long Hall", 17, {Reading("Dry/Wet", "060:040"), Reading("Reverb Time", "7.000")}});
    programs.push_back({"Dotted Echo", 14, {Reading("Dry/Wet", "070:030"), Reading("Tempo Sync", "On"),
                                             Reading("Base Note", "1/16"), Reading("L Times", "3"),
                                             Reading("R Times", "6"), Reading("L Feedback", "+45.0"),
                                             Reading("R Feedback", "+45.0"), Reading("High Damp", "4.00k")}});
    return programs;
}

}  // namespace

FxSetting Reading(std::string param, std::string reading) { return {std::move(param), std::move(reading)}; }

// Built on the first call only; the returned reference stays valid for the life of the program.
const std::vector<FxProgramDesign>& StartupBankPrograms() {
    static const std::vector<FxProgramDesign> programs = MakeStartupBankPrograms();
    return programs;
}

const std::vector<FxProgramDesign>& FactoryFxPrograms() {
    static const std::vector<FxProgramDesign> programs = MakeFactoryFxPrograms();
    return programs;
}

const FxProgramDesign* FindFactoryFxProgram(const std::string& name) {
    for (const FxProgramDesign& design : FactoryFxPrograms())
        if (design.name == name) return &design;
    return nullptr;
}

struct FxProgramMaker::Unit {
    AEffect* effect = nullptr;
    FxUnit* unit = nullptr;
    // A copy of stored program 0 as the freshly created unit holds it; both LoadInit and
    // InitProgram start from it.
    FxProgramRecord init{};
    // Programs already made, by name and settings: many sounds share one, and
    // a sound may trim a shared program's level.
    std::map<std::string, FxProgramBytes> made;

    // When creation fails, unit stays null and IsReady is false; Make and WriteBank test IsReady
    // before anything reaches unit.
    Unit() {
        effect = CreateFxUnit(HostCallback);
        unit = effect != nullptr ? FxUnitFromAEffect(effect) : nullptr;
        if (unit == nullptr) return;
        unit->setSampleRate(kSampleRate);
        init = unit->GetStoredProgram(0);
    }
    ~Unit() {
        if (effect != nullptr) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }

    // Runs silence through the unit until a change of type has faded in.
    void Settle() {
        // Silent input; the output buffers only receive the result, which is ignored.
        float left[kSettleBlock] = {};
        float right[kSettleBlock] = {};
        float outLeft[kSettleBlock];
        float outRight[kSettleBlock];
        float* inputs[2] = {left, right};
        float* outputs[2] = {outLeft, outRight};
        for (int32_t i = 0; i < kSettleBlocks; ++i) unit->ProcessInPlace(inputs, outputs, kSettleBlock);
    }

    void LoadInit() {
        // Loading the init program first keeps every setting of an earlier design from carrying
        // over into the next one.
        unit->SetChunk(&init, static_cast<int32_t>(sizeof init), true);
        Settle();
    }

    // The effect's own parameters first: some share a name with a common one
    // (a compressor's make-up "Output Gain" and the unit's "Output Gain").
    int32_t FindParameter(const std::string& name) {
        for (int32_t n = 0; n < kFxParamCount; ++n) {
            // Starting at kFxParamOwnFirst and wrapping modulo kFxParamCount visits the effect's
            // own indices first and the lower common ones last, so on a shared name the first
            // match is the effect's.
            const int32_t i = (n + kFxParamOwnFirst) % kFxParamCount;
            char text[kTextBytes] = {};
            unit->getParameterName(i, text);
            if (name == text) return i;
        }
        return -1;
    }

    std::string Format(int32_t index, float value) {
        char text[kTextBytes] = {};
        // FindValueForReading sees candidate texts through this, so a value is chosen by the
        // unit's own formatting.
        unit->FormatParameterValue(index, value, text, kTextBytes - 1);
        return text;
    }

    std::string StoredText(int32_t index) {
        char text[kTextBytes] = {};
        unit->getParameterDisplay(index, text);
        return text;
    }

    void Apply(const FxProgramDesign& design, std::vector<std::string>& problems) {
        LoadInit();
        // The type is set before any named setting, since choosing a type loads its defaults; the
        // Settle after it lets the switch finish before parameters are looked up by name.
        unit->SetParameterAt(kFxParamEffectType, StepToNorm(design.effectType, kEffectTypeCount, 0), 0);
        Settle();
        for (const FxSetting& setting : design.settings) {
            const std::string where = design.name + ": " + setting.param;
            const int32_t index = FindParameter(setting.param);
            // An unknown name or an unreadable value is reported and skipped; the remaining
            // settings still apply.
            if (index < 0) {
                problems.push_back(where + ": no such parameter");
                continue;
            }
            const std::optional<float> value =
                FindValueForReading([&](float v) { return Format(index, v); }, setting.reading);
            if (!value) {
                problems.push_back(where + ": no value reads \"" + setting.reading + "\"");
                continue;
            }
            unit->SetParameterAt(index, *value, 0);
            // The read-back check compares display texts without blanks; a mismatch is reported,
            // but the value found stays set.
            if (WithoutBlanks(StoredText(index)) != WithoutBlanks(setting.reading))
                problems.push_back(where + ": stored as \"" + StoredText(index) + "\"");
        }
        unit->SetEditBufferName(design.name.c_str());
        Settle();
    }
};

FxProgramMaker::FxProgramMaker() : m_unit(std::make_unique<Unit>()) {}

FxProgramMaker::~FxProgramMaker() = default;

bool FxProgramMaker::IsReady() const { return m_unit->unit != nullptr; }

FxProgramBytes FxProgramMaker::InitProgram() const {
    FxProgramBytes bytes{};
    // Copies the stored init record; the static_assert above makes its size equal to that of the
    // byte array.
    std::memcpy(bytes.data(), &m_unit->init, bytes.size());
    return bytes;
}

bool FxProgramMaker::Make(const FxProgramDesign& design, FxProgramBytes& program, std::vector<std::string>& problems) {
    // Returns false before touching the unit or the cache when the type lies outside 0 ..
    // kEffectTypeCount - 1.
    if (!IsReady() || design.effectType < 0 || design.effectType >= kEffectTypeCount) return false;
    std::string key = design.name;
    // For example, "Wet Plate" followed by a newline and "Dry/Wet=075:025"; the same name with
    // other settings gets its own entry, so a trimmed variant does not reuse the shared bytes.
    for (const FxSetting& setting : design.settings) key += '\n' + setting.param + '=' + setting.reading;
    // A cached program adds nothing to problems.
    if (const auto found = m_unit->made.find(key); found != m_unit->made.end()) {
        program = found->second;
        return true;
    }
    m_unit->Apply(design, problems);
    void* chunk = nullptr;
    // A chunk of any other size, or no chunk, ends with false and nothing is cached.
    if (m_unit->unit->GetChunkData(&chunk, true) != static_cast<int32_t>(program.size()) || chunk == nullptr)
        return false;
    std::memcpy(program.data(), chunk, program.size());
    // Only the bytes are cached, so problems are reported on the first make alone.
    m_unit->made[key] = program;
    return true;
}

bool FxProgramMaker::WriteBank(const std::vector<FxProgramDesign>& programs, const std::string& path,
                               std::vector<std::string>& problems) {
    static_assert(kStartupBankProgramCount == kFxProgramCount, "the start-up bank fills the unit's bank");
    // Too many designs fail here, before the unit is touched.
    if (!IsReady() || programs.size() > static_cast<size_t>(kStartupBankProgramCount)) return false;
    FxUnit& unit = *m_unit->unit;
    for (int32_t slot = 0; slot < kStartupBankProgramCount; ++slot) {
        if (slot < static_cast<int32_t>(programs.size())) {
            const FxProgramDesign& design = programs[static_cast<size_t>(slot)];
            // A bad type midway returns false with the earlier slots already stored in the unit
            // and no file written.
            if (design.effectType < 0 || design.effectType >= kEffectTypeCount) return false;
            m_unit->Apply(design, problems);
        } else {
            // Slots past the designs get the init program.
            m_unit->LoadInit();
        }
        if (!unit.StoreEditBuffer(slot)) return false;
    }
    // Slot 0 is selected and settled so that the saved bank starts on it.
    unit.SelectProgram(0);
    m_unit->Settle();
    return unit.SaveFxFile(path.c_str(), false, false);
}

}  // namespace pelm::synth::factory
