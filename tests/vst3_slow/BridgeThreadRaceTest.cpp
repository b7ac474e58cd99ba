// Both bundles with a library in place: process on one thread while another
// thread gets and sets the state and the parameters, for HALVO_STRESS_SECONDS
// (2 s when unset; the ThreadSanitizer run uses 10).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/vst3/BridgeSandbox.h"
#include "tests/vst3/ProcessRig.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace halvo::test {
namespace {

// Reads the run time in seconds from HALVO_STRESS_SECONDS. An unset or empty variable gives 2.0,
// and text that atof cannot parse gives 0.0; the loop below still runs until the other thread
// finishes one round.
double StressSeconds()
{
    const char* text = std::getenv("HALVO_STRESS_SECONDS");
    return text && *text ? std::atof(text) : 2.0;
}

struct Bundle {
    const char* product;
    const char* library;  // placed as <product>.so
};

class BridgeThreadRace : public ::testing::TestWithParam<Bundle> {};

TEST_P(BridgeThreadRace, ProcessWhileAnotherThreadUsesStateAndParameters)
{
    BridgeSandbox sandbox;
    sandbox.place(GetParam().product, GetParam().library);
    auto host = LoadBundle(GetParam().product);
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    ProcessRig rig;
    // One entry per audio bus the component reports, each with two channels, so the rig's buffers
    // match the buses.
    rig.inputBuses.assign(static_cast<size_t>(instance->component->getBusCount(kAudio, kInput)), 2);
    rig.outputBuses.assign(static_cast<size_t>(instance->component->getBusCount(kAudio, kOutput)), 2);
    ProcessSetup setup = SetupFor(48000.0, 256);
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(instance->component->setActive(true), kResultOk);
    // This state is taken after activation, and the other thread writes it back each round, so
    // every setState gets bytes the component produced itself.
    TestStream initial;
    ASSERT_EQ(instance->component->getState(&initial), kResultOk);

    std::atomic<bool> stop {false};
    std::atomic<long> rounds {0};
    // This thread uses the same instance as the processing loop, with no lock between them, and
    // stops only once stop is set.
    std::thread ui([&] {
        while (!stop.load()) {
            TestStream out;
            instance->component->getState(&out);
            TestStream in(initial.bytes);
            instance->component->setState(&in);
            // Each of these four fixed IDs is set to 0.5, read back and formatted as text.
            for (ParamID id : {1u, 2u, 4000u, 5007u}) {
                instance->controller->setParamNormalized(id, 0.5);
                instance->controller->getParamNormalized(id);
                String128 text {};
                instance->controller->getParamStringByValue(id, 0.5, text);
            }
            ++rounds;
        }
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    long blocks = 0;
    // The loop runs past the deadline until the other thread has counted at least one round, so
    // the check on rounds holds even for a zero run time.
    while (std::chrono::steady_clock::now() < end || rounds.load() == 0) {
        rig.ClearMessages();
        // The note cycles through pitches 48 to 71, and parameter 1 steps 0.0, 0.1 … 0.9 every ten
        // blocks; block 13 plays note 61 with the value 0.3.
        rig.events.add(NoteOn(0, 0, static_cast<int16>(48 + blocks % 24), 0.6f));
        rig.inputChanges.add(1, 0, (blocks % 10) / 10.0);
        ASSERT_EQ(instance->processor->process(rig.Prepare(256)), kResultOk);
        for (auto& bus : rig.outputs)
            for (auto& channel : bus)
                for (float sample : channel)
                    ASSERT_TRUE(std::isfinite(sample));
        ++blocks;
    }
    // Setting stop before join is needed, or join would wait on a loop that never ends.
    stop = true;
    ui.join();
    EXPECT_GT(blocks, 0);
    EXPECT_GT(rounds.load(), 0);
}

const Bundle kBundles[] = {
    {"Halvo", HALVO_MODULE_PATH},
    {"HalvoFX", HALVO_FX_MODULE_PATH},
};

INSTANTIATE_TEST_SUITE_P(Bundles, BridgeThreadRace, ::testing::ValuesIn(kBundles),
                         [](const auto& info) { return std::string(info.param.product); });

}  // namespace
}  // namespace halvo::test
