// One VST3 process call as the probe library receives it: the bytes and
// offsets of every message, the tempo, the report-back of values the plug-in
// changed by itself, the state as the plug-in's bank chunk, and the audio
// channels by running channel number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "BridgeSandbox.h"
#include "ProcessRig.h"
#include "support/MiniHost.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace halvo::test {
namespace {

// Fixture shared by the bridge tests. SetUp places the probe library and sets its environment, and
// Start loads and activates it. Any environment a test adds must be set before Start, because
// Start is what loads the bundle; a test that skips Start drives the instance by hand.
class BridgeProcessTest : public ::testing::Test {
protected:
    // Both values are read by the probe when the bundle loads. It gets eight parameters, with the
    // one at index 2 non-automatable; later tests show plug-in index 2 is the parameter that is
    // never reported.
    void SetUp() override
    {
        sandbox.place("Halvo", HALVO_PROBE_PATH);
        sandbox.env.Set("HALVO_PROBE_PARAMS", "8");
        sandbox.env.Set("HALVO_PROBE_NON_AUTOMATABLE", "2");
    }
    // The order is load, create, find the effect, setupProcessing, then setActive. The tests rely
    // on setupProcessing having run, since the first block after it reports every value. A failed
    // ASSERT here leaves only Start, not the calling test.
    void Start(double rate = 48000.0, int32 maxBlock = 512)
    {
        host = LoadBundle(product);
        ASSERT_TRUE(host);
        instance = host->create();
        ASSERT_TRUE(instance);
        // Read right after create, so the probe's newest effect is the one this instance wraps;
        // log, clearLog and setOwnParameter all act on it.
        effect = probe.latest();
        ASSERT_NE(effect, nullptr);
        ProcessSetup setup = SetupFor(rate, maxBlock);
        ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(instance->component->setActive(true), kResultOk);
    }
    // Keeps only the probe log lines tagged as delivered messages, so a test can compare one
    // block's deliveries as a list.
    std::vector<std::string> Messages() { return LogLines(probe.log(effect), {"events", "midi", "sysex", "badevent"}); }
    // Uses EXPECT rather than ASSERT so it can be called inside an expression. A failed getState
    // still returns whatever bytes were written.
    std::vector<uint8> State()
    {
        TestStream stream;
        EXPECT_EQ(instance->component->getState(&stream), kResultOk);
        return stream.bytes;
    }

    // InputsAndOutputsGoByRunningChannelNumber changes this before Start to load the effect-input
    // bundle.
    std::string product = "Halvo";
    BridgeSandbox sandbox;
    ProbeApi probe;
    std::unique_ptr<Vst3TestHost> host;
    std::unique_ptr<Vst3Instance> instance;
    // Not owned; it belongs to the loaded library and stays valid only while instance lives.
    AEffect* effect = nullptr;
    // Holds the buffers, event list and parameter queues. Prepare(n) builds the ProcessData for an
    // n-sample block, and ClearMessages empties events and input changes between blocks.
    ProcessRig rig;
};

// The stride of 130 keeps channels apart, because controllers run from 0 to 129. For example,
// Midi(1, 129) = 5000 + 130 + 129 = 5259, and Midi(15, 128) = 6078. The cases treat 0–127 as
// control changes, 128 as after-touch and 129 as pitch bend.
ParamID Midi(int channel, int controller) { return static_cast<ParamID>(5000 + channel * 130 + controller); }

// points holds (parameter ID, sample offset, value) triples. expected lists the probe log lines in
// order, and an empty list means nothing reached the plug-in.
struct MessageCase {
    const char* name;
    std::vector<std::tuple<ParamID, int32, double>> points;
    std::vector<Event> events;
    std::vector<std::string> expected;
};

// noteId -1 is the VST3 value for an event that carries no note ID.
Event Pressure(int32 offset, int16 channel, int16 pitch, float pressure)
{
    Event e {};
    e.type = Event::kPolyPressureEvent;
    e.sampleOffset = offset;
    e.polyPressure = {channel, pitch, pressure, -1};
    return e;
}

// Handed over verbatim as one data event; the "sysex" case expects its length 6 and the same bytes
// in hex.
const uint8 kSysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};

// The event points into the static array rather than copying it, so the bytes outlive the process
// call.
Event Sysex(int32 offset)
{
    Event e {};
    e.type = Event::kDataEvent;
    e.sampleOffset = offset;
    e.data = {sizeof kSysex, DataEvent::kMidiSysEx, kSysex};
    return e;
}

// Every delivered message shows as "events 1" followed by the message, meaning the bridge calls
// the plug-in once per event.
TEST_F(BridgeProcessTest, MessagesReachThePlugInOneEventPerCall)
{
    Start();
    // The expected bytes match value × 127 rounded, clamped to the range. For example, 0.5 gives
    // 63.5, which rounds to 0x40; 0.25 gives 31.75, which rounds to 0x20; and -2.0 and 7.0 clamp
    // to 00 and 7f. Pitch bend's 0.5 becomes lsb 00 and msb 40. Of the three program-change points
    // only the last one (offset 100, 1.0 → 7f) is sent, and values outside 0–1 send nothing. In
    // the masked case, channel 17 gives 1 and pitch 200 gives 0x48. A 256-sample block clamps
    // offset 1000 to 255 and -5 to 0.
    const MessageCase cases[] = {
        {"pitch bend centre", {{Midi(1, 129), 10, 0.5}}, {}, {"events 1", "midi 10 e1 00 40 00"}},
        {"pitch bend top", {{Midi(1, 129), 10, 1.0}}, {}, {"events 1", "midi 10 e1 7f 7f 00"}},
        {"pitch bend beyond", {{Midi(0, 129), 0, 3.0}}, {}, {"events 1", "midi 0 e0 7f 7f 00"}},
        {"after-touch ch16", {{Midi(15, 128), 0, 1.0}}, {}, {"events 1", "midi 0 df 7f 00 00"}},
        {"control change", {{Midi(0, 7), 5, 0.5}}, {}, {"events 1", "midi 5 b0 07 40 00"}},
        {"control change ends", {{Midi(4, 64), 1, 0.0}, {Midi(4, 1), 2, -2.0}, {Midi(4, 2), 3, 7.0}}, {},
         {"events 1", "midi 1 b4 40 00 00", "events 1", "midi 2 b4 01 00 00", "events 1", "midi 3 b4 02 7f 00"}},
        {"three program changes", {{4000, 0, 0.0}, {4000, 50, 0.5}, {4000, 100, 1.0}}, {},
         {"events 1", "midi 100 c0 7f 00 00"}},
        {"program change middle", {{4000, 7, 0.5}}, {}, {"events 1", "midi 7 c0 40 00 00"}},
        {"program change above the list", {{4000, 2, 1.5}}, {}, {}},
        {"program change below the list", {{4000, 3, -0.5}}, {}, {}},
        {"note on", {}, {NoteOn(3, 0, 60, 0.5f)}, {"events 1", "midi 3 90 3c 40 00"}},
        {"note on velocity 0", {}, {NoteOn(4, 2, 61, 0.0f)}, {"events 1", "midi 4 92 3d 00 00"}},
        {"note off velocity 0", {}, {NoteOff(5, 2, 61, 0.0f)}, {"events 1", "midi 5 82 3d 00 00"}},
        {"masked pitch and channel", {}, {NoteOn(0, 17, 200, 1.5f)}, {"events 1", "midi 0 91 48 7f 00"}},
        {"poly pressure", {}, {Pressure(9, 3, 64, 0.25f)}, {"events 1", "midi 9 a3 40 20 00"}},
        {"sysex", {}, {Sysex(7)}, {"events 1", "sysex 7 6 f043104c00f7"}},
        {"offsets clamped", {}, {NoteOn(1000, 0, 60, 1.0f), NoteOn(-5, 0, 62, 1.0f)},
         {"events 1", "midi 255 90 3c 7f 00", "events 1", "midi 0 90 3e 7f 00"}},
        {"unknown ID and empty queue", {{9999, 0, 0.5}}, {}, {}},
    };
    // The instance is reused across cases, so each case must clear both the rig's messages and the
    // probe log before its block.
    for (const MessageCase& c : cases) {
        rig.ClearMessages();
        for (auto [id, offset, value] : c.points)
            rig.inputChanges.add(id, offset, value);
        for (Event e : c.events)
            rig.events.add(e);
        int32 index = 0;
        // Added in every case; by Midi's formula 7000 is channel 15, controller 50, so this checks
        // that a queue with no points sends nothing. index only receives the queue's slot.
        rig.inputChanges.addParameterData(7000, index);  // a queue without points
        // Clears only lines from earlier blocks, so Messages() sees just this one call.
        probe.clearLog(effect);
        ProcessData& data = rig.Prepare(256);
        ASSERT_EQ(instance->processor->process(data), kResultOk) << c.name;
        EXPECT_EQ(Messages(), c.expected) << c.name;
    }
}

// IDs are the plug-in index plus one. A host change to ID 4 logs "set 3", and index 5 is reported
// under ID 6. Index 2 is non-automatable, so ID 3 is missing from the first full report.
TEST_F(BridgeProcessTest, HostParameterChangesAreSetAndNeverEchoed)
{
    Start();
    rig.Prepare(64);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // The first block after the set-up reports every automatable value once.
    std::set<ParamID> reported;
    for (int32 i = 0; i < rig.outputChanges.getParameterCount(); ++i)
        reported.insert(rig.outputChanges.getParameterData(i)->getParameterId());
    EXPECT_EQ(reported, (std::set<ParamID> {1, 2, 4, 5, 6, 7, 8}));

    rig.ClearMessages();
    rig.inputChanges.add(4, 10, 0.25);
    // Both points land in one queue for ID 4; the log shows a single set of index 3 to 0.75.
    rig.inputChanges.add(4, 30, 0.75);  // only the last point counts
    probe.clearLog(effect);
    rig.Prepare(64);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(LogLines(probe.log(effect), {"set"}), (std::vector<std::string> {"set 3 0.75"}));
    // A host-made change is applied but not written back to the output changes.
    EXPECT_EQ(rig.outputChanges.getParameterCount(), 0);

    // A value the plug-in changed itself is reported once, at offset 0.
    probe.setOwnParameter(effect, 5, 0.5f);
    rig.ClearMessages();
    rig.Prepare(64);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    ASSERT_EQ(rig.outputChanges.getParameterCount(), 1);
    // Plug-in index 5 is reported under ID 6.
    TestParamValueQueue* queue = rig.outputChanges.find(6);
    ASSERT_NE(queue, nullptr);
    ASSERT_EQ(queue->points.size(), 1u);
    EXPECT_EQ(queue->points[0].first, 0);
    EXPECT_DOUBLE_EQ(queue->points[0].second, 0.5);
    // The following block carries nothing, so each self-made change is reported exactly once.
    rig.ClearMessages();
    rig.Prepare(64);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(rig.outputChanges.getParameterCount(), 0);
    // A non-automatable parameter has no ID to report under.
    probe.setOwnParameter(effect, 2, 0.9f);
    // Index 2 maps to ID 3, which was left out of the automatable set, so this change produces no
    // output.
    rig.ClearMessages();
    rig.Prepare(64);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(rig.outputChanges.getParameterCount(), 0);
}

// Start is not used here, so process runs before any setupProcessing and with no setActive.
TEST_F(BridgeProcessTest, NothingIsReportedBeforeTheFirstSetup)
{
    // Uses a literal bundle name and sets up the instance by hand, so that process can run before
    // setupProcessing.
    host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    instance = host->create();
    ASSERT_TRUE(instance);
    effect = probe.latest();
    probe.setOwnParameter(effect, 3, 0.9f);
    rig.Prepare(32);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(rig.outputChanges.getParameterCount(), 0);
    // The first setup is what arms the full report; the change made earlier is then reported along
    // with every other value.
    ProcessSetup setup = SetupFor(44100.0, 32);
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    rig.ClearMessages();
    rig.Prepare(32);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // Index 3 is reported under ID 4; the value is compared as float because the plug-in stored it
    // as one.
    TestParamValueQueue* queue = rig.outputChanges.find(4);
    ASSERT_NE(queue, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(queue->points[0].second), 0.9f);
}

// The time record keeps a tempo only when a context is present, kTempoValid is set and the tempo
// is above zero. After that, invalid blocks keep the last tempo and its flag. samplePos and
// sampleRate stay 0 even though the context carries 4096 and 48000.
TEST_F(BridgeProcessTest, TempoReachesTheTimeRecordOnlyWhenValid)
{
    Start();
    // Asks the bridge's host callback for the time record with kVstTempoValid as the wanted-fields
    // mask, and copies the record out of the returned pointer.
    auto time = [&] {
        return *reinterpret_cast<const VstTimeInfo*>(
            probe.callHost(effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f));
    };
    struct Case {
        const char* name;
        bool context;
        uint32 state;
        double tempo;
        int32_t flags;
        double expectedTempo;
    } cases[] = {
        {"no context", false, 0, 0.0, 0, 0.0},
        {"no tempo bit", true, ProcessContext::kPlaying, 133.0, 0, 0.0},
        {"zero tempo", true, ProcessContext::kTempoValid, 0.0, 0, 0.0},
        {"valid", true, ProcessContext::kTempoValid | ProcessContext::kPlaying, 140.0, kVstTempoValid, 140.0},
        {"negative keeps the last", true, ProcessContext::kTempoValid, -3.0, kVstTempoValid, 140.0},
        {"no context keeps the last", false, 0, 0.0, kVstTempoValid, 140.0},
    };
    // The cases run in order on one instance; the last two expect 140 only because the "valid"
    // case came before them.
    for (const Case& c : cases) {
        rig.Prepare(16);
        rig.context = ProcessContext {};
        rig.context.state = c.state;
        rig.context.tempo = c.tempo;
        rig.context.sampleRate = 48000.0;
        rig.context.projectTimeSamples = 4096;
        // nullptr models a host that sends no ProcessContext at all.
        rig.data.processContext = c.context ? &rig.context : nullptr;
        ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
        VstTimeInfo info = time();
        EXPECT_EQ(info.flags, c.flags) << c.name;
        EXPECT_EQ(info.tempo, c.expectedTempo) << c.name;
        EXPECT_EQ(info.samplePos, 0.0) << c.name;
        EXPECT_EQ(info.sampleRate, 0.0) << c.name;
    }
}

// The chunk size must be set before Start, because the probe reads it when the bundle loads.
TEST_F(BridgeProcessTest, StateIsTheBankChunkAndRefusedInputsChangeNothing)
{
    sandbox.env.Set("HALVO_PROBE_CHUNK_SIZE", "100");
    Start();
    std::vector<uint8> state = State();
    ASSERT_EQ(state.size(), 100u);
    EXPECT_EQ(std::memcmp(state.data(), "PRB1", 4), 0);
    // The probe's byte 50 is expected to be 50 × 7 + 3 = 353, stored as uint8, which gives 97.
    EXPECT_EQ(state[50], static_cast<uint8>(50 * 7 + 3));

    // A round trip, and a stream longer than one read piece in one hand-over.
    std::vector<uint8> big(3 * 1048576 + 17);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8>(i * 13);
    std::memcpy(big.data(), "PRB1", 4);
    TestStream bigStream(big);
    bigStream.position = 99;  // the bridge seeks to the start itself
    probe.clearLog(effect);
    ASSERT_EQ(instance->component->setState(&bigStream), kResultOk);
    // The stream is 3 MiB plus 17 bytes, and the test expects it to arrive through four or more
    // read calls that are joined into one chunk.
    EXPECT_GE(bigStream.reads, 4);
    auto chunks = LogLines(probe.log(effect), {"chunk"});
    ASSERT_EQ(chunks.size(), 1u);
    // 3 × 1048576 + 17 = 3145745, so the single chunk the probe logs carries the whole stream.
    EXPECT_EQ(chunks[0].rfind("chunk 3145745 ", 0), 0u) << chunks[0];
    // getState returns exactly the bytes the plug-in was given, showing the state is the plug-in's
    // chunk with no wrapper.
    EXPECT_EQ(State(), big);
    TestStream back(state);
    // Restores the original chunk so that the refused cases below compare against it.
    ASSERT_EQ(instance->component->setState(&back), kResultOk);
    EXPECT_EQ(State(), state);

    // An accepted state gives the controller the plug-in's values and asks the
    // host to read them again; a refused one asks nothing.
    RecordingComponentHandler handler;
    // The handler records restartComponent calls, so the test can show that only an accepted load
    // asks the host to reread values.
    ASSERT_EQ(instance->controller->setComponentHandler(&handler), kResultOk);
    // Sets plug-in index 1 directly on the effect, so the controller can only see 0.625 under ID 2
    // if setState copies the plug-in's values into it.
    effect->setParameter(effect, 1, 0.625f);  // as a loaded state changes it
    TestStream reloaded(state);
    ASSERT_EQ(instance->component->setState(&reloaded), kResultOk);
    EXPECT_DOUBLE_EQ(instance->controller->getParamNormalized(2), 0.625);
    // Exactly one restart, with kParamValuesChanged, is expected per accepted load.
    const std::vector<std::string> restarted {"restart " + std::to_string(kParamValuesChanged)};
    EXPECT_EQ(handler.edits(), restarted);

    // Each case builds a stream that setState must reject with kResultFalse, leaving the chunk and
    // the restart list unchanged.
    struct Refused {
        const char* name;
        std::function<void(TestStream&)> prepare;
    } refused[] = {
        {"seek fails", [](TestStream& s) { s.bytes = {'P', 'R', 'B', '1', 0}; s.failSeek = true; }},
        {"read fails", [](TestStream& s) { s.bytes = {'P', 'R', 'B', '1', 0}; s.failReads = true; }},
        {"empty", [](TestStream&) {}},
        {"plug-in refuses", [](TestStream& s) { s.bytes.assign(64, 'x'); }},
        {"over the cap", [](TestStream& s) {
             // 16 MiB plus one byte, with the same leading four bytes as the accepted streams, so
             // size alone decides this case.
             s.bytes.assign(16 * 1048576 + 1, 0);
             std::memcpy(s.bytes.data(), "PRB1", 4);
         }},
    };
    for (const Refused& r : refused) {
        TestStream stream;
        r.prepare(stream);
        EXPECT_EQ(instance->component->setState(&stream), kResultFalse) << r.name;
        EXPECT_EQ(State(), state) << r.name;
    }
    // The restart list still holds only the single entry from the accepted load: a refused or null
    // stream asks the host nothing.
    EXPECT_EQ(instance->component->setState(nullptr), kResultFalse);
    EXPECT_EQ(handler.edits(), restarted);
    // Detached so the controller keeps no pointer to the handler on the stack after the test ends.
    instance->controller->setComponentHandler(nullptr);
    EXPECT_EQ(instance->component->getState(nullptr), kResultFalse);
    TestStream failing;
    failing.failWrites = true;
    // Only requires some failure result when writes fail, not a particular one.
    EXPECT_NE(instance->component->getState(&failing), kResultOk);
}

// Inputs and outputs are numbered across buses, so a stereo input bus feeds plug-in inputs 0 and
// 1. A mono bus feeds only input 0, and extra host output channels are zero-filled.
TEST_F(BridgeProcessTest, InputsAndOutputsGoByRunningChannelNumber)
{
    // Both the product name and its placement must be set before Start loads the bundle.
    product = "HalvoFX";
    sandbox.place("HalvoFX", HALVO_PROBE_PATH);
    sandbox.env.Set("HALVO_PROBE_INPUTS", "2");
    sandbox.env.Set("HALVO_PROBE_OUTPUTS", "2");
    Start();
    // A stereo input bus fills both plug-in inputs (0.5 and 1.0 per sample).
    rig.inputBuses = {2};
    rig.outputBuses = {2};
    probe.clearLog(effect);
    rig.Prepare(100);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // After the block length of 100, the numbers match 100 samples of 0.5 (50) and of 1.0 (100),
    // one per plug-in input.
    EXPECT_EQ(LogLines(probe.log(effect), {"process"}), (std::vector<std::string> {"process 100 50 100"}));
    EXPECT_EQ(rig.outputs[0][1][99], 1.0f);  // the probe passes input to output

    // A mono input bus fills only the first.
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo, surround = SpeakerArr::k51;
    // The arrangement is changed before the next Prepare, and inputBuses is sized to match it.
    ASSERT_EQ(instance->processor->setBusArrangements(&mono, 1, &stereo, 1), kResultOk);
    rig.inputBuses = {1};
    probe.clearLog(effect);
    rig.Prepare(100);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // The second plug-in input gets nothing from a mono bus, so its sum is 0.
    EXPECT_EQ(LogLines(probe.log(effect), {"process"}), (std::vector<std::string> {"process 100 50 0"}));

    // A 5.1 output: the plug-in's two channels, zeros and silence flags in the rest.
    ASSERT_EQ(instance->processor->setBusArrangements(&stereo, 1, &surround, 1), kResultOk);
    rig.inputBuses = {2};
    rig.outputBuses = {6};
    rig.Prepare(100);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(rig.outputs[0][0][0], 0.5f);
    EXPECT_EQ(rig.outputs[0][1][0], 1.0f);
    for (size_t c = 2; c < 6; ++c)
        for (float sample : rig.outputs[0][c])
            ASSERT_EQ(sample, 0.0f) << c;
    // 0x3C sets bits 2–5, one for each of the four channels the plug-in does not fill; channels 0
    // and 1 stay unflagged.
    EXPECT_EQ(rig.outputBuffers[0].silenceFlags, 0x3Cu);
}

// With a maximum block of 64, a 200-sample block is run as 64, 64, 64 and 8. Each message moves
// into its slice with its offset reduced: 10 stays 10, 70 becomes 6 and 150 becomes 22.
TEST_F(BridgeProcessTest, LongBlocksGoInSlicesWithTheirMessages)
{
    Start(48000.0, 64);
    rig.ClearMessages();
    rig.events.add(NoteOn(10, 0, 60, 1.0f));
    rig.events.add(NoteOn(150, 0, 62, 1.0f));
    rig.inputChanges.add(Midi(0, 1), 70, 1.0);
    probe.clearLog(effect);
    rig.Prepare(200);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(LogLines(probe.log(effect), {"process", "midi"}),
              (std::vector<std::string> {"midi 10 90 3c 7f 00", "process 64", "midi 6 b0 01 7f 00", "process 64",
                                         "midi 22 90 3e 7f 00", "process 64", "process 8"}));
    // Zero samples still reach the plug-in, with their messages.
    rig.ClearMessages();
    rig.events.add(NoteOff(5, 0, 60, 0.0f));
    probe.clearLog(effect);
    // A zero-length block still calls the plug-in; the note-off at offset 5 is clamped to 0.
    rig.Prepare(0);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    EXPECT_EQ(LogLines(probe.log(effect), {"process", "midi"}),
              (std::vector<std::string> {"midi 0 80 3c 00 00", "process 0"}));
}

// The effect-input edition's own library behind HalvoFX.vst3: a sine at the
// host's input bus is heard while a note holds a voice, through a stereo bus
// and through a mono one; a 5.1 output gets the plug-in's two channels and
// zeros with silence flags in the other four.
struct EffectInputRun {
    std::vector<float> left, right;  // the plug-in's two channels over the run
    float extraPeak = 0.0f;          // loudest sample of the host channels beyond them
    uint64 extraFlags = 0;           // silence flags of those channels, or-ed over the run
};

// Each call makes a fresh instance, so runs do not share voice state. Arrangements are set before
// setup and activation. It runs 40 blocks of 256 samples with one note (pitch 48) at the very
// start. A failed create returns an empty run.
EffectInputRun RunEffectInput(Vst3TestHost& host, SpeakerArrangement input, SpeakerArrangement output, bool sine)
{
    EffectInputRun run;
    auto instance = host.create();
    EXPECT_TRUE(instance);
    if (!instance)
        return run;
    EXPECT_EQ(instance->processor->setBusArrangements(&input, 1, &output, 1), kResultOk);
    ProcessSetup setup = SetupFor(48000.0, 256);
    EXPECT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(instance->component->setActive(true), kResultOk);
    ProcessRig rig;
    // Bus sizes come from the arrangement: 2 for stereo, 1 for mono and 6 for 5.1, so the rig's
    // buffers match what the bridge was told.
    rig.inputBuses = {SpeakerArr::getChannelCount(input)};
    rig.outputBuses = {SpeakerArr::getChannelCount(output)};
    int64 position = 0;
    for (int block = 0; block < 40; ++block) {
        rig.ClearMessages();
        if (block == 0)
            rig.events.add(NoteOn(0, 0, 48, 0.9f));
        ProcessData& data = rig.Prepare(256);
        for (auto& channel : rig.inputs[0])
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = sine ? 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * double(position + int64(i)) / 48000.0))
                                  : 0.0f;
        position += 256;
        EXPECT_EQ(instance->processor->process(data), kResultOk);
        run.left.insert(run.left.end(), rig.outputs[0][0].begin(), rig.outputs[0][0].end());
        run.right.insert(run.right.end(), rig.outputs[0][1].begin(), rig.outputs[0][1].end());
        for (size_t c = 2; c < rig.outputs[0].size(); ++c)
            for (float sample : rig.outputs[0][c])
                run.extraPeak = std::max(run.extraPeak, std::abs(sample));
        // Masking with ~3 drops the plug-in's own channels 0 and 1, so only the flags of the extra
        // channels are collected.
        run.extraFlags |= rig.outputBuffers[0].silenceFlags & ~uint64(3);
    }
    EXPECT_EQ(instance->component->setActive(false), kResultOk);
    return run;
}

// Root-mean-square difference of two runs.
double Distance(const std::vector<float>& a, const std::vector<float>& b)
{
    // Sums over the shorter run but divides by a's length, using at least 1 so an empty run gives
    // 0. For example, a = {1, 0} and b = {0, 0} give sqrt(1 / 2) ≈ 0.707.
    double sum = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(sum / double(std::max<size_t>(1, a.size())));
}

// Uses the real effect-input library rather than the probe. Five runs on one loaded host compare
// silence, a repeat of silence, stereo, mono and 5.1 output.
TEST(BridgeEffectInputEdition, TheInputBusIsHeardAndExtraOutputsStaySilent)
{
    BridgeSandbox sandbox;
    sandbox.place("HalvoFX", HALVO_FX_MODULE_PATH);
    auto host = LoadBundle("HalvoFX");
    ASSERT_TRUE(host);
    const EffectInputRun quiet = RunEffectInput(*host, SpeakerArr::kStereo, SpeakerArr::kStereo, false);
    const EffectInputRun again = RunEffectInput(*host, SpeakerArr::kStereo, SpeakerArr::kStereo, false);
    const EffectInputRun stereo = RunEffectInput(*host, SpeakerArr::kStereo, SpeakerArr::kStereo, true);
    const EffectInputRun mono = RunEffectInput(*host, SpeakerArr::kMono, SpeakerArr::kStereo, true);
    const EffectInputRun surround = RunEffectInput(*host, SpeakerArr::kStereo, SpeakerArr::k51, true);
    // The runs are repeatable, so any difference comes from the inputs.
    EXPECT_EQ(Distance(quiet.left, again.left), 0.0);
    EXPECT_GT(Distance(quiet.left, stereo.left), 0.01);
    EXPECT_GT(Distance(quiet.right, stereo.right), 0.01);
    EXPECT_GT(Distance(quiet.left, mono.left), 0.01);
    // The same sine in both stereo channels: a mono bus that filled the
    // second plug-in input too would sound as the stereo run does.
    EXPECT_GT(Distance(stereo.left, mono.left), 0.001);
    // An exact 0 here means the extra 5.1 channels change nothing in what the plug-in's two
    // channels produce.
    EXPECT_EQ(Distance(stereo.left, surround.left), 0.0);
    EXPECT_EQ(Distance(stereo.right, surround.right), 0.0);
    EXPECT_EQ(surround.extraPeak, 0.0f);
    // 0x3C covers channels 2–5 of the 5.1 output.
    EXPECT_EQ(surround.extraFlags, 0x3Cu);
}

// Every reported parameter of one block: ID -> its points (offset, value).
std::map<ParamID, std::vector<std::pair<int32, ParamValue>>> Reported(TestParameterChanges& changes)
{
    // std::map keeps IDs sorted, so begin() later gives the lowest reported ID.
    std::map<ParamID, std::vector<std::pair<int32, ParamValue>>> reported;
    for (int32 i = 0; i < changes.getParameterCount(); ++i) {
        IParamValueQueue* queue = changes.getParameterData(i);
        for (int32 p = 0; p < queue->getPointCount(); ++p) {
            // Given -1 first, so a getPoint that fills nothing leaves a visible wrong value rather
            // than an uninitialised one.
            int32 offset = -1;
            ParamValue value = -1.0;
            queue->getPoint(p, offset, value);
            reported[queue->getParameterId()].push_back({offset, value});
        }
    }
    return reported;
}

// The synthesizer behind Halvo.vst3 beside a second instance of the same
// library driven directly: a program change sent as MIDI through the bridge
// is reported once, at offset 0, with the values the library then holds, and
// the component's state is the library's bank chunk byte for byte.
TEST(BridgeWithTheSynthesizer, AMidiProgramChangeIsReportedOnceAndTheStateIsTheLibrarysChunk)
{
    // Places the real synthesizer library and compares it against a second copy loaded directly
    // through MiniHost. The two must run the same blocks, messages and parameter sets for their
    // chunks to match.
    BridgeSandbox sandbox;
    sandbox.place("Halvo", HALVO_MODULE_PATH);
    // The factory sounds, one of them on MIDI program 5.
    const std::string data = std::string(HALVO_BUILD_DIR) + "/data";
    sandbox.env.Set("HALVO_COMMON_DATA_DIR", data);
    const fs::path settings = sandbox.env.root / "documents" / "PELM" / "Halvo" / "Settings";
    fs::create_directories(settings);
    // Writes a one-entry program-change list for index 5 that names a preset file under the data
    // directory, in the settings folder the library reads.
    std::ofstream(settings / "ProgramChange.json")
        << R"([{"index": 5, "patch": -1, "path": ")" << data << R"(/PELM/Halvo/Presets/Patch Panel Works/25 Wheel Wah.fxp"}])";
    auto host = LoadBundle("Halvo");
    ASSERT_TRUE(host);
    auto instance = host->create();
    ASSERT_TRUE(instance);
    std::string error;
    auto direct = MiniHost::Load(HALVO_MODULE_PATH, &error);
    ASSERT_NE(direct, nullptr) << error;
    ASSERT_NE(direct->Open(), nullptr);
    // The rate and block size are set before Start to match the bridge's 44100 Hz and 256-sample
    // setup, so both copies render alike.
    direct->sampleRate = 44100.0;
    direct->blockSize = 256;
    direct->Start();
    ProcessSetup setup = SetupFor(44100.0, 256);
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(instance->component->setActive(true), kResultOk);
    auto state = [&] {
        TestStream stream;
        EXPECT_EQ(instance->component->getState(&stream), kResultOk);
        return stream.bytes;
    };
    std::vector<float> left, right;

    ProcessRig rig;
    rig.Prepare(256);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // The direct copy processes the same 256 samples, keeping both libraries at the same point.
    direct->ProcessReplacing(256, left, right);
    const auto before = Reported(rig.outputChanges);  // the first block reports every value
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(state(), direct->GetChunk(false)) << "fresh";

    // MIDI program 5 through the program-change parameter, and the same
    // message straight to the library.
    rig.ClearMessages();
    // 5 / 127 × 127 = 5, so the program-change parameter sends program 5. Offset 17 matches the
    // direct message below.
    rig.inputChanges.add(4000, 17, 5.0 / 127.0);
    rig.Prepare(256);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // 0xC0 is a program-change status on the first channel, with program 5, at offset 17.
    direct->SendMidi({{{0xC0, 5, 0}, 17}});
    direct->ProcessReplacing(256, left, right);
    const auto changed = Reported(rig.outputChanges);
    EXPECT_GT(changed.size(), 10u) << "the sound on program 5 differs from the init program";
    size_t differing = 0;
    // Each ID from the first full report is compared with the direct copy's value, using index =
    // ID − 1. An unchanged one must not be reported; a changed one must be reported once, at
    // offset 0, with the library's new value.
    for (const auto& [id, points] : before) {
        const float now = direct->GetParameter(static_cast<VstInt32>(id - 1));
        const auto found = changed.find(id);
        if (static_cast<float>(points[0].second) == now) {
            EXPECT_EQ(found, changed.end()) << "unchanged parameter " << id << " reported";
            continue;
        }
        ++differing;
        ASSERT_NE(found, changed.end()) << "changed parameter " << id << " not reported";
        ASSERT_EQ(found->second.size(), 1u) << id;
        EXPECT_EQ(found->second[0].first, 0) << id;
        EXPECT_EQ(static_cast<float>(found->second[0].second), now) << id;
    }
    // Since the first report held every automatable ID, this equality means no ID was reported
    // without a change.
    EXPECT_EQ(differing, changed.size());
    EXPECT_EQ(state(), direct->GetChunk(false)) << "after the program change";

    rig.ClearMessages();
    rig.Prepare(256);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // The block after the change reports nothing, so the program-change report is sent once.
    EXPECT_EQ(rig.outputChanges.getParameterCount(), 0) << "reported once";

    // A host change lands in the library and its chunk, and is not echoed.
    rig.ClearMessages();
    // Uses the lowest ID from the first report, because std::map iterates in sorted order.
    rig.inputChanges.add(before.begin()->first, 40, 0.25);
    rig.Prepare(256);
    ASSERT_EQ(instance->processor->process(rig.data), kResultOk);
    // The same change is made on the direct copy at index ID − 1, so the two chunks can still be
    // compared byte for byte.
    direct->SetParameter(static_cast<VstInt32>(before.begin()->first - 1), 0.25f);
    direct->ProcessReplacing(256, left, right);
    EXPECT_EQ(rig.outputChanges.getParameterCount(), 0);
    EXPECT_EQ(state(), direct->GetChunk(false)) << "after a host change";
    // The instance is deactivated and the direct copy closed before both go out of scope.
    instance->component->setActive(false);
    direct->Close();
}

}  // namespace
}  // namespace halvo::test
