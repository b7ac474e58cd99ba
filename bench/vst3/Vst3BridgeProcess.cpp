// What Halvo.vst3 costs over Halvo.so driven directly: 256-sample blocks at
// 44.1 kHz with 8 held notes and a few parameter points and events per block,
// through the bridge's process and through effProcessEvents and
// processReplacing of a second instance of the same library, in one run.
// Counters: rtf_bridge and rtf_direct (seconds of audio per CPU second of each
// road) and overhead (bridge time / direct time - 1; the target is 3 % at most).

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <cstring>

#include "platform/vst2/vst2_abi.h"
#include "tests/support/Vst3TestHost.h"
#include "tests/vst3/ProcessRig.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;
constexpr int16 kNotes[8] = {48, 52, 55, 60, 64, 67, 72, 76};

// The direct road: the library's own entry with a host that answers only
// what the plug-in needs, and the same one-event calls the bridge makes.
VstTimeInfo g_time {};

VstIntPtr DirectHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&g_time);
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "bench");
        return 1;
    default:
        return 0;
    }
}

void SendMidi(AEffect* fx, uint8 b0, uint8 b1, uint8 b2, int32 offset)
{
    VstMidiEvent event {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = offset;
    event.midiData[0] = static_cast<char>(b0);
    event.midiData[1] = static_cast<char>(b1);
    event.midiData[2] = static_cast<char>(b2);
    VstEvents list {};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    fx->dispatcher(fx, effProcessEvents, 0, 0, &list, 0.0f);
}

AEffect* OpenDirect()
{
    void* library = dlopen(HALVO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain")) : nullptr;
    AEffect* fx = entry ? entry(DirectHost) : nullptr;
    if (!fx)
        return nullptr;
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    fx->dispatcher(fx, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    return fx;
}

// The library in a Program Files folder of the benchmark's own, and empty settings folders.
fs::path UsePrivateFolders()
{
    char pattern[] = "/tmp/halvo-bench-XXXXXX";
    fs::path dir = mkdtemp(pattern);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("HALVO_COMMON_DATA_DIR", (dir / "common").c_str(), 1);
    setenv("HALVO_DOCUMENTS_DIR", (dir / "documents").c_str(), 1);
    setenv("HALVO_PROGRAM_FILES_DIR", (dir / "programs").c_str(), 1);
    fs::path folder = dir / "programs" / "Common Files" / "PELM" / "Tessary";
    fs::create_directories(folder);
    fs::create_symlink(HALVO_MODULE_PATH, folder / "Halvo.so");
    return dir;
}

// The thread's CPU time: both roads run on this thread, and a loaded machine
// would otherwise charge one road with the other processes' time.
double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_Vst3BridgeProcess(benchmark::State& state)
{
    fs::path folders = UsePrivateFolders();
    std::string error;
    auto host = halvo::test::Vst3TestHost::Load(halvo::test::Vst3BundleLibrary(HALVO_BUILD_DIR, "Halvo"), &error);
    g_time.tempo = 120.0;
    g_time.flags = kVstTempoValid;
    AEffect* direct = OpenDirect();
    if (!host || !direct) {
        state.SkipWithError(("cannot load the plug-in: " + error).c_str());
        return;
    }
    auto instance = host->create();
    if (!instance) {
        state.SkipWithError("no bridge instance");
        return;
    }
    ProcessSetup setup = halvo::test::SetupFor(kRate, kBlock);
    instance->processor->setupProcessing(setup);
    instance->component->setActive(true);

    halvo::test::ProcessRig rig;
    ProcessContext context {};
    context.state = ProcessContext::kTempoValid | ProcessContext::kPlaying;
    context.tempo = 120.0;
    context.sampleRate = kRate;
    for (int16 note : kNotes) {
        rig.events.add(halvo::test::NoteOn(0, 0, note, 0.8f));
        SendMidi(direct, 0x90, static_cast<uint8>(note), 102, 0);
    }
    rig.Prepare(kBlock);
    rig.data.processContext = &context;
    instance->processor->process(rig.data);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    // A second of audio lets the voices settle on both roads.
    for (int i = 0; i < static_cast<int>(kRate) / kBlock; ++i) {
        rig.ClearMessages();
        rig.Prepare(kBlock);
        rig.data.processContext = &context;
        instance->processor->process(rig.data);
        direct->processReplacing(direct, nullptr, outputs, kBlock);
    }

    double bridgeTime = 0.0, directTime = 0.0;
    long block = 0;
    for (auto _ : state) {
        // A few parameter points and events per block, the same on both roads.
        rig.ClearMessages();
        rig.inputChanges.add(5000 + 1, 17, (block % 100) / 100.0);    // modulation wheel
        rig.inputChanges.add(5000 + 129, 40, 0.5 + (block % 8) / 64.0);  // pitch bend
        rig.events.add(halvo::test::NoteOn(64, 0, 84, 0.5f));
        rig.events.add(halvo::test::NoteOff(192, 0, 84, 0.0f));
        ProcessData& data = rig.Prepare(kBlock);
        data.processContext = &context;
        double start = ThreadSeconds();
        instance->processor->process(data);
        double middle = ThreadSeconds();
        int bend = static_cast<int>((0.5 + (block % 8) / 64.0) * 16384);
        SendMidi(direct, 0xB0, 1, static_cast<uint8>((block % 100) * 128 / 100), 17);
        SendMidi(direct, 0xE0, static_cast<uint8>(bend & 0x7F), static_cast<uint8>(bend >> 7), 40);
        SendMidi(direct, 0x90, 84, 64, 64);
        SendMidi(direct, 0x80, 84, 0, 192);
        direct->processReplacing(direct, nullptr, outputs, kBlock);
        double end = ThreadSeconds();
        bridgeTime += middle - start;
        directTime += end - middle;
        ++block;
        benchmark::DoNotOptimize(rig.outputs[0][0].data());
        benchmark::DoNotOptimize(left.data());
    }
    double audio = static_cast<double>(block) * kBlock / kRate;
    state.counters["rtf_bridge"] = audio / bridgeTime;
    state.counters["rtf_direct"] = audio / directTime;
    state.counters["overhead"] = bridgeTime / directTime - 1.0;
    instance->component->setActive(false);
    instance.reset();
    direct->dispatcher(direct, effMainsChanged, 0, 0, nullptr, 0.0f);
    direct->dispatcher(direct, effClose, 0, 0, nullptr, 0.0f);
    std::error_code ignored;
    fs::remove_all(folders, ignored);
}
BENCHMARK(BM_Vst3BridgeProcess)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
