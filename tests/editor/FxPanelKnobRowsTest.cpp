// Every knob of the table-driven effect panels, both ways: each position
// written through the panel's report reaches the host as a value inside 0..1
// that brings the knob back to the same position (or to the top where a knob
// snaps there), in each Tempo Sync mode where the knob follows it; hand-picked
// points of each kind of travel (linear, logarithmic, Tempo Sync, the
// Decimator's Sample Rate with its top snap, the reverbs' High Damp through
// each type's own parameter row); and the tool-tip anchors of both layouts.
// Panels add their rows to the tables below.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FxEditorRig.h"
#include "fxeditor/CompressorPanel.h"
#include "fxeditor/TableEffectPanel.h"
#include "fxeditor/TempoSyncKnob.h"

namespace halvo::test {
namespace {

using namespace pelm::synth::fx;
namespace kind = pelm::synth::fx::panel;

constexpr int32_t kKnobTag = kind::kKnob;
constexpr int32_t kAmtKnobTag = kind::kAmtKnob;

// The panels whose knob rows are checked.
const int32_t kPanelTypes[] = {2, 3, 4, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20};

// Knobs whose writes snap: from this position on they all write the top value.
struct Snap {
    int32_t type, kind, index, from;
};
const Snap kSnaps[] = {{9, kind::kAmtKnob, 0, 990}};

// Fixture for the knob-row tests: opens the editors and runs one tick before each test so that
// OpenPanel can hand back a live table panel for any effect type.
class FxPanelKnobRows : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
    }
    // OpenPanel may return null for a type with no table panel, so every caller asserts on the
    // result before using it.
    TableEffectPanel* Open(int32_t type) { return OpenPanel(type); }
    // What a report of `position` writes: the parameter and value the host is told.
    std::pair<int32_t, float> Write(TableEffectPanel& panel, GuiControl& knob, int32_t position)
    {
        // Clearing the records first means the automations read below come from this one report
        // only.
        host->ClearRecords();
        panel.OnControlValueChanged(&knob, position);
        const auto automations = host->Automations();
        // A report that told the host nothing yields parameter -1, which the sweep then compares
        // against the knob's own parameter index.
        if (automations.empty())
            return {-1, 0.0f};
        // Only the last automation of the report counts; subtracting HostParam(0, 0) brings the
        // host's index back to the unit's parameter numbering, the numbering GetParamIndex
        // returns.
        return {automations.back().first - HostParam(0, 0), automations.back().second};
    }
};

// Opens each listed type's table panel and sweeps every knob row from position 0 to its maximum.
// Each written value is fed back through OnParameterChanged, and the knob must then show the
// position that was reported. The exception is a kSnaps entry, where the knob must show its
// maximum from the snap position on.
TEST_F(FxPanelKnobRows, EveryPositionOfEveryKnobComesBackFromItsParameter)
{
    for (const int32_t type : kPanelTypes) {
        TableEffectPanel* panel = Open(type);
        ASSERT_NE(panel, nullptr) << "type " << type << " has a table panel";
        const auto& table = panel->GetTable();
        for (int32_t row = 0; row < table.count; ++row) {
            const FxPanelControl& c = table.controls[row];
            // Only knob and amount-knob rows have a position travel to sweep; rows of any other
            // kind are skipped.
            if (c.row.kind != kKnobTag && c.row.kind != kAmtKnobTag)
                continue;
            GuiControl* knob = panel->GetPanelControl(c.row.kind, c.row.index);
            ASSERT_NE(knob, nullptr);
            // With no matching kSnaps entry, snapFrom lies past the last position, so the wanted
            // position is always k itself.
            int32_t snapFrom = c.row.maximum + 1;
            for (const Snap& s : kSnaps)
                if (s.type == type && s.kind == c.row.kind && s.index == c.row.index)
                    snapFrom = s.from;
            // A Tempo Sync knob maps its positions differently in each mode, so it is swept twice:
            // once with its sync parameter at 0 and once at 1.
            const bool followsSync = c.map == FxValueMap::TempoSync;
            for (int32_t mode = 0; mode < (followsSync ? 2 : 1); ++mode) {
                const float sync = static_cast<float>(mode);
                if (followsSync)
                    SetUnitParam(0, c.tempoSync->syncParam, sync);
                SCOPED_TRACE(::testing::Message() << "type " << type << " row " << row << " sync " << sync);
                const int32_t param = panel->GetParamIndex(c.row.kind, c.row.index);
                int32_t failures = 0;
                // The maximum is inclusive: a travel of 1000 has 1001 positions. A row stops after
                // three failing positions so that one broken mapping does not flood the output.
                for (int32_t k = 0; k <= c.row.maximum && failures < 3; ++k) {
                    const auto [written, value] = Write(*panel, *knob, k);
                    // The round trip: the knob ends up showing what the written value maps back
                    // to, not the position that was reported.
                    panel->OnParameterChanged(written, value, false);
                    // For type 9's amount knob 0, k = 995 is past snapFrom 990, so the knob must
                    // show the row's maximum. k = 989 must show 989.
                    const int32_t wanted = k < snapFrom ? k : c.row.maximum;
                    // The range test is written negated so that a NaN value also counts as a
                    // failure.
                    if (written != param || knob->GetValue() != wanted || !(value >= 0.0f && value <= 1.0f)) {
                        ++failures;
                        ADD_FAILURE() << "position " << k << " wrote " << written << " = " << value << ", shows "
                                      << knob->GetValue();
                    }
                }
            }
            // Sync goes back to 0 so that later rows and later types start in free mode.
            if (followsSync)
                SetUnitParam(0, c.tempoSync->syncParam, 0.0f);
        }
    }
}

TEST_F(FxPanelKnobRows, HandPickedPointsOfEachTravel)
{
    // (type, knob, Tempo Sync, position -> value written, and a value -> the position shown)
    const struct {
        const char* what;
        int32_t type, kind, index;
        float sync;
        int32_t position;
        float written;
        float shownValue;
        int32_t shownPosition;
    } rows[] = {
        {"flanger High Damp, left end 20 Hz", 10, kKnobTag, 5, 0.0f, 0, 0.0f, 0.0f, 0},
        {"flanger High Damp, right end 20001 Hz", 10, kKnobTag, 5, 0.0f, 1000, 1.0f, 1.0f, 1000},
        {"flanger High Damp, mid-travel 632.47 Hz", 10, kKnobTag, 5, 0.0f, 500, 0.030653f, 0.5f, 900},
        {"phaser High Damp keeps the panel's 20 Hz floor", 11, kKnobTag, 4, 0.0f, 500, 0.030653f, 0.5f, 900},
        {"ensemble High Damp", 12, kKnobTag, 0, 0.0f, 1000, 1.0f, 0.0f, 0},
        {"flanger L-R Phase, 1801 steps", 10, kKnobTag, 1, 0.0f, 900, 0.5f, 0.75f, 1350},
        {"phaser L-R Phase", 11, kKnobTag, 1, 0.0f, 1, 1.0f / 1800.0f, 1.0f, 1800},
        {"flanger rate, free", 10, kAmtKnobTag, 0, 0.0f, 250, 0.25f, 0.25f, 250},
        {"flanger rate, synchronised: left end is the most times", 10, kAmtKnobTag, 0, 1.0f, 0, 1.0f, 1.0f, 0},
        {"talking modulator rate, synchronised: right end the fewest", 8, kAmtKnobTag, 1, 1.0f, 1000, 0.0f, 0.0f,
         1000},
        {"talking modulator vowel knob", 8, kKnobTag, 0, 0.0f, 750, 0.75f, 0.5f, 500},
        {"ensemble Stereo, 1001 steps", 12, kKnobTag, 1, 0.0f, 1, 0.001f, 0.999f, 999},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TableEffectPanel* panel = Open(row.type);
        ASSERT_NE(panel, nullptr);
        GuiControl* knob = panel->GetPanelControl(row.kind, row.index);
        ASSERT_NE(knob, nullptr);
        // Types 8, 10 and 11 keep their sync switch in parameters 35, 37 and 36. Type 12 is left
        // alone.
        if (row.type != 12)  // the ensemble has no Tempo Sync
            SetUnitParam(0, row.type == 8 ? 35 : row.type == 10 ? 37 : 36, row.sync);
        const auto [param, value] = Write(*panel, *knob, row.position);
        EXPECT_NEAR(value, row.written, 2e-6f);
        // This value is pushed straight to the panel rather than taken from the write above, so
        // the shown position checks the reverse mapping on its own.
        panel->OnParameterChanged(param, row.shownValue, true);
        EXPECT_EQ(knob->GetValue(), row.shownPosition);
    }
}

// The first table reports a position and reads the unit's parameter directly, together with the
// automation count and the hover parameter. The second table sets the unit's parameter, ticks, and
// reads the knob's position. Worked case for the sample rate: 6929 Hz on 1000..48010 is
// (6929-1000)/47010 ≈ 0.12612.
TEST_F(FxPanelKnobRows, HandPickedPointsOfTheLinearLogAndSnappingTravelsBothWays)
{
    const struct {
        const char* what;
        int32_t type, kind, index, position, param;
        float value;
    } toParam[] = {
        {"linear 1901", 2, kind::kKnob, 1, 1900, 44, 1.0f},
        {"linear 1501", 2, kind::kKnob, 6, 750, 36, 0.5f},
        {"log 20..12001 start", 2, kind::kKnob, 0, 0, 43, 0.0f},
        {"log 0.1..500 start", 3, kind::kKnob, 2, 0, 34, 0.0f},
        {"log 1..5000 end", 3, kind::kKnob, 3, 1000, 35, 1.0f},
        {"linear 1501 middle", 4, kind::kKnob, 0, 750, 32, 0.5f},
        {"log 0.01..1000 start", 4, kind::kKnob, 2, 0, 34, 0.0f},
        {"log 0.01..1000 end", 4, kind::kKnob, 2, 1000, 34, 1.0f},
        {"linear 1201", 7, kind::kKnob, 0, 600, 37, 0.5f},
        {"amount knob", 7, kind::kAmtKnob, 1, 250, 33, 0.25f},
        {"sample rate start", 9, kind::kAmtKnob, 0, 0, 33, 0.0f},
        {"sample rate middle (6929 Hz on 1000..48010)", 9, kind::kAmtKnob, 0, 500, 33, 0.12612f},
        {"sample rate below the snap", 9, kind::kAmtKnob, 0, 989, 33, 0.95742f},
        {"sample rate snaps to the top", 9, kind::kAmtKnob, 0, 990, 33, 1.0f},
        {"sample rate top", 9, kind::kAmtKnob, 0, 1000, 33, 1.0f},
        {"decimator high damp middle (632 Hz)", 9, kind::kKnob, 0, 500, 34, 0.030652f},
        {"decimator high damp end", 9, kind::kKnob, 0, 1000, 34, 0.9999998f},
        {"reverb time middle", 16, kind::kKnob, 6, 500, 32, 0.9f / 9.9f},
        {"hall high damp middle on 20..20001", 16, kind::kKnob, 5, 500, 33, 0.030652f},
        {"hall high damp start", 16, kind::kKnob, 5, 0, 33, 0.0f},
        {"hall high damp end", 16, kind::kKnob, 5, 1000, 33, 1.0f},
        {"smooth hall high damp middle on 0..20001", 17, kind::kKnob, 5, 500, 33, 0.031622f},
        {"wet plate high damp start: 20 Hz on 0..20001", 18, kind::kKnob, 5, 0, 33, 20.0f / 20001.0f},
        {"dry plate high damp end", 19, kind::kKnob, 5, 1000, 33, 1.0f},
        {"pre EQ trim", 19, kind::kKnob, 2, 600, 36, 0.5f},
        {"distortion drive", 20, kind::kKnob, 0, 500, 33, 0.5f},
    };
    // A panel is reopened only when the type changes from the row before. shownType carries over
    // into the second table, so the first row there (type 2) opens its panel again after the first
    // table's last row of type 20.
    int32_t shownType = -1;
    TableEffectPanel* panel = nullptr;
    for (const auto& row : toParam) {
        SCOPED_TRACE(row.what);
        if (row.type != shownType)
            panel = Open(shownType = row.type);
        ASSERT_NE(panel, nullptr);
        host->ClearRecords();
        panel->OnControlValueChanged(panel->GetPanelControl(row.kind, row.index), row.position);
        // The tolerance is an absolute 1e-6 plus 0.01% of the expected value, so values near 1 are
        // allowed about 1e-4.
        EXPECT_NEAR(UnitParam(0, row.param), row.value, 1e-6f + 1e-4f * row.value);
        // Each report must reach the host as exactly one automation.
        EXPECT_EQ(host->Automations().size(), 1u);
        // The report also makes the written parameter the panel's hover parameter.
        EXPECT_EQ(panel->GetHoverParam(), row.param);
    }

    const struct {
        const char* what;
        int32_t type, kind, index, param;
        float value;
        int32_t position;
    } toPosition[] = {
        {"sidechain freq middle", 2, kind::kKnob, 0, 43, 0.5f, 892},
        {"sidechain Q middle", 2, kind::kKnob, 1, 44, 0.5f, 950},
        {"attack 0.1..500 middle", 3, kind::kKnob, 2, 34, 0.5f, 919},
        {"release 1..5000 middle", 3, kind::kKnob, 3, 35, 0.5f, 919},
        {"release 0.01..1000 middle", 4, kind::kKnob, 2, 34, 0.5f, 940},
        {"threshold end", 4, kind::kKnob, 0, 32, 1.0f, 1500},
        {"EQ low gain middle", 7, kind::kKnob, 1, 38, 0.5f, 750},
        {"sample rate start", 9, kind::kAmtKnob, 0, 33, 0.0f, 0},
        {"sample rate end", 9, kind::kAmtKnob, 0, 33, 1.0f, 1000},
        {"sample rate default 12000 Hz", 9, kind::kAmtKnob, 0, 33, 11000.0f / 47000.0f, 642},
        {"decimator high damp default 4161 Hz", 9, kind::kKnob, 0, 34, 4141.0f / 19981.0f, 773},
        {"reverb time middle", 16, kind::kKnob, 6, 32, 0.5f, 852},
        {"hall high damp middle", 16, kind::kKnob, 5, 33, 0.5f, 900},
        {"hall high damp 40 Hz", 16, kind::kKnob, 5, 33, 0.001f, 100},
        {"hall high damp start", 16, kind::kKnob, 5, 33, 0.0f, 0},
        {"smooth hall high damp 0 Hz", 17, kind::kKnob, 5, 33, 0.0f, 0},
        {"smooth hall high damp 20 Hz", 17, kind::kKnob, 5, 33, 0.001f, 0},
        {"smooth hall high damp 40 Hz", 17, kind::kKnob, 5, 33, 0.002f, 100},
        {"wet plate high damp 10 Hz, below the travel", 18, kind::kKnob, 5, 33, 0.0005f, 0},
        {"dry plate high damp end", 19, kind::kKnob, 5, 33, 1.0f, 1000},
        {"pre EQ trim middle", 19, kind::kKnob, 2, 36, 0.5f, 600},
        {"distortion mix", 20, kind::kKnob, 2, 35, 0.25f, 250},
    };
    for (const auto& row : toPosition) {
        SCOPED_TRACE(row.what);
        if (row.type != shownType)
            panel = Open(shownType = row.type);
        ASSERT_NE(panel, nullptr);
        SetUnitParam(0, row.param, row.value);
        // The knob is read only after a tick, which is when the panel is expected to pick up the
        // unit's changed parameter.
        Tick();
        EXPECT_EQ(panel->GetPanelControl(row.kind, row.index)->GetValue(), row.position);
    }
}

// Checks each sampled control's tool-tip anchor under layout 0 and then under layout 1. Unit
// parameter 13 selects the layout before the panels of each pass are opened.
TEST_F(FxPanelKnobRows, ToolTipsAreAnchoredByTheLayoutsTables)
{
    const struct {
        int32_t type, kind, index;
        GuiPoint layout0, layout1;
    } anchors[] = {
        {2, kind::kKnob, 7, {796, 104}, {800, 100}},  // Output Gain
        {2, kind::kSwitch, 0, {342, 16}, {342, 16}},
        {2, kind::kLed, 1, {490, 7}, {490, 7}},
        {3, kind::kKnob, 5, {636, 104}, {640, 100}},  // Mid Offset
        {3, kind::kKnob, 0, {392, 26}, {392, 26}},
        {4, kind::kKnob, 1, {590, 66}, {594, 62}},
        {7, kind::kAmtKnob, 2, {798, 96}, {798, 96}},
        {9, kind::kLed, 0, {398, 29}, {398, 29}},
        {9, kind::kAmtKnob, 3, {660, 16}, {660, 16}},
        {16, kind::kKnob, 6, {800, 100}, {800, 100}},
        {17, kind::kKnob, 6, {796, 104}, {800, 100}},
        {18, kind::kKnob, 0, {382, 104}, {382, 104}},
        {19, kind::kKnob, 5, {796, 24}, {800, 20}},
        {20, kind::kLed, 1, {427, 83}, {427, 83}},
    };
    // A unit keeps layout 1 once it has it: all of layout 0 first.
    for (int32_t layout = 0; layout < 2; ++layout) {
        SetUnitParam(0, 13, static_cast<float>(layout));
        for (const auto& a : anchors) {
            SCOPED_TRACE("type " + std::to_string(a.type) + " layout " + std::to_string(layout));
            TableEffectPanel* panel = Open(a.type);
            ASSERT_NE(panel, nullptr);
            // The point is zero-initialised, so a call that leaves it untouched reads as {0, 0}.
            GuiPoint point{};
            panel->GetToolTipPosition(a.kind, a.index, &point);
            const GuiPoint& wanted = layout == 0 ? a.layout0 : a.layout1;
            EXPECT_EQ(point.x, wanted.x);
            EXPECT_EQ(point.y, wanted.y);
        }
    }
}

}  // namespace
}  // namespace halvo::test
