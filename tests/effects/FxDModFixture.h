#pragma once
// A unit whose editor records every parameter the unit marks, so a test sees the
// sequence of values a source wrote into a slot, not only the last one.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "FxUnitFixture.h"
#include "effects/FxDModSources.h"
#include "engine/ParamQuantise.h"

namespace halvo::test {

class RecordingFxEditor final : public pelm::synth::FxEditorPort {
public:
    void MarkParamDirty(int32_t index, float value) override { marks.emplace_back(index, value); }
    void OnGlobalSettingChanged(int32_t index, int32_t value) override { settings.emplace_back(index, value); }

    // Values marked for one parameter, in order.
    std::vector<float> ValuesOf(int32_t index) const {
        std::vector<float> values;
        for (const auto& [i, v] : marks)
            if (i == index) values.push_back(v);
        return values;
    }

    std::vector<std::pair<int32_t, float>> marks;
    std::vector<std::pair<int32_t, int32_t>> settings;
};

inline AEffect* RecordingFxUnitEntry(audioMasterCallback callback) {
    return pelm::synth::CreateFxUnit(callback, [](pelm::synth::FxUnit&) -> pelm::synth::FxEditorPort* {
        return new RecordingFxEditor();
    });
}

class FxDModTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.Open(), nullptr);
        unit = pelm::synth::FxUnitFromAEffect(host.effect());
        ASSERT_NE(unit, nullptr);
        editor = dynamic_cast<RecordingFxEditor*>(unit->GetEditorPort());
        ASSERT_NE(editor, nullptr);
        unit->setSampleRate(44100.0f);
        // Past the start-up change of type, so values reach the DSP as well.
        Renderer().Settle(0.1);
    }

    FxRenderer Renderer() {
        return FxRenderer([this](float** in, float** out, int32_t n) { unit->ProcessInPlace(in, out, n); },
                          unit->getSampleRate(), 256);
    }

    // Slot 0..3 listens to source 0..12.
    void Listen(int slot, int source) {
        unit->SetParameterAt(pelm::synth::DModSourceParam(slot), pelm::synth::StepToNorm(source, 13), 0);
    }
    // The synthesizer's road: straight to ReceiveMidi.
    void Midi(uint8_t status, uint8_t data1, uint8_t data2 = 0) { unit->ReceiveMidi(status, data1, data2, 0); }
    // The slot's value parameter in the edit buffer.
    float Value(int slot) const { return unit->GetEditBuffer().param[pelm::synth::DModValueParam(slot)]; }
    std::vector<float> Sent(int slot) const { return editor->ValuesOf(pelm::synth::DModValueParam(slot)); }
    void ClearSent() { editor->marks.clear(); }

    MiniHost host{RecordingFxUnitEntry};
    pelm::synth::FxUnit* unit = nullptr;
    RecordingFxEditor* editor = nullptr;
};

}  // namespace halvo::test
