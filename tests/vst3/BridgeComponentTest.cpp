// The bridge component as a host sees it after initialize: buses from the
// wrapped plug-in's channel counts, the parameter set, the unit and program
// list, the MIDI mapping and the display texts.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "BridgeSandbox.h"
#include "VST3Wrapper/Utf8ToUtf16.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "tests/support/MiniHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace halvo::test {
namespace {

// ASCII units pass through and every other unit becomes '?', so only ASCII expected texts can
// match.
std::string Utf8(const TChar* text)
{
    std::string result;
    for (const TChar* c = text; *c; ++c)
        result += *c < 0x80 ? static_cast<char>(*c) : '?';
    return result;
}

struct BusRow {
    std::string name;
    SpeakerArrangement arrangement;
    BusType type;
};

// Lists the audio buses in one direction. On the way it checks that each bus is active by default
// and that its channel count equals the count of its speaker arrangement.
std::vector<BusRow> Buses(Vst3Instance& instance, BusDirection direction)
{
    std::vector<BusRow> rows;
    for (int32 i = 0; i < instance.component->getBusCount(kAudio, direction); ++i) {
        BusInfo info {};
        EXPECT_EQ(instance.component->getBusInfo(kAudio, direction, i, info), kResultTrue);
        EXPECT_EQ(info.flags & BusInfo::kDefaultActive, static_cast<uint32>(BusInfo::kDefaultActive));
        SpeakerArrangement arrangement = 0;
        EXPECT_EQ(instance.processor->getBusArrangement(direction, i, arrangement), kResultTrue);
        EXPECT_EQ(info.channelCount, SpeakerArr::getChannelCount(arrangement));
        rows.push_back({Utf8(info.name), arrangement, info.busType});
    }
    return rows;
}

// EXPECT_EQ on vectors of rows needs this, and PrintTo shows each row as name/arrangement/type on
// failure.
bool operator==(const BusRow& a, const BusRow& b)
{
    return a.name == b.name && a.arrangement == b.arrangement && a.type == b.type;
}

void PrintTo(const BusRow& row, std::ostream* out) { *out << row.name << "/" << row.arrangement << "/" << row.type; }

struct BusCase {
    const char* name;
    const char* product;
    const char* library;  // "real", "probe" or "none"
    const char* inputs;   // probe channel counts
    const char* outputs;
    std::vector<BusRow> inputBuses;
    std::vector<BusRow> outputBuses;
};

// Probe channels are grouped into stereo buses, with a mono bus for an odd remainder: five inputs
// give stereo, stereo, mono, and three outputs give stereo then mono. Extra output buses are aux,
// while extra input buses stay main. A lone bus carries no number in its name.
const BusCase kBusCases[] = {
    {"HalvoWithItsLibrary", "Halvo", "real", "", "", {}, {{"Output", SpeakerArr::kStereo, kMain}}},
    {"HalvoFXWithItsLibrary", "HalvoFX", "real", "", "", {{"Input", SpeakerArr::kStereo, kMain}},
     {{"Output", SpeakerArr::kStereo, kMain}}},
    {"HalvoFXWithStereoProbe", "HalvoFX", "probe", "2", "2", {{"Input", SpeakerArr::kStereo, kMain}},
     {{"Output", SpeakerArr::kStereo, kMain}}},
    {"ProbeWithThreeOutputs", "Halvo", "probe", "0", "3", {},
     {{"Output1", SpeakerArr::kStereo, kMain}, {"Output2", SpeakerArr::kMono, kAux}}},
    {"ProbeWithFiveInputs", "HalvoFX", "probe", "5", "1",
     {{"Input1", SpeakerArr::kStereo, kMain}, {"Input2", SpeakerArr::kStereo, kMain}, {"Input3", SpeakerArr::kMono, kMain}},
     {{"Output", SpeakerArr::kMono, kMain}}},
    {"NoLibrary", "Halvo", "none", "", "", {}, {}},
};

class BusTest : public ::testing::TestWithParam<BusCase> {};

TEST_P(BusTest, BusesFollowThePlugInsChannels)
{
    const BusCase& c = GetParam();
    BridgeSandbox sandbox;
    // Only HalvoFX gets the effect library; every other product here gets the synth library.
    if (std::string(c.library) == "real")
        sandbox.place(c.product, std::string(c.product) == "HalvoFX" ? HALVO_FX_MODULE_PATH : HALVO_MODULE_PATH);
    if (std::string(c.library) == "probe") {
        sandbox.place(c.product, HALVO_PROBE_PATH);
        // The probe's channel counts are set in the environment before the bundle is loaded and
        // the instance created.
        sandbox.env.Set("HALVO_PROBE_INPUTS", c.inputs);
        sandbox.env.Set("HALVO_PROBE_OUTPUTS", c.outputs);
    }
    // With "none" nothing is placed, yet the bundle must still load, create an instance and report
    // no audio buses.
    auto host = LoadBundle(c.product);
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    EXPECT_EQ(Buses(*instance, kInput), c.inputBuses);
    EXPECT_EQ(Buses(*instance, kOutput), c.outputBuses);
    // Whatever the library, there is one event input bus with 16 channels and no event output bus.
    ASSERT_EQ(instance->component->getBusCount(kEvent, kInput), 1);
    BusInfo event {};
    ASSERT_EQ(instance->component->getBusInfo(kEvent, kInput, 0, event), kResultTrue);
    EXPECT_EQ(Utf8(event.name), "Event In");
    EXPECT_EQ(event.channelCount, 16);
    EXPECT_EQ(event.busType, kMain);
    EXPECT_EQ(instance->component->getBusCount(kEvent, kOutput), 0);

    // Indexes outside the lists, and a media type the bridge has no list for.
    BusInfo info {};
    // outputs is one past the last valid index.
    int32 outputs = instance->component->getBusCount(kAudio, kOutput);
    EXPECT_EQ(instance->component->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(instance->component->getBusInfo(kAudio, kOutput, outputs, info), kInvalidArgument);
    EXPECT_EQ(instance->component->getBusInfo(99, kOutput, 0, info), kInvalidArgument);
    EXPECT_EQ(instance->component->activateBus(kAudio, kOutput, outputs, true), kInvalidArgument);
    // Switching off the event bus is accepted.
    EXPECT_EQ(instance->component->activateBus(kEvent, kInput, 0, false), kResultTrue);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(instance->processor->getBusArrangement(kOutput, outputs, arrangement), kInvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(Builds, BusTest, ::testing::ValuesIn(kBusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BridgeComponent, SetBusArrangementsStoresWhatItIsGiven)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    SpeakerArrangement two[] = {SpeakerArr::k51, SpeakerArr::kStereo};
    // A negative count is refused as an invalid argument.
    EXPECT_EQ(instance->processor->setBusArrangements(nullptr, -1, two, 1), kInvalidArgument);
    EXPECT_EQ(instance->processor->setBusArrangements(nullptr, 0, two, -1), kInvalidArgument);
    // The counts must equal the bus counts. Two outputs for one bus, or one input where there is
    // none, give kResultFalse, and the stored arrangement stays stereo.
    EXPECT_EQ(instance->processor->setBusArrangements(nullptr, 0, two, 2), kResultFalse);  // one output bus
    EXPECT_EQ(instance->processor->setBusArrangements(two, 1, two, 1), kResultFalse);      // no input bus
    SpeakerArrangement stored = 0;
    ASSERT_EQ(instance->processor->getBusArrangement(kOutput, 0, stored), kResultTrue);
    EXPECT_EQ(stored, SpeakerArr::kStereo);
    // Stored unchanged, whatever the plug-in's channel count.
    EXPECT_EQ(instance->processor->setBusArrangements(nullptr, 0, two, 1), kResultOk);
    ASSERT_EQ(instance->processor->getBusArrangement(kOutput, 0, stored), kResultTrue);
    EXPECT_EQ(stored, SpeakerArr::k51);
    BusInfo info {};
    ASSERT_EQ(instance->component->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 6);
}

// Collects parameter info by ID; a repeated ID fails the test, and emplace keeps the first info
// for it.
std::map<ParamID, ParameterInfo> Parameters(IEditController& controller)
{
    std::map<ParamID, ParameterInfo> parameters;
    for (int32 i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info {};
        EXPECT_EQ(controller.getParameterInfo(i, info), kResultOk);
        EXPECT_TRUE(parameters.emplace(info.id, info).second) << "duplicate ID " << info.id;
    }
    return parameters;
}

// IDs the bridge adds whatever the library: 4000 for program change, and 5000 to 7079 for MIDI,
// 130 per channel across 16 channels (16 × 130 = 2080 IDs).
std::set<ParamID> MidiAndProgramIds()
{
    std::set<ParamID> ids {4000};
    for (ParamID id = 5000; id <= 7079; ++id)
        ids.insert(id);
    return ids;
}

TEST(BridgeComponent, ParametersOfTheRealLibraryAreItsAutomatableOnes)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_MODULE_PATH);
    std::set<ParamID> expected = MidiAndProgramIds();
    {
        std::string error;
        // The library is opened directly, outside the bridge, to learn which indexes are
        // automatable; the bridge's ID for index i is i + 1.
        auto direct = MiniHost::Load(HALVO_MODULE_PATH, &error);
        ASSERT_TRUE(direct) << error;
        ASSERT_NE(direct->Open(), nullptr);
        for (VstInt32 i = 0; i < direct->effect()->numParams; ++i)
            if (direct->Dispatch(effCanBeAutomated, i) > 0)
                expected.insert(static_cast<ParamID>(i + 1));
        // Closed before the bridge loads the same library.
        direct->Close();
    }
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    auto parameters = Parameters(*instance->controller);
    std::set<ParamID> ids;
    for (auto& [id, info] : parameters)
        ids.insert(id);
    EXPECT_EQ(ids, expected);

    // Every unit a parameter names exists (0 is the root every host knows).
    FUnknownPtr<IUnitInfo> units(instance->controller);
    ASSERT_TRUE(units);
    std::set<UnitID> unitIds {kRootUnitId};
    for (int32 i = 0; i < units->getUnitCount(); ++i) {
        UnitInfo unit {};
        ASSERT_EQ(units->getUnitInfo(i, unit), kResultOk);
        unitIds.insert(unit.id);
    }
    int programChanges = 0;
    for (auto& [id, info] : parameters) {
        EXPECT_TRUE(unitIds.count(info.unitId)) << id;
        // Counts the parameters flagged as program change; exactly one is expected, ID 4000.
        programChanges += (info.flags & ParameterInfo::kIsProgramChange) ? 1 : 0;
    }
    EXPECT_EQ(programChanges, 1);
    // A plug-in parameter carries the library's own name.
    char name[128] = {};
    {
        std::string error;
        auto direct = MiniHost::Load(HALVO_MODULE_PATH, &error);
        ASSERT_TRUE(direct && direct->Open());
        // Index 0, which the bridge exposes as ID 1.
        direct->Dispatch(effGetParamName, 0, 0, name);
        direct->Close();
    }
    ASSERT_TRUE(parameters.count(1));  // the first parameter is automatable
    EXPECT_EQ(Utf8(parameters[1].title), name);
}

// A host reads the values at load, or saves a project before audio runs:
// they are the library's from initialize on, not the defaults.
TEST(BridgeComponent, ParameterValuesAreTheLibrarysRightAfterInitialize)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_MODULE_PATH);
    std::map<ParamID, float> expected;
    {
        std::string error;
        auto direct = MiniHost::Load(HALVO_MODULE_PATH, &error);
        ASSERT_TRUE(direct) << error;
        ASSERT_NE(direct->Open(), nullptr);
        AEffect* effect = direct->effect();
        for (VstInt32 i = 0; i < effect->numParams; ++i)
            if (direct->Dispatch(effCanBeAutomated, i) > 0)
                expected[static_cast<ParamID>(i + 1)] = effect->getParameter(effect, i);
        direct->Close();
    }
    int nonZero = 0;
    for (auto& [id, value] : expected)
        nonZero += value != 0.0f ? 1 : 0;
    ASSERT_GT(nonZero, 0) << "the library's values would not tell the defaults apart";

    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    for (auto& [id, value] : expected)
        EXPECT_EQ(instance->controller->getParamNormalized(id), static_cast<double>(value)) << "ID " << id;
}

TEST(BridgeComponent, ParameterIdsLeaveNonAutomatableIndexesFree)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    // Eight probe parameters, indexes 0 to 7, with index 5 not automatable. IDs are index + 1, so
    // 6 is missing while 7 and 8 remain.
    sandbox.env.Set("HALVO_PROBE_PARAMS", "8");
    sandbox.env.Set("HALVO_PROBE_NON_AUTOMATABLE", "5");
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    auto parameters = Parameters(*instance->controller);
    std::set<ParamID> expected = MidiAndProgramIds();
    for (ParamID id : {1, 2, 3, 4, 5, 7, 8})
        expected.insert(id);
    std::set<ParamID> ids;
    for (auto& [id, info] : parameters)
        ids.insert(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(Utf8(parameters[7].title), "Probe 6");  // index 6 keeps ID 7
    // stepCount 0 marks a continuous parameter.
    EXPECT_EQ(parameters[7].stepCount, 0);
    EXPECT_EQ(parameters[7].flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(parameters[7].unitId, kRootUnitId);

    const ParameterInfo& pc = parameters[4000];
    EXPECT_EQ(Utf8(pc.title), "ProgramChange");
    EXPECT_EQ(Utf8(pc.shortTitle), "PC");
    EXPECT_EQ(pc.stepCount, 127);
    EXPECT_EQ(pc.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange);
    // The program-change parameter sits in unit 1, the "PC" unit checked in the next test.
    EXPECT_EQ(pc.unitId, 1);
    EXPECT_EQ(pc.defaultNormalizedValue, 0.0);

    // ID = 5000 + channel × 130 + controller, where controller 128 is aftertouch and 129 is pitch
    // bend. Example: channel 16 pitch bend is 5000 + 15 × 130 + 129 = 7079. Pitch bend has 16383
    // steps and defaults to its centre, 0.5.
    struct Midi {
        ParamID id;
        const char* title;
        double defaultValue;
        int32 steps;
    } midi[] = {
        {5000, "Ch1 CC#000", 0.0, 127},
        {5007, "Ch1 CC#007", 0.0, 127},
        {5128, "Ch1 AfterTouch", 0.0, 127},
        {5129, "Ch1 PitchBend", 0.5, 16383},
        {7078, "Ch16 AfterTouch", 0.0, 127},
        {7079, "Ch16 PitchBend", 0.5, 16383},
    };
    for (const Midi& m : midi) {
        EXPECT_EQ(Utf8(parameters[m.id].title), m.title);
        EXPECT_EQ(parameters[m.id].defaultNormalizedValue, m.defaultValue) << m.title;
        EXPECT_EQ(parameters[m.id].stepCount, m.steps) << m.title;
        EXPECT_EQ(parameters[m.id].unitId, kRootUnitId) << m.title;
    }
}

TEST(BridgeComponent, MidiMappingUnitsAndDisplayTexts)
{
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_PROBE_PATH);
    sandbox.env.Set("HALVO_PROBE_PARAMS", "8");
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    FUnknownPtr<IMidiMapping> mapping(instance->controller);
    ASSERT_TRUE(mapping);

    // Example: channel 15, controller 129 gives 5000 + 15 × 130 + 129 = 7079. Channels outside 0
    // to 15 and controllers past 129 are refused and leave id at 0.
    struct Assignment {
        int32 bus;
        int16 channel;
        CtrlNumber controller;
        tresult result;
        ParamID id;
    } assignments[] = {
        {0, 0, 7, kResultTrue, 5007},
        {0, 15, 129, kResultTrue, 7079},
        {3, 1, kAfterTouch, kResultTrue, 5000 + 130 + 128},  // the bus is not looked at
        {0, 16, 7, kResultFalse, 0},
        {0, -1, 7, kResultFalse, 0},
        {0, 0, 130, kResultFalse, 0},   // newer controller numbers lie past the table
        {0, 0, kCountCtrlNumber, kResultFalse, 0},
        {0, 0, -1, kResultFalse, 0},
    };
    for (const Assignment& a : assignments) {
        ParamID id = 0;
        EXPECT_EQ(mapping->getMidiControllerAssignment(a.bus, a.channel, a.controller, id), a.result)
            << a.channel << "/" << a.controller;
        EXPECT_EQ(id, a.id) << a.channel << "/" << a.controller;
    }

    // Pitch bend shows 0 to 1 as -8192 to 8191, and values outside are clamped, so 7.0 shows like
    // 1.0. ID 5267 is 5000 + 2 × 130 + 7, channel 3 CC 7, shown as 0 to 127 with 0.5 giving 64.
    // Program values 0 and 1 show as the first and last of 128 programs.
    struct Display {
        ParamID id;
        double value;
        const char* text;
        tresult result;
    } displays[] = {
        {5129, 0.5, "0", kResultOk},  // Ch1 PitchBend
        {5129, 0.0, "-8192", kResultOk},
        {5129, 1.0, "8191", kResultOk},
        {5129, 7.0, "8191", kResultOk},
        {5267, 1.0, "127", kResultOk},  // Ch3 CC#007
        {5267, 0.5, "64", kResultOk},
        {5267, -1.0, "0", kResultOk},
        {5128, 0.999, "127", kResultOk},  // Ch1 AfterTouch
        {4000, 0.0, "Program 001", kResultOk},
        {4000, 1.0, "Program 128", kResultOk},
        {2, 0.9, "0.125", kResultOk},  // the plug-in's display of its current value
        {9, 0.5, "", kResultFalse},    // past the plug-in's parameters
        {4001, 0.5, "", kResultFalse},
        {9999, 0.5, "", kResultFalse},
    };
    for (const Display& d : displays) {
        String128 text {};
        EXPECT_EQ(instance->controller->getParamStringByValue(d.id, d.value, text), d.result) << d.id;
        if (d.result == kResultOk) {
            EXPECT_EQ(Utf8(text), d.text) << d.id << " at " << d.value;
        }
    }
    // A null text buffer is not answered with kResultOk.
    EXPECT_NE(instance->controller->getParamStringByValue(5129, 0.5, nullptr), kResultOk);

    // The program-change parameter's conversions.
    EXPECT_DOUBLE_EQ(instance->controller->normalizedParamToPlain(4000, 1.0), 127.0);
    // The program-change parameter's plain range is 0 to 127.
    EXPECT_DOUBLE_EQ(instance->controller->plainParamToNormalized(4000, 127.0), 1.0);
    ParamValue parsed = -1;
    String128 input {};
    pelm::vst3wrapper::toString128("Program 005", input);
    ASSERT_EQ(instance->controller->getParamValueByString(4000, input, parsed), kResultOk);
    // Names count from one, so "Program 005" is index 4, normalised as 4/127.
    EXPECT_DOUBLE_EQ(parsed, 4.0 / 127.0);

    FUnknownPtr<IUnitInfo> units(instance->controller);
    ASSERT_TRUE(units);
    // The root unit, named after the plug-in, then "PC" below it.
    ASSERT_EQ(units->getUnitCount(), 2);
    UnitInfo unit {};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(Utf8(unit.name), "Halvo");
    EXPECT_EQ(unit.programListId, kNoProgramListId);
    ASSERT_EQ(units->getUnitInfo(1, unit), kResultOk);
    EXPECT_EQ(unit.id, 1);
    EXPECT_EQ(unit.parentUnitId, kRootUnitId);
    EXPECT_EQ(Utf8(unit.name), "PC");
    EXPECT_EQ(unit.programListId, 4000);
    // One list of 128 programs; indexes 1 and -1 below fall outside it.
    EXPECT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list {};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, 4000);
    EXPECT_EQ(list.programCount, 128);
    EXPECT_EQ(Utf8(list.name), "Programs");
    EXPECT_EQ(units->getProgramListInfo(1, list), kResultFalse);
    EXPECT_EQ(units->getProgramListInfo(-1, list), kResultFalse);
    String128 name {};
    ASSERT_EQ(units->getProgramName(4000, 0, name), kResultOk);
    EXPECT_EQ(Utf8(name), "Program 001");
    ASSERT_EQ(units->getProgramName(4000, 127, name), kResultOk);
    EXPECT_EQ(Utf8(name), "Program 128");
    EXPECT_EQ(units->getProgramName(4001, 0, name), kResultFalse);
    // Program index 128 is one past the last.
    EXPECT_EQ(units->getProgramName(4000, 128, name), kResultFalse);
}

TEST(BridgeComponent, ClassIdentityAndSdkAnswers)
{
    BridgeSandbox sandbox;
    // No library is placed, yet the bundle loads and answers the SDK queries below.
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->processor->getLatencySamples(), 0u);
    EXPECT_EQ(instance->processor->getTailSamples(), 0u);
    EXPECT_EQ(instance->processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(instance->processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(instance->processor->setProcessing(true), kNotImplemented);
    FUnknownPtr<IProcessContextRequirements> requirements(instance->component);
    ASSERT_TRUE(requirements);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    TUID cid {};
    EXPECT_EQ(instance->component->getControllerClassId(cid), kNotImplemented);
    EXPECT_EQ(instance->component->setIoMode(kAdvanced), kNotImplemented);
    RoutingInfo in {}, out {};
    EXPECT_EQ(instance->component->getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(instance->controller->setComponentState(nullptr), kNotImplemented);
    // A second initialize without terminate is refused; terminate and initialize again work.
    EXPECT_EQ(instance->component->initialize(static_cast<FUnknown*>(&host->context())), kResultFalse);
    int32 count = instance->controller->getParameterCount();
    EXPECT_EQ(instance->component->terminate(), kResultOk);
    // terminate empties the parameter list, and a new initialize rebuilds the same count.
    EXPECT_EQ(instance->controller->getParameterCount(), 0);
    EXPECT_EQ(instance->component->initialize(static_cast<FUnknown*>(&host->context())), kResultOk);
    EXPECT_EQ(instance->controller->getParameterCount(), count);
    // IMidiMapping can also be reached from the component, because component and controller are
    // one object.
    FUnknownPtr<IMidiMapping> mapping(instance->component);
    EXPECT_TRUE(mapping);
}

TEST(BridgeComponent, Utf8ConverterReplacesBadSequencesAndKeepsTargetsOnOverflow)
{
    using pelm::vst3wrapper::Utf8ToUtf16;
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"Halvo", u"Halvo"},
        {"\xC3\xA4\xE2\x82\xAC", u"\u00E4\u20AC"},
        {"\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},            // cut short at the end
        {"\xE2\x82" "x", u"\uFFFDx"},   // cut short before a plain byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
        {"\xED\xA0\x80", u"\uFFFD"},    // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    // toString128 fits at most 127 characters plus the terminating zero. 128 x's do not fit and
    // leave target untouched, while 127 fit with the zero at index 127.
    char16 target[128];
    target[0] = u'K';
    target[1] = 0;
    EXPECT_FALSE(pelm::vst3wrapper::toString128(std::string(128, 'x').c_str(), target));
    EXPECT_EQ(target[0], u'K');
    EXPECT_TRUE(pelm::vst3wrapper::toString128(std::string(127, 'x').c_str(), target));
    EXPECT_EQ(target[127], 0);
}

}  // namespace
}  // namespace halvo::test
