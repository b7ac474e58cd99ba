#pragma once
// The built plug-in module with a small poly sound on the init program and a
// factory effect program in unit 1, played as a chord: what a listener hears
// of an effect slot, rendered sample by sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectDsp.h"
#include "effects/FxCommonParams.h"
#include "effects/FxDspFactory.h"
#include "plugin/StateRecords.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"
#include "tools/factory/FactoryFxPrograms.h"
#include "tools/factory/FactoryPresets.h"

namespace halvo::test {

inline constexpr double kRigRate = 44100.0;
inline constexpr VstInt32 kUnit1Param = 96;  // host index of unit 1's parameter 0

// How the own parameters of the effect are set over its factory program.
enum class OwnSetting { kFactory, kAllZero, kAllOne };

struct StereoTake {
    std::vector<float> left, right;
    void Append(const std::vector<float>& l, const std::vector<float>& r) {
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
    float PeakOver(size_t begin, size_t end) const {
        float p = 0.0f;
        for (size_t i = begin; i < std::min(end, left.size()); ++i) p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
        return p;
    }
};

class FxPluginRig {
public:
    // A private effect unit to make the factory programs on, shared by all cases.
    static pelm::synth::factory::FxProgramMaker& Maker() {
        static pelm::synth::factory::FxProgramMaker maker;
        return maker;
    }

    // Opens the module with a four-voice saw and effect type `type`'s factory program in unit 1.
    bool Open(int32_t type, OwnSetting own, bool unitOn = true) {
        using namespace pelm::synth;
        m_env.UseFoldersInside(m_env.root / "common", m_env.root / "documents");
        std::string error;
        m_host = MiniHost::Load(HALVO_MODULE_PATH, &error);
        if (!m_host || m_host->Open() == nullptr) {
            ADD_FAILURE() << "cannot open the plug-in: " << error;
            return false;
        }
        m_host->sampleRate = kRigRate;
        m_host->Start();

        factory::PresetDesign design;
        design.name = "Fx Rig";
        design.typeId = -1;
        design.settings = {{"Poly Mode", "Poly"}, {"Poly Voices", "04"}};
        design.fx1 = factory::StartupBankPrograms()[static_cast<size_t>(type)].name;
        ProgramRecord record{};
        std::vector<std::string> errors, warnings;
        if (!factory::BuildPresetRecord(design, Maker(), record, errors, warnings)) {
            ADD_FAILURE() << "cannot build the rig's program: " << (errors.empty() ? "" : errors.front());
            return false;
        }
        std::vector<uint8_t> chunk(sizeof record);
        std::memcpy(chunk.data(), &record, sizeof record);
        m_host->SetChunk(chunk, true);
        if (own != OwnSetting::kFactory) {
            std::unique_ptr<EffectDsp> names(CreateEffectDsp(type, nullptr, EffectDsp::kDefaultQueueCapacity));
            for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) {
                char name[64] = {};
                names->GetParameterName(i, name);
                if (name[0] != '\0') m_host->SetParameter(kUnit1Param + i, own == OwnSetting::kAllOne ? 1.0f : 0.0f);
            }
        }
        if (!unitOn) m_host->SetParameter(kUnit1Param + kFxParamOnOff, 1.0f);
        Render(0.2);  // the type change and the smoothers settle
        m_take = StereoTake{};
        return true;
    }

    void Chord(bool on) {
        std::vector<MidiMessage> notes;
        for (uint8_t key : {57, 60, 64, 67}) notes.push_back({{static_cast<uint8_t>(on ? 0x90 : 0x80), key, 100}, 0});
        m_host->SendMidi(notes);
    }

    void Render(double seconds) {
        const auto frames = static_cast<int64_t>(seconds * kRigRate);
        for (int64_t done = 0; done < frames; done += m_host->blockSize) {
            m_host->ProcessReplacing(static_cast<VstInt32>(std::min<int64_t>(m_host->blockSize, frames - done)), m_left,
                                     m_right);
            m_take.Append(m_left, m_right);
        }
    }

    // The largest time setting of the effect in seconds (reverb time, delay time), 0 for none.
    double TailTime(int32_t type) {
        using namespace pelm::synth;
        std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(type, nullptr, EffectDsp::kDefaultQueueCapacity));
        double longest = 0.0;
        for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) {
            char name[64] = {}, label[64] = {}, text[64] = {};
            dsp->GetParameterName(i, name);
            dsp->GetParameterLabel(i, label);
            const std::string n = name, l = label;
            if (n.find("Time") == std::string::npos && n.find("Delay") == std::string::npos) continue;
            if (l != "s" && l != "ms") continue;
            dsp->GetParameterDisplay(i, text, m_host->GetParameter(kUnit1Param + i));
            const double v = std::atof(text) * (l == "ms" ? 0.001 : 1.0);
            longest = std::max(longest, v);
        }
        return longest;
    }

    MiniHost& Host() { return *m_host; }
    const StereoTake& Take() const { return m_take; }
    size_t Frames(double seconds) const { return static_cast<size_t>(seconds * kRigRate); }

private:
    ScopedEnvironment m_env;
    std::unique_ptr<MiniHost> m_host;
    std::vector<float> m_left, m_right;
    StereoTake m_take;
};

}  // namespace halvo::test
