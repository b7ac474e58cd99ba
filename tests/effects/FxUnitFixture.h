#pragma once
// A unit made through CreateFxUnit and driven by the MiniHost's callback
// (product string, time information, recorded calls).

#include <gtest/gtest.h>

#include "FxTestFixture.h"
#include "effects/FxUnit.h"
#include "support/MiniHost.h"

namespace halvo::test {

inline AEffect* FxUnitEntry(audioMasterCallback callback) { return pelm::synth::CreateFxUnit(callback); }

class FxUnitTest : public ::testing::Test {
protected:
    // Opens a unit at the given rate for a host of the given product string.
    void OpenUnit(float sampleRate = 44100.0f, const char* product = "MiniHost") {
        host.productString = product;
        ASSERT_NE(host.Open(), nullptr);
        unit = pelm::synth::FxUnitFromAEffect(host.effect());
        ASSERT_NE(unit, nullptr);
        unit->setSampleRate(sampleRate);
    }
    void SetUp() override { OpenUnit(); }

    // The synthesizer's road: ProcessInPlace in blocks of the given size.
    FxRenderer Renderer(int32_t blockSize = 256) {
        return FxRenderer(
            [this](float** in, float** out, int32_t n) { unit->ProcessInPlace(in, out, n); },
            unit->getSampleRate(), blockSize);
    }
    // Runs past any change of type and the smoothers.
    void SettleUnit() { Renderer().Settle(0.1); }

    MiniHost host{FxUnitEntry};
    pelm::synth::FxUnit* unit = nullptr;
};

}  // namespace halvo::test
