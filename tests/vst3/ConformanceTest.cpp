// The project's own VST3 conformance suite, run on both bundles with their
// built VST 2.4 libraries in place. It covers the checklist of Steinberg's validator,
// which cannot be built from Debian packages. Its thread race lives in
// tests/vst3_slow.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <thread>

#include <functional>
#include <map>

#include "BridgeSandbox.h"
#include "ProcessRig.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace halvo::test {
namespace {

// Pairs a product with the library the sandbox links in as <product>.so. The same product name
// picks the bundle out of the build tree and names each parameterized test.
struct Bundle {
    const char* product;
    const char* library;  // placed as <product>.so
};

// Every TEST_P below runs once for each entry here.
const Bundle kBundles[] = {
    {"Halvo", HALVO_MODULE_PATH},
    {"HalvoFX", HALVO_FX_MODULE_PATH},
};

// SetUp links the bundle's library into the sandbox, loads the bundle and creates one instance.
// Members are destroyed in reverse order, so the instance goes first, then the host, and only then
// the sandbox and its environment.
class ConformanceTest : public ::testing::TestWithParam<Bundle> {
protected:
    void SetUp() override
    {
        // The library must be in place before the bundle is loaded and the instance is created, so
        // the bridge finds it at its expected path.
        sandbox.place(GetParam().product, GetParam().library);
        host = LoadBundle(GetParam().product);
        // A fatal failure in SetUp stops gtest before the test body, so the bodies may use host
        // and instance without checking them.
        ASSERT_TRUE(host);
        instance = host->create();
        ASSERT_TRUE(instance);
    }
    // Returns the bytes getState wrote. A failed call is recorded but still returns whatever the
    // stream holds.
    std::vector<uint8> State()
    {
        TestStream stream;
        EXPECT_EQ(instance->component->getState(&stream), kResultOk);
        return stream.bytes;
    }
    // Host buses matching the component's arrangements.
    void MatchBuses(ProcessRig& rig)
    {
        // Clearing first lets a rig be matched again without buses piling up.
        rig.inputBuses.clear();
        rig.outputBuses.clear();
        for (int32 i = 0; i < instance->component->getBusCount(kAudio, kInput); ++i) {
            BusInfo info {};
            instance->component->getBusInfo(kAudio, kInput, i, info);
            rig.inputBuses.push_back(info.channelCount);
        }
        for (int32 i = 0; i < instance->component->getBusCount(kAudio, kOutput); ++i) {
            BusInfo info {};
            instance->component->getBusInfo(kAudio, kOutput, i, info);
            rig.outputBuses.push_back(info.channelCount);
        }
    }
    // Only the first `samples` values of each output channel are checked. ASSERT here returns only
    // from this helper, so the calling test keeps running after a failure.
    static void ExpectFinite(ProcessRig& rig, int32 samples)
    {
        for (auto& bus : rig.outputs)
            for (auto& channel : bus)
                for (int32 i = 0; i < samples; ++i)
                    ASSERT_TRUE(std::isfinite(channel[static_cast<size_t>(i)]));
    }

    BridgeSandbox sandbox;
    std::unique_ptr<Vst3TestHost> host;
    std::unique_ptr<Vst3Instance> instance;
};

TEST_P(ConformanceTest, CreationInitializeAndTerminateRepeated)
{
    for (int round = 0; round < 3; ++round) {
        // Each round makes a fresh instance and cycles initialize and terminate on it twice. The
        // controller must report parameters after every initialize.
        auto other = host->create(false);
        ASSERT_TRUE(other);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(other->component->initialize(static_cast<FUnknown*>(&host->context())), kResultOk);
            EXPECT_GT(other->controller->getParameterCount(), 0);
            ASSERT_EQ(other->component->terminate(), kResultOk);
        }
        // A third terminate, with no initialize before it, must still succeed.
        EXPECT_EQ(other->component->terminate(), kResultOk);  // terminate twice
    }
}

TEST_P(ConformanceTest, BusesAndArrangements)
{
    // Each valid bus must report channels and accept being switched off and on. The indices count
    // and -1 lie just outside the range and must be refused with kInvalidArgument.
    for (BusDirection direction : {kInput, kOutput}) {
        int32 count = instance->component->getBusCount(kAudio, direction);
        for (int32 i = 0; i < count; ++i) {
            BusInfo info {};
            ASSERT_EQ(instance->component->getBusInfo(kAudio, direction, i, info), kResultTrue);
            EXPECT_GT(info.channelCount, 0);
            EXPECT_EQ(instance->component->activateBus(kAudio, direction, i, false), kResultTrue);
            EXPECT_EQ(instance->component->activateBus(kAudio, direction, i, true), kResultTrue);
        }
        EXPECT_EQ(instance->component->activateBus(kAudio, direction, count, true), kInvalidArgument);
        EXPECT_EQ(instance->component->activateBus(kAudio, direction, -1, true), kInvalidArgument);
    }
    // Asks for mono on every input and 5.1 on every output. The outputs must then report 5.1 back,
    // whatever they started as.
    std::vector<SpeakerArrangement> ins(static_cast<size_t>(instance->component->getBusCount(kAudio, kInput)),
                                        SpeakerArr::kMono);
    std::vector<SpeakerArrangement> outs(static_cast<size_t>(instance->component->getBusCount(kAudio, kOutput)),
                                         SpeakerArr::k51);
    ASSERT_EQ(instance->processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                                      static_cast<int32>(outs.size())),
              kResultOk);
    for (size_t i = 0; i < outs.size(); ++i) {
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(instance->processor->getBusArrangement(kOutput, static_cast<int32>(i), arrangement), kResultTrue);
        EXPECT_EQ(arrangement, SpeakerArr::k51);
    }
}

TEST_P(ConformanceTest, ParametersAreConsistent)
{
    FUnknownPtr<IUnitInfo> units(instance->controller);
    ASSERT_TRUE(units);
    std::set<UnitID> unitIds;
    std::set<ProgramListID> lists;
    // Records every unit ID and every program list a unit refers to. Each listed program list must
    // be one of those, and each parameter's unit must be one of these IDs.
    for (int32 i = 0; i < units->getUnitCount(); ++i) {
        UnitInfo unit {};
        ASSERT_EQ(units->getUnitInfo(i, unit), kResultOk);
        unitIds.insert(unit.id);
        if (unit.programListId != kNoProgramListId)
            lists.insert(unit.programListId);
    }
    for (int32 i = 0; i < units->getProgramListCount(); ++i) {
        ProgramListInfo list {};
        ASSERT_EQ(units->getProgramListInfo(i, list), kResultOk);
        EXPECT_TRUE(lists.count(list.id));
        for (int32 p = 0; p < list.programCount; ++p) {
            String128 name {};
            EXPECT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        }
    }
    std::set<ParamID> ids;
    int programChanges = 0;
    for (int32 i = 0; i < instance->controller->getParameterCount(); ++i) {
        ParameterInfo info {};
        ASSERT_EQ(instance->controller->getParameterInfo(i, info), kResultOk);
        // insert().second is false for an ID already seen, so duplicate parameter IDs fail here.
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
        EXPECT_TRUE(unitIds.count(info.unitId)) << info.id;
        programChanges += (info.flags & ParameterInfo::kIsProgramChange) ? 1 : 0;
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
        // The normalized to plain to normalized trip may drift by at most 1e-9 outside [0, 1].
        // Text conversion is optional, but text the controller produced and accepts again must
        // parse to a finite value.
        for (double value : {0.0, 0.5, 1.0}) {
            double plain = instance->controller->normalizedParamToPlain(info.id, value);
            double back = instance->controller->plainParamToNormalized(info.id, plain);
            EXPECT_GE(back, -1e-9) << info.id;
            EXPECT_LE(back, 1.0 + 1e-9) << info.id;
            String128 text {};
            if (instance->controller->getParamStringByValue(info.id, value, text) == kResultOk) {
                ParamValue parsed = -1.0;
                if (instance->controller->getParamValueByString(info.id, text, parsed) == kResultOk) {
                    EXPECT_TRUE(std::isfinite(parsed)) << info.id;
                }
            }
        }
    }
    // Exactly one parameter may carry the program-change flag.
    EXPECT_EQ(programChanges, 1);
    ParameterInfo info {};
    // Indices just below and just past the valid range must be refused for parameters and for
    // units alike.
    EXPECT_NE(instance->controller->getParameterInfo(-1, info), kResultOk);
    EXPECT_NE(instance->controller->getParameterInfo(instance->controller->getParameterCount(), info), kResultOk);
    UnitInfo unit {};
    EXPECT_NE(units->getUnitInfo(-1, unit), kResultOk);
    EXPECT_NE(units->getUnitInfo(units->getUnitCount(), unit), kResultOk);
}

// Hosts build the unit tree from getUnitInfo: the root (ID 0, the component
// itself) must be listed, every unit must descend from it, and every
// program list must have a name.
TEST_P(ConformanceTest, UnitsDescendFromTheRootAndProgramListsAreNamed)
{
    FUnknownPtr<IUnitInfo> units(instance->controller);
    ASSERT_TRUE(units);
    // Maps each unit to its parent. emplace fails on an ID listed twice.
    std::map<UnitID, UnitID> parentOf;
    for (int32 i = 0; i < units->getUnitCount(); ++i) {
        UnitInfo unit {};
        ASSERT_EQ(units->getUnitInfo(i, unit), kResultOk);
        EXPECT_TRUE(parentOf.emplace(unit.id, unit.parentUnitId).second) << "unit " << unit.id << " listed twice";
    }
    ASSERT_TRUE(parentOf.count(kRootUnitId)) << "no root unit";
    EXPECT_EQ(parentOf[kRootUnitId], kNoParentUnitId);
    for (const auto& [id, parent] : parentOf) {
        UnitID at = id;
        // Climbs parent links from each unit toward the root, at most size + 1 steps, so a cycle
        // cannot loop forever. For units 0, 1→0 and 2→1, unit 2 climbs 2→1→0 and stops. For a
        // cycle 3→4→3, the steps run out with `at` not at the root, and the check below fails.
        for (size_t steps = 0; at != kRootUnitId && steps <= parentOf.size(); ++steps) {
            auto up = parentOf.find(at);
            // Reached when a parent, for example kNoParentUnitId on a non-root unit, is not itself
            // a listed unit.
            ASSERT_NE(up, parentOf.end()) << "unit " << id << " climbs to the unlisted unit " << at;
            at = up->second;
        }
        EXPECT_EQ(at, kRootUnitId) << "unit " << id << " does not descend from the root";
    }
    ASSERT_GT(units->getProgramListCount(), 0);
    for (int32 i = 0; i < units->getProgramListCount(); ++i) {
        ProgramListInfo list {};
        ASSERT_EQ(units->getProgramListInfo(i, list), kResultOk);
        // The name is a UTF-16 buffer, so a zero first character means an empty name.
        EXPECT_NE(list.name[0], 0) << "program list " << list.id << " has no name";
    }
}

TEST_P(ConformanceTest, StateRoundTripsAndBadStreamsChangeNothing)
{
    // The state must survive getState, setState and getState again byte for byte. The first
    // differing byte is reported.
    std::vector<uint8> state = State();
    ASSERT_FALSE(state.empty());
    TestStream stream(state);
    ASSERT_EQ(instance->component->setState(&stream), kResultOk);
    std::vector<uint8> again = State();
    ASSERT_EQ(again.size(), state.size());
    for (size_t i = 0; i < state.size(); ++i)
        ASSERT_EQ(again[i], state[i]) << "first difference at byte " << i;

    TestStream empty;
    // Both an empty stream and one padded with zeros to 17 MiB must be refused without touching
    // the current state.
    EXPECT_EQ(instance->component->setState(&empty), kResultFalse);
    EXPECT_EQ(State(), state);
    TestStream oversized;
    oversized.bytes = state;
    oversized.bytes.resize(17 * 1048576, 0);
    EXPECT_EQ(instance->component->setState(&oversized), kResultFalse);
    EXPECT_EQ(State(), state);
    // Lengths at or past the state's size are skipped. For a 10-byte state, 15, 16 and 17 are
    // dropped, while 5 and 9 stay. A refused prefix must leave the state alone. An accepted one is
    // allowed, so the original is restored after every length.
    for (size_t length : {size_t(1), size_t(3), size_t(4), size_t(15), size_t(16), size_t(17), state.size() / 2,
                          state.size() - 1}) {
        if (length >= state.size())
            continue;
        TestStream truncated(std::vector<uint8>(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(length)));
        tresult result = instance->component->setState(&truncated);
        if (result != kResultOk) {
            EXPECT_EQ(State(), state) << length;
        }
        // Whatever was accepted, the original still restores.
        TestStream original(state);
        ASSERT_EQ(instance->component->setState(&original), kResultOk);
    }
    // The fixed seed makes the 40 rounds repeat exactly. Each buffer holds 0 to 4095 random bytes.
    std::mt19937 random(4242);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8> bytes(random() % 4096);
        for (auto& b : bytes)
            b = static_cast<uint8>(random());
        // On odd rounds whose random buffer is at least as long as the state, the buffer is
        // replaced by the real state with eight bytes overwritten.
        if (round % 2 && bytes.size() >= state.size()) {  // a damaged copy of the real state
            bytes = state;
            for (int k = 0; k < 8; ++k)
                bytes[random() % bytes.size()] = static_cast<uint8>(random());
        }
        // The baseline is taken each round, because garbage that was accepted may have changed the
        // state. Only a refused stream must leave it unchanged.
        std::vector<uint8> before = State();
        TestStream garbage(bytes);
        if (instance->component->setState(&garbage) != kResultOk) {
            EXPECT_EQ(State(), before) << round;
        }
    }
}

TEST_P(ConformanceTest, ProcessesEverySetupAndRandomBlocks)
{
    ProcessRig rig;
    MatchBuses(rig);
    // That is 5 rates times 4 block limits, 20 set-ups in all. Each is activated, processes blocks
    // of 0, 1 and maxBlock samples with one note-on, and is deactivated before the next
    // setupProcessing.
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        for (int32 maxBlock : {1, 64, 1024, 8192}) {
            ProcessSetup setup = SetupFor(rate, maxBlock);
            ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
            ASSERT_EQ(instance->component->setActive(true), kResultOk);
            for (int32 samples : {0, 1, maxBlock}) {
                rig.ClearMessages();
                rig.events.add(NoteOn(0, 0, 60, 0.8f));
                ASSERT_EQ(instance->processor->process(rig.Prepare(samples)), kResultOk);
                ExpectFinite(rig, samples);
            }
            ASSERT_EQ(instance->component->setActive(false), kResultOk);
        }
    }

    // A few thousand blocks of random sizes with random changes and events, on
    // another thread than the set-up.
    ProcessSetup setup = SetupFor(48000.0, 1024);
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(instance->component->setActive(true), kResultOk);
    // The parameter IDs are the pool the random changes draw from.
    std::vector<ParamID> ids;
    for (int32 i = 0; i < instance->controller->getParameterCount(); ++i) {
        ParameterInfo info {};
        instance->controller->getParameterInfo(i, info);
        ids.push_back(info.id);
    }
    // Set-up happened on the test thread and processing runs here. The fixed seed makes the 2000
    // blocks repeat exactly. An ASSERT failure returns only from this lambda, which ends the loop,
    // and join still follows.
    std::thread audio([&] {
        std::mt19937 random(99);
        for (int block = 0; block < 2000; ++block) {
            // Blocks hold 0 to 1024 samples, within the set-up's 1024. Change and event offsets
            // run up to 1099, so many lie past the end of the block.
            auto samples = static_cast<int32>(random() % 1025);
            rig.ClearMessages();
            // Adds zero to three changes per block, with values k/999 that cover 0 to 1 inclusive.
            for (unsigned k = random() % 4; k > 0; --k)
                rig.inputChanges.add(ids[random() % ids.size()], static_cast<int32>(random() % 1100),
                                     (random() % 1000) / 999.0);
            for (unsigned k = random() % 4; k > 0; --k) {
                auto pitch = static_cast<int16>(random() % 128);
                auto offset = static_cast<int32>(random() % 1100);
                rig.events.add(random() % 2 ? NoteOn(offset, 0, pitch, 0.7f) : NoteOff(offset, 0, pitch, 0.0f));
            }
            ASSERT_EQ(instance->processor->process(rig.Prepare(samples)), kResultOk);
            for (auto& bus : rig.outputBuffers)
                ASSERT_EQ(bus.silenceFlags & ((uint64(1) << 2) - 1), 0u);  // the plug-in's channels are not silent-flagged
            ExpectFinite(rig, samples);
        }
    });
    audio.join();
    ASSERT_EQ(instance->component->setActive(false), kResultOk);
}

TEST_P(ConformanceTest, BadProcessDataAndCallOrder)
{
    ProcessRig rig;
    MatchBuses(rig);
    // process before any set-up or activation
    ASSERT_EQ(instance->processor->process(rig.Prepare(64)), kResultOk);
    ExpectFinite(rig, 64);
    // Deactivating an instance that is already inactive must succeed, twice in a row.
    EXPECT_EQ(instance->component->setActive(false), kResultOk);
    EXPECT_EQ(instance->component->setActive(false), kResultOk);
    ProcessSetup setup = SetupFor(44100.0, 256);
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(instance->component->setActive(true), kResultOk);
    // A repeated set-up while active must also be accepted.
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);  // while active

    // Each case damages a freshly prepared block and gives the result process must return. Only a
    // negative sample count must be refused, with kInvalidArgument.
    struct Case {
        const char* name;
        std::function<void(ProcessData&)> damage;
        tresult result;
    } cases[] = {
        {"null bus arrays", [](ProcessData& d) { d.inputs = nullptr; d.outputs = nullptr; }, kResultOk},
        {"bus counts without arrays", [](ProcessData& d) { d.inputs = nullptr; d.numOutputs = 0; }, kResultOk},
        {"null channel lists", [&](ProcessData&) {
             // These cases edit the rig's own buffers and pointer lists, not the ProcessData
             // fields.
             for (auto& b : rig.outputBuffers) b.channelBuffers32 = nullptr;
             for (auto& b : rig.inputBuffers) b.channelBuffers32 = nullptr;
         }, kResultOk},
        {"null channels", [&](ProcessData&) {
             for (auto& p : rig.outputPointers) std::fill(p.begin(), p.end(), nullptr);
             for (auto& p : rig.inputPointers) std::fill(p.begin(), p.end(), nullptr);
         }, kResultOk},
        {"zero channels", [&](ProcessData&) { for (auto& b : rig.outputBuffers) b.numChannels = 0; }, kResultOk},
        {"zero samples", [](ProcessData& d) { d.numSamples = 0; }, kResultOk},
        {"negative samples", [](ProcessData& d) { d.numSamples = -5; }, kInvalidArgument},
        {"null changes, events and context", [](ProcessData& d) {
             d.inputParameterChanges = nullptr;
             d.outputParameterChanges = nullptr;
             d.inputEvents = nullptr;
             d.processContext = nullptr;
         }, kResultOk},
    };
    for (const Case& c : cases) {
        // Every case starts from the same block: 64 samples, a note-on at offset 3 and a change to
        // ID 4000 at offset 2.
        rig.ClearMessages();
        rig.events.add(NoteOn(3, 0, 64, 1.0f));
        rig.inputChanges.add(4000, 2, 0.5);
        ProcessData& data = rig.Prepare(64);
        c.damage(data);
        EXPECT_EQ(instance->processor->process(data), c.result) << c.name;
    }

    // 64-bit: refused in the set-up; a 64-bit process writes zeros and passes no audio.
    ProcessSetup wide {kRealtime, kSample64, 256, 44100.0};
    // A 64-bit set-up must be refused. A 64-bit process call made anyway must still succeed.
    EXPECT_EQ(instance->processor->setupProcessing(wide), kResultFalse);
    // The buffers are filled with 7.0, so zeros afterwards show they were overwritten.
    std::vector<double> left(64, 7.0), right(64, 7.0);
    double* channels[] = {left.data(), right.data()};
    AudioBusBuffers out {};
    out.numChannels = 2;
    out.channelBuffers64 = channels;
    ProcessData data {};
    data.symbolicSampleSize = kSample64;
    data.numSamples = 64;
    // The output is passed only when the component has an output bus, and only then is the left
    // channel checked.
    data.numOutputs = instance->component->getBusCount(kAudio, kOutput) > 0 ? 1 : 0;
    data.outputs = &out;
    ASSERT_EQ(instance->processor->process(data), kResultOk);
    if (data.numOutputs) {
        for (double sample : left)
            ASSERT_EQ(sample, 0.0);
    }

    // Terminating while still active must succeed. The instance is then marked uninitialized, and
    // processing after termination must still return kResultOk.
    ASSERT_EQ(instance->component->terminate(), kResultOk);  // while active
    instance->initialized = false;
    EXPECT_EQ(instance->processor->process(rig.Prepare(64)), kResultOk);
}

// Each instance is named after its product, for example .../Halvo and .../HalvoFX.
INSTANTIATE_TEST_SUITE_P(Bundles, ConformanceTest, ::testing::ValuesIn(kBundles),
                         [](const auto& info) { return std::string(info.param.product); });

}  // namespace
}  // namespace halvo::test
