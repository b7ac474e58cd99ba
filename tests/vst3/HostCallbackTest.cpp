// The VST 2.4 library under the bridge: where it is loaded from, the answers
// its host callback gives before and after the instance is registered, bad
// libraries, two instances over one mapping, and the plug-in's automation
// reaching the controller.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "BridgeSandbox.h"
#include "VST3Wrapper/BridgeFactory.h"
#include "VST3Wrapper/Vst2BridgeImpl.h"
#include "Vst3Doubles.h"

using namespace Steinberg;

namespace halvo::test {
namespace {

constexpr int32 kMidiParams = 16 * 130;

TEST(HostCallback, LibraryPathIsTheProgramFilesFolderOfTheBuild)
{
    BridgeSandbox sandbox;
    const pelm::vst3wrapper::BridgeBuild fx {"HalvoFX", 0, "Fx"};
    EXPECT_EQ(pelm::vst3wrapper::Vst2BridgeImpl::LibraryPath(fx), (sandbox.folder() / "HalvoFX.so").string());
    // A folder whose own name holds the placeholder is taken as it is.
    sandbox.env.Set("HALVO_PROGRAM_FILES_DIR", "/tmp/$(ProgramFiles)");
    EXPECT_EQ(pelm::vst3wrapper::Vst2BridgeImpl::LibraryPath(fx),
              "/tmp/$(ProgramFiles)/Common Files/PELM/Tessary/HalvoFX.so");
}

TEST(HostCallback, AnswersDuringTheEntryAndAfterRegistration)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    ProbeApi probe;
    ASSERT_TRUE(probe.log);
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    AEffect* effect = probe.latest();
    ASSERT_NE(effect, nullptr);

    // Inside the entry the instance is not registered yet: only version,
    // current id and the two strings are answered.
    std::string entry = probe.log(effect);
    EXPECT_NE(entry.find("entry\n"
                         "host 1 0 0 = 2\n"
                         "host 2 0 0 = 1\n"
                         "host 33 0 0 = 1 \"HalvoVST3\"\n"
                         "host 32 0 0 = 1 \"PELM\"\n"
                         "host 37 0 0 \"sizeWindow\" = 0\n"
                         "host 7 0 1024 = 0\n"
                         "disp 0 0 0 0\n"),
              std::string::npos)
        << entry;

    probe.clearLog(effect);
    struct Case {
        int32_t opcode;
        const char* text;
        intptr_t answer;
    } cases[] = {
        {audioMasterCanDo, "sizeWindow", 1},
        {audioMasterCanDo, "sizeWindow2", 0},
        {audioMasterCanDo, "sendVstEvents", 0},
        {audioMasterCanDo, nullptr, 0},
        {audioMasterVersion, nullptr, 2},
        {audioMasterCurrentId, nullptr, 1},
        {audioMasterIdle, nullptr, 0},
        {audioMasterSizeWindow, nullptr, 0},  // no editor, no view
        {audioMasterWantMidi, nullptr, 0},
        {audioMasterUpdateDisplay, nullptr, 0},
        {9999, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe.callHost(effect, c.opcode, 0, 0, const_cast<char*>(c.text), 0.0f), c.answer)
            << c.opcode << " " << (c.text ? c.text : "");

    // The time record exists now and stays zero until a host supplies a tempo.
    auto* time = reinterpret_cast<const VstTimeInfo*>(probe.callHost(effect, audioMasterGetTime, 0, kVstTempoValid,
                                                                     nullptr, 0.0f));
    ASSERT_NE(time, nullptr);
    VstTimeInfo zero {};
    EXPECT_EQ(std::memcmp(time, &zero, sizeof zero), 0);
}

struct BrokenLibrary {
    const char* name;
    const char* reason;  // part of the one line on standard error
    void (*prepare)(BridgeSandbox&);
};

// The real library cut short: the loader would map segments past the end of
// the file and fault inside dlopen.
template <size_t Length>
void PlaceTruncated(BridgeSandbox& s)
{
    s.placeCopy("Halvo", HALVO_MODULE_PATH, [](std::string& bytes) {
        ASSERT_GT(bytes.size(), Length);
        bytes.resize(Length);
    });
}

const BrokenLibrary kBrokenLibraries[] = {
    {"MissingFile", "missing", [](BridgeSandbox&) {}},
    {"TextFile", "not an ELF file", [](BridgeSandbox& s) { s.placeText("Halvo", "not a library\n"); }},
    {"NoEntry", "no entry point", [](BridgeSandbox& s) { s.place("Halvo", HALVO_LIBRARY_WITHOUT_ENTRY); }},
    {"EntryAnswersNull", "gave no plug-in",
     [](BridgeSandbox& s) {
         s.place("Halvo", HALVO_PROBE_PATH);
         s.env.Set("HALVO_PROBE_ENTRY", "null");
     }},
    {"ForeignMagic", "gave no VST 2.4 plug-in",
     [](BridgeSandbox& s) {
         s.place("Halvo", HALVO_PROBE_PATH);
         s.env.Set("HALVO_PROBE_ENTRY", "foreign-magic");
     }},
    {"FolderInPlace", "not a regular file", [](BridgeSandbox& s) { fs::create_directories(s.folder() / "Halvo.so"); }},
    {"TruncatedInsideItsHeaders", "damaged", PlaceTruncated<64>},
    {"TruncatedAt2k", "damaged", PlaceTruncated<2 << 10>},
    {"TruncatedAt100k", "damaged", PlaceTruncated<100 << 10>},
    {"TruncatedAt1M", "damaged", PlaceTruncated<1 << 20>},
    {"TruncatedAt5M", "damaged", PlaceTruncated<5 << 20>},
    {"Elf32Bit", "not a 64-bit x86-64 shared object",
     [](BridgeSandbox& s) {
         s.placeCopy("Halvo", HALVO_MODULE_PATH, [](std::string& bytes) { bytes[4] = 1; });  // ELFCLASS32
     }},
    {"ForeignArchitecture", "not a 64-bit x86-64 shared object",
     [](BridgeSandbox& s) {
         s.placeCopy("Halvo", HALVO_MODULE_PATH, [](std::string& bytes) {
             bytes[18] = static_cast<char>(183);  // e_machine EM_AARCH64, little-endian
             bytes[19] = 0;
         });
     }},
};

class BrokenLibraryTest : public ::testing::TestWithParam<BrokenLibrary> {};

TEST_P(BrokenLibraryTest, GivesAnInstanceWithoutPlugIn)
{
    BridgeSandbox sandbox;
    GetParam().prepare(sandbox);
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto instance = host->create();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(instance);
    EXPECT_EQ(out, "");
    // Exactly one line, naming where the library was expected and why it is not used.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
    EXPECT_NE(err.find((sandbox.folder() / "Halvo.so").string()), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
    EXPECT_EQ(instance->component->getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(instance->component->getBusCount(Vst::kAudio, Vst::kOutput), 0);
    EXPECT_EQ(instance->component->getBusCount(Vst::kEvent, Vst::kInput), 1);
    // The program change and the MIDI controllers only.
    EXPECT_EQ(instance->controller->getParameterCount(), 1 + kMidiParams);
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 256, 48000.0};
    EXPECT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(instance->component->setActive(true), kResultOk);
    EXPECT_EQ(instance->component->setActive(false), kResultOk);
    EXPECT_EQ(instance->component->terminate(), kResultOk);
    instance->initialized = false;
}

INSTANTIATE_TEST_SUITE_P(Libraries, BrokenLibraryTest, ::testing::ValuesIn(kBrokenLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostCallback, TwoInstancesShareOneMappingAndOneCanGoWhileTheOtherAsksForTime)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    ProbeApi probe;
    ASSERT_TRUE(probe.instanceCount);
    int before = probe.instanceCount();
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto first = host->create();
    auto second = host->create();
    ASSERT_TRUE(first && second);
    // Both plug-ins live in the mapping this test opened too.
    ASSERT_EQ(probe.instanceCount(), before + 2);
    AEffect* a = probe.instance(before);
    AEffect* b = probe.instance(before + 1);
    ASSERT_NE(a, b);

    std::atomic<bool> stop {false};
    std::atomic<long> answered {0};
    std::thread audio([&] {
        while (!stop.load()) {
            if (probe.callHost(b, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f) != 0)
                ++answered;
        }
    });
    while (answered.load() < 100)
        std::this_thread::yield();
    first.reset();  // terminate, release: the bridge closes its plug-in
    EXPECT_EQ(probe.instanceCount(), before + 1);
    long seen = answered.load();
    while (answered.load() < seen + 100)
        std::this_thread::yield();
    stop = true;
    audio.join();
    // The survivor still answers as a registered instance.
    EXPECT_EQ(probe.callHost(b, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0.0f), 1);
    second.reset();
    EXPECT_EQ(probe.instanceCount(), before);
}

TEST(HostCallback, AutomationReachesOnlyParametersTheControllerHas)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    sandbox.env.Set("HALVO_PROBE_PARAMS", "6");
    sandbox.env.Set("HALVO_PROBE_NON_AUTOMATABLE", "2");
    ProbeApi probe;
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    AEffect* effect = probe.latest();
    RecordingComponentHandler handler;

    // Without a component handler nothing is reported, and nothing breaks.
    probe.callHost(effect, audioMasterAutomate, 1, 0, nullptr, 0.75f);
    EXPECT_DOUBLE_EQ(instance->controller->getParamNormalized(2), 0.75);

    ASSERT_EQ(instance->controller->setComponentHandler(&handler), kResultOk);
    for (int index : {1, 2, 6, -1, 1000}) {
        probe.callHost(effect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
        probe.callHost(effect, audioMasterAutomate, index, 0, nullptr, 0.25f);
        probe.callHost(effect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
    }
    EXPECT_EQ(handler.edits(), (std::vector<std::string> {"begin 2", "perform 2 0.25", "end 2"}));
    EXPECT_DOUBLE_EQ(instance->controller->getParamNormalized(2), 0.25);
    instance->controller->setComponentHandler(nullptr);
}

// A bridge instance whose construction throws is released whole and the
// factory answers no instance.
TEST(HostCallback, ConstructionFailureAnswersNoInstance)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    ProbeApi probe;
    int before = probe.instanceCount();
    auto& factory = pelm::vst3wrapper::BridgeFactory::Instance();
    PClassInfo info {};
    ASSERT_EQ(factory.getClassInfo(0, &info), kResultOk);
    pelm::vst3wrapper::SetConstructionHookForTests([] { throw std::runtime_error("injected"); });
    void* object = &info;
    EXPECT_EQ(factory.createInstance(info.cid, Vst::IComponent::iid, &object), kResultFalse);
    pelm::vst3wrapper::SetConstructionHookForTests(nullptr);
    EXPECT_EQ(object, nullptr);
    // The plug-in it had opened is closed again.
    EXPECT_EQ(probe.instanceCount(), before);
    ASSERT_EQ(factory.createInstance(info.cid, Vst::IComponent::iid, &object), kResultOk);
    static_cast<FUnknown*>(object)->release();
}

}  // namespace
}  // namespace halvo::test
