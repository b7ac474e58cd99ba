#include "screenshot/FxEditorStates.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "effects/EffectTypeTable.h"
#include "fxeditor/EffectUnitEditor.h"
#include "plugin/HalvoPlugin.h"

namespace halvo::snapshot {

namespace {

constexpr int32_t kEffectTypeParam = 15;
constexpr int32_t kMultitapType = 13;
constexpr int32_t kStereoCrossDelayType = 14;
constexpr double kSoundingSeconds = 0.6;

void SetUnitParam(EditorSnapshot& snapshot, int32_t unit, int32_t index, float value)
{
    AEffect* effect = snapshot.Plugin()->GetFxUnit(unit)->GetAEffect();
    effect->setParameter(effect, index, value);
}

pelm::synth::fx::EffectUnitEditor* FxEditor(EditorSnapshot& snapshot, int32_t unit)
{
    return pelm::synth::fx::GetFxEditorOf(snapshot.Plugin()->GetFxUnit(unit)->GetEffectUnit());
}

// "fx_05_overdrive_high_gain_wah": the type's number and its menu name in file-name letters.
std::string StateName(int32_t type)
{
    char number[16];
    std::snprintf(number, sizeof number, "fx_%02d_", static_cast<int>(type));
    std::string name = number;
    for (const char* c = pelm::synth::EffectTypeTable[type].menuName; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        else if (name.back() != '_')
            name += '_';
    }
    while (name.back() == '_')
        name.pop_back();
    return name;
}

}  // namespace

void ShowEffectType(EditorSnapshot& snapshot, int32_t type)
{
    const float value = static_cast<float>(type) / static_cast<float>(pelm::synth::kEffectTypeCount - 1);
    for (int32_t unit = 0; unit < 2; ++unit)
        SetUnitParam(snapshot, unit, kEffectTypeParam, value);
    // One tick builds the new panels, the next brings them in step with their units.
    snapshot.Tick(3);
    // A chord playing through the units, long enough that every type's meters
    // show a level: the Feedback Reverb sounds only after its 200 ms pre-delay,
    // and the second unit hears it through the first.
    std::vector<test::MidiMessage> notes;
    for (uint8_t key : {48, 55, 60, 64})
        notes.push_back({{0x90, key, 110}, 0});
    snapshot.Host().SendMidi(notes);
    const double frames = kSoundingSeconds * snapshot.Host().sampleRate;
    for (double rendered = 0.0; rendered < frames; rendered += snapshot.Host().blockSize)
        snapshot.RenderBlock();
    snapshot.Tick(1);
}

void OpenModulationLayers(EditorSnapshot& snapshot)
{
    const float multitap = static_cast<float>(kMultitapType) / static_cast<float>(pelm::synth::kEffectTypeCount - 1);
    const float crossDelay =
        static_cast<float>(kStereoCrossDelayType) / static_cast<float>(pelm::synth::kEffectTypeCount - 1);
    SetUnitParam(snapshot, 0, kEffectTypeParam, multitap);
    SetUnitParam(snapshot, 1, kEffectTypeParam, crossDelay);
    snapshot.Tick(3);
    // As the Dry/Wet knob's double-click opens it: beside the knob, to its right.
    FxEditor(snapshot, 0)->SetDModTarget(4, 5, 6);
    FxEditor(snapshot, 0)->PlaceDModLayer(57, 4, 1);
    // A modulation slot without amount: the layer shows the source alone.
    FxEditor(snapshot, 1)->SetDModTarget(16, -1, 18);
    FxEditor(snapshot, 1)->PlaceDModLayer(57, 4, 1);
    snapshot.Tick(3);
}

std::vector<EditorState> WithFxEditorStates(const std::vector<EditorState>& states)
{
    std::vector<EditorState> all = states;
    for (int32_t type = 0; type < pelm::synth::kEffectTypeCount; ++type)
        all.push_back({StateName(type),
                       std::string("both effect slots on ") + pelm::synth::EffectTypeTable[type].menuName,
                       [type](EditorSnapshot& snapshot) { ShowEffectType(snapshot, type); }});
    all.push_back({"fx_dmod", "the modulation layers: Dry/Wet with its amount, and a slot without amount",
                   &OpenModulationLayers});
    return all;
}

}  // namespace halvo::snapshot
