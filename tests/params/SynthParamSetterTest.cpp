/*
 * Tests RunSynthParamSetter against a RecordingHost that logs every host callback in order, with
 * its arguments, in a Call list. Each test runs one row and compares the log, so it checks which
 * callbacks a row reaches, their order and the quantised value passed on. Rows that change another
 * row go back through SetSynthParam, which logs a SetParam entry followed by the nested row's
 * calls. Host fields start at the init program, so rows that read other fields see default values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/ParamQuantise.h"
#include "plugin/SynthParamTable.h"

using namespace pelm::synth;

namespace {

// One entry per host callback, plus SetParam for a row that changes another row through
// SetSynthParam.
enum class Op { Write, Reload, Send, ExtSource, MgSync, ApplyTempo, Notify, StoreSaved, Channel, SetParam };

// a holds the field, index, engine id, source or channel, depending on op. offset is set only for
// Send and SetParam. The defaulted == compares all four members, so values must match to the exact
// float.
struct Call {
    Op op;
    int a;
    float v;
    int offset = 0;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c) {
    // Must follow the order of Op, since the name is looked up by the enum's value.
    static const char* names[] = {"Write",  "Reload", "Send",       "ExtSource", "MgSync",
                                  "ApplyTempo", "Notify", "StoreSaved", "Channel",   "SetParam"};
    return out << names[static_cast<int>(c.op)] << "(" << c.a << ", " << c.v << ", " << c.offset << ")";
}

// Records what the setters reach; fields start as the init program.
class RecordingHost : public SynthParamHost {
public:
    // Seeds every field that has a row with that row's default. Setters that read other fields,
    // such as poly voices in 40 or the tempo choice in 45 and 46, then see the init program.
    RecordingHost() {
        fields.fill(0.0f);
        for (const SynthParamRow& row : SynthParamTable)
            if (row.field != kNoField) fields[static_cast<size_t>(row.field)] = row.defaultValue;
    }

    // The plug-in's parameter entry: clamp, then the row's setter.
    void SetSynthParam(int index, float value, int sampleOffset) override {
        // Logged before the row runs, so a nested change appears in the log ahead of that row's
        // own calls.
        calls.push_back({Op::SetParam, index, value, sampleOffset});
        RunSynthParamSetter(*this, index, ClampParamValue(value), sampleOffset);
    }

    float ReadField(int field) const override { return fields[static_cast<size_t>(field)]; }
    void WriteField(int field, float value) override {
        fields[static_cast<size_t>(field)] = value;
        calls.push_back({Op::Write, field, value});
    }
    void BeginPatchReload() override { calls.push_back({Op::Reload, 0, 0.0f}); }
    void SendParamToEngine(int engineId, float value, int sampleOffset) override {
        calls.push_back({Op::Send, engineId, value, sampleOffset});
    }
    void SetExtModSource(int source, int step) override { calls.push_back({Op::ExtSource, source, float(step)}); }
    void SetMgTempoSync(bool on) override { calls.push_back({Op::MgSync, on ? 1 : 0, 0.0f}); }
    void ApplyMgTempo(float bpm) override { calls.push_back({Op::ApplyTempo, 0, bpm}); }
    float GetEffectiveTempo() override {
        // Field 45 chooses the host tempo. When it is off, field 46 is turned into the internal
        // tempo.
        return NormToBool(fields[45]) ? hostTempo : InternalTempoFromNorm(fields[46]);
    }
    void NotifyParamChanged(int index, float value) override { calls.push_back({Op::Notify, index, value}); }
    bool IsTandrelHost() const override { return tandrel; }
    void StoreEditBufferAsSaved() override { calls.push_back({Op::StoreSaved, 0, 0.0f}); }
    void SetReservedChannel(int channel) override { calls.push_back({Op::Channel, channel, 0.0f}); }

    // Returns the log and clears it, so each check sees only the calls made since the last Take.
    std::vector<Call> Take() { return std::exchange(calls, {}); }

    std::array<float, kProgramFieldCount> fields;
    std::vector<Call> calls;
    // 99 bpm is a value the internal tempo is not expected to give, so an ApplyTempo of 99 shows
    // that the host tempo was used.
    float hostTempo = 99.0f;
    bool tandrel = false;
};

bool Has(const std::vector<Call>& calls, Op op) {
    return std::any_of(calls.begin(), calls.end(), [op](const Call& c) { return c.op == op; });
}

// Returns calls.size() when op is absent, so an order check against a missing call fails.
size_t IndexOf(const std::vector<Call>& calls, Op op) {
    return static_cast<size_t>(std::find_if(calls.begin(), calls.end(), [op](const Call& c) { return c.op == op; }) -
                               calls.begin());
}

}  // namespace

TEST(SynthParamSetter, PlainRowStoresSendsAndReports) {
    RecordingHost host;
    // Row 23 uses field 23 and engine id 23. Only Send receives the sample offset.
    RunSynthParamSetter(host, 23, 0.37f, 17);
    const std::vector<Call> expected = {
        {Op::Write, 23, 0.37f}, {Op::Send, 23, 0.37f, 17}, {Op::Notify, 23, 0.37f}};
    EXPECT_EQ(host.Take(), expected);
}

TEST(SynthParamSetter, StoredSentAndReportedValuesAreTheQuantisedOne) {
    struct Case {
        int index;
        float value;
        int field;
        int engineId;
        float stored;
    };
    // The field and engine id may differ from the row index. Row 0 has four steps, so 0.30 × 3 =
    // 0.9 rounds to 1, giving 1/3. Row 50 has 49 steps, so 0.52 × 48 = 24.96 gives 25/48. Several
    // rows store a fixed value whatever comes in, as the 0.5 and 0.0 cases show.
    const Case cases[] = {
        {0, 0.30f, 0, 0, 1.0f / 3},
        {6, 0.9f, 6, 6, 1.0f},
        {41, 0.3f, 76, 64, 0.3f},
        {47, 0.8f, 39, 45, 0.8f},
        {50, 0.52f, 42, 42, 25.0f / 48},
        {55, 0.25f, 47, 41, 0.25f},
        {37, 0.7f, 37, 37, 1.0f},
        {45, 0.6f, 73, 39, 1.0f},
        {66, 0.1f, 58, 48, 0.5f},
        {68, 0.9f, 60, 50, 0.5f},
        {70, 0.0f, 62, 52, 0.5f},
        {72, 1.0f, 64, 54, 0.5f},
        {73, 0.2f, 65, 55, 0.5f},
        {79, 0.3f, 71, 61, 0.5f},
        {80, 1.0f, 77, 65, 0.0f},
        {81, 0.6f, 78, 66, 0.0f},
        {82, 0.25f, 79, 67, 0.25f},
        {83, 1.0f, 80, 68, 1.0f},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        RunSynthParamSetter(host, c.index, c.value, 0);
        const std::vector<Call> expected = {
            {Op::Write, c.field, c.stored}, {Op::Send, c.engineId, c.stored}, {Op::Notify, c.index, c.stored}};
        EXPECT_EQ(host.Take(), expected) << "row " << c.index;
    }
}

// These rows store and report but call no engine parameter.
TEST(SynthParamSetter, StoreOnlyRowsReachNoEngineParameter) {
    struct Case {
        int index;
        float value;
        int field;
        float stored;
    };
    const Case cases[] = {
        {57, 0.8f, 49, 1.0f},
        {60, 0.5f, 52, 1.0f},
        {61, 0.2f, 53, 0.0f},
        {62, 0.5f, 54, 4.0f / 9},
        {63, 1.0f, 55, 1.0f},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        RunSynthParamSetter(host, c.index, c.value, 0);
        const std::vector<Call> expected = {{Op::Write, c.field, c.stored}, {Op::Notify, c.index, c.stored}};
        EXPECT_EQ(host.Take(), expected) << "row " << c.index;
    }
}

TEST(SynthParamSetter, RowsWithoutFieldDoNothing) {
    // With tandrel on, the Tandrel rows 94 and 95 may act, so this list shows that the others
    // still do nothing.
    for (int index : {38, 39, 40, 46, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 96, -1}) {
        RecordingHost host;
        host.tandrel = true;
        RunSynthParamSetter(host, index, 1.0f, 0);
        EXPECT_TRUE(host.calls.empty()) << "row " << index;
    }
}

TEST(SynthParamSetter, VoiceRowsStartAReloadBeforeTheEngineValue) {
    for (int index : {44, 48, 49}) {
        RecordingHost host;
        RunSynthParamSetter(host, index, 1.0f, 0);
        const std::vector<Call> calls = host.Take();
        ASSERT_TRUE(Has(calls, Op::Reload)) << "row " << index;
        // The new voice count is written before the reload starts, and the engine value is sent
        // only after the reload.
        EXPECT_LT(IndexOf(calls, Op::Write), IndexOf(calls, Op::Reload)) << "row " << index;
        EXPECT_LT(IndexOf(calls, Op::Reload), IndexOf(calls, Op::Send)) << "row " << index;
    }
}

TEST(SynthParamSetter, ExternalSourcesNeverShareASource) {
    RecordingHost host;  // source 1 "Velocity", source 2 "MG TRI" (step 9)
    const float mgTri = StepToNorm(9, 15, 0);
    // Row 42 is source 1 in field 74, and row 43 is source 2 in field 75. Both have 15 steps.
    // Picking MG TRI, which source 2 already holds, first sets row 43 to "None" through
    // SetSynthParam, and only then writes row 42. SetExtModSource counts sources from 0.
    RunSynthParamSetter(host, 42, mgTri, 0);
    const std::vector<Call> expected = {
        {Op::SetParam, 43, 0.0f}, {Op::Write, 75, 0.0f},  {Op::ExtSource, 1, 0.0f}, {Op::Notify, 43, 0.0f},
        {Op::Write, 74, mgTri},   {Op::ExtSource, 0, 9.0f}, {Op::Notify, 42, mgTri},
    };
    EXPECT_EQ(host.Take(), expected);
    EXPECT_EQ(host.fields[75], 0.0f);

    // "None" on one source never clears the other, even when both are "None".
    RunSynthParamSetter(host, 43, 0.0f, 0);
    RunSynthParamSetter(host, 42, 0.0f, 0);
    // Sets both to "None" in turn. Neither call may clear the other source.
    EXPECT_FALSE(Has(host.Take(), Op::SetParam));
}

TEST(SynthParamSetter, ExternalSourceStepsAreSentAtOnce) {
    RecordingHost host;
    // 0.5 × 14 = 7. The source step goes out at once, and the sample offset does not reach it.
    RunSynthParamSetter(host, 43, 0.5f, 3);  // step 7: "CC# 16"
    const std::vector<Call> expected = {
        {Op::Write, 75, 0.5f}, {Op::ExtSource, 1, 7.0f}, {Op::Notify, 43, 0.5f}};
    EXPECT_EQ(host.Take(), expected);
}

TEST(SynthParamSetter, UnisonVoicesAreLimitedToPolyVoices) {
    RecordingHost host;
    // Poly voices have 32 steps from 1, and unison has 16. A request for 8 unison voices with 4
    // poly voices is stored as 4.
    host.fields[40] = StepToNorm(4, 32, 1);
    RunSynthParamSetter(host, 49, StepToNorm(8, 16, 1), 0);
    const float four = StepToNorm(4, 16, 1);
    const std::vector<Call> expected = {
        {Op::Write, 41, four}, {Op::Reload, 0, 0.0f}, {Op::Send, 63, four}, {Op::Notify, 49, four}};
    EXPECT_EQ(host.Take(), expected);
}

TEST(SynthParamSetter, LoweringPolyVoicesLowersUnisonVoices) {
    RecordingHost host;
    host.fields[40] = StepToNorm(8, 32, 1);
    host.fields[41] = StepToNorm(5, 16, 1);
    // The nested change to unison comes after row 48 has notified. It runs the full voice path
    // again, with a second reload.
    RunSynthParamSetter(host, 48, StepToNorm(2, 32, 1), 0);
    const float polyTwo = StepToNorm(2, 32, 1);
    const float unisonTwo = StepToNorm(2, 16, 1);
    const std::vector<Call> expected = {
        {Op::Write, 40, polyTwo},   {Op::Reload, 0, 0.0f},  {Op::Send, 62, polyTwo},  {Op::Notify, 48, polyTwo},
        {Op::SetParam, 49, unisonTwo}, {Op::Write, 41, unisonTwo}, {Op::Reload, 0, 0.0f}, {Op::Send, 63, unisonTwo},
        {Op::Notify, 49, unisonTwo},
    };
    EXPECT_EQ(host.Take(), expected);

    // Raising it again leaves unison alone.
    RunSynthParamSetter(host, 48, 1.0f, 0);
    EXPECT_FALSE(Has(host.Take(), Op::SetParam));
}

TEST(SynthParamSetter, TempoSourceSwitchesBetweenHostAndInternalTempo) {
    RecordingHost host;
    // 0.2 is stored as 0, which selects the internal tempo. The init program's internal tempo then
    // gives 144 bpm.
    RunSynthParamSetter(host, 53, 0.2f, 0);
    std::vector<Call> calls = host.Take();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (Call{Op::Write, 45, 0.0f}));
    EXPECT_EQ(calls[1].op, Op::ApplyTempo);
    EXPECT_NEAR(calls[1].v, 144.0f, 1e-3f);
    EXPECT_EQ(calls[2], (Call{Op::Notify, 53, 0.0f}));

    // 0.9 selects the host tempo, which RecordingHost reports as 99.
    RunSynthParamSetter(host, 53, 0.9f, 0);
    calls = host.Take();
    EXPECT_EQ(calls[1], (Call{Op::ApplyTempo, 0, 99.0f}));
}

TEST(SynthParamSetter, InternalTempoAppliesOnlyWithoutHostTempo) {
    RecordingHost host;  // host tempo selected
    // With the host tempo selected, a new internal tempo is stored but not applied.
    RunSynthParamSetter(host, 54, 0.5f, 0);
    std::vector<Call> expected = {{Op::Write, 46, 0.5f}, {Op::Notify, 54, 0.5f}};
    EXPECT_EQ(host.Take(), expected);

    host.fields[45] = 0.0f;
    RunSynthParamSetter(host, 54, 0.5f, 0);
    // 20 + 0.5 × 380 = 210 bpm.
    expected = {{Op::Write, 46, 0.5f}, {Op::ApplyTempo, 0, 210.0f}, {Op::Notify, 54, 0.5f}};
    EXPECT_EQ(host.Take(), expected);
}

TEST(SynthParamSetter, MgTempoSyncTellsTheEngineThenAppliesTheTempo) {
    RecordingHost host;
    // 0.7 is stored as on. The engine hears about the sync before the tempo is applied to it.
    RunSynthParamSetter(host, 56, 0.7f, 0);
    const std::vector<Call> expected = {
        {Op::Write, 48, 1.0f}, {Op::MgSync, 1, 0.0f}, {Op::ApplyTempo, 0, 99.0f}, {Op::Notify, 56, 1.0f}};
    EXPECT_EQ(host.Take(), expected);
}

TEST(SynthParamSetter, BaseNoteAndTimesReapplyTheTempo) {
    // Base note and times send nothing to the engine. They only re-apply the effective tempo
    // between Write and Notify.
    for (int index : {58, 59}) {
        RecordingHost host;
        RunSynthParamSetter(host, index, 0.5f, 0);
        const std::vector<Call> calls = host.Take();
        ASSERT_EQ(calls.size(), 3u) << index;
        EXPECT_EQ(calls[1].op, Op::ApplyTempo) << index;
        EXPECT_FALSE(Has(calls, Op::Send)) << index;
    }
}

TEST(SynthParamSetter, TandrelRowsActOnlyUnderTandrel) {
    RecordingHost host;
    // Without a Tandrel host, both rows do nothing.
    RunSynthParamSetter(host, 94, 1.0f, 0);
    RunSynthParamSetter(host, 95, 1.0f, 0);
    EXPECT_TRUE(host.Take().empty());

    host.tandrel = true;
    // Row 94 stores the edit buffer as saved, whatever its value. Row 95 has 17 steps for channels
    // -1 to 15: 1.0 gives 15, 0 gives -1 (none) and step 3 gives 3.
    RunSynthParamSetter(host, 94, 0.3f, 0);
    RunSynthParamSetter(host, 95, 1.0f, 0);
    RunSynthParamSetter(host, 95, 0.0f, 0);
    RunSynthParamSetter(host, 95, StepToNorm(3, 17, -1), 0);
    const std::vector<Call> expected = {
        {Op::StoreSaved, 0, 0.0f}, {Op::Channel, 15, 0.0f}, {Op::Channel, -1, 0.0f}, {Op::Channel, 3, 0.0f}};
    EXPECT_EQ(host.Take(), expected);
}
