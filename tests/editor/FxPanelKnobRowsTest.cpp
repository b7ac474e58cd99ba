// Every knob of the table-driven effect panels, both ways: each position
// written through the panel's report reaches the host as a value that brings
// the knob back to the same position, in each Tempo Sync mode where the knob
// follows it; and hand-picked points of each kind of travel.

#include <gtest/gtest.h>

#include <cmath>

#include "FxEditorRig.h"
#include "fxeditor/FxTableControlLayer.h"
#include "fxeditor/TempoSyncKnob.h"

namespace halvo::test {
namespace {

using pelm::z4410::fx::CFxTableControlLayer;
using pelm::z4410::fx::FxPanelControl;
using pelm::z4410::fx::FxValueMap;

constexpr int32_t kKnobTag = QelTag('k', 'n', 'o', 'b');
constexpr int32_t kAmtKnobTag = QelTag('a', 'k', 'n', 'o');

// The panels whose knob rows are checked; further panels join as they land.
const int32_t kPanelTypes[] = {8, 10, 11, 12, 14, 15};

class FxPanelKnobRows : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
    }
    CFxTableControlLayer* Open(int32_t type) { return OpenTablePanel(type); }
    // What a report of `position` writes: the parameter and value the host is told.
    std::pair<int32_t, float> Write(CFxTableControlLayer& panel, CQelControl& knob, int32_t position)
    {
        host->ClearRecords();
        panel.OnControlValueChanged(&knob, position);
        const auto automations = host->Automations();
        if (automations.empty())
            return {-1, 0.0f};
        return {automations.back().first - HostParam(0, 0), automations.back().second};
    }
};

TEST_F(FxPanelKnobRows, EveryPositionOfEveryKnobComesBackFromItsParameter)
{
    for (const int32_t type : kPanelTypes) {
        CFxTableControlLayer* panel = Open(type);
        ASSERT_NE(panel, nullptr) << "type " << type << " has a table panel";
        const auto& table = panel->GetTable();
        for (int32_t row = 0; row < table.count; ++row) {
            const FxPanelControl& c = table.controls[row];
            if (c.row.kind != kKnobTag && c.row.kind != kAmtKnobTag)
                continue;
            CQelControl* knob = panel->GetPanelControl(c.row.kind, c.row.index);
            ASSERT_NE(knob, nullptr);
            const bool followsSync = c.map == FxValueMap::TempoSync;
            for (int32_t mode = 0; mode < (followsSync ? 2 : 1); ++mode) {
                const float sync = static_cast<float>(mode);
                if (followsSync)
                    SetUnitParam(0, c.tempoSync->syncParam, sync);
                SCOPED_TRACE(::testing::Message() << "type " << type << " row " << row << " sync " << sync);
                const int32_t param = panel->GetParamIndex(c.row.kind, c.row.index);
                int32_t failures = 0;
                for (int32_t k = 0; k <= c.row.maximum && failures < 3; ++k) {
                    const auto [written, value] = Write(*panel, *knob, k);
                    panel->OnParameterChanged(written, value, false);
                    if (written != param || knob->GetValue() != k) {
                        ++failures;
                        ADD_FAILURE() << "position " << k << " wrote " << written << " = " << value << ", shows "
                                      << knob->GetValue();
                    }
                }
            }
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
        CFxTableControlLayer* panel = Open(row.type);
        ASSERT_NE(panel, nullptr);
        CQelControl* knob = panel->GetPanelControl(row.kind, row.index);
        ASSERT_NE(knob, nullptr);
        if (row.type != 12)  // the ensemble has no Tempo Sync
            SetUnitParam(0, row.type == 8 ? 35 : row.type == 10 ? 37 : 36, row.sync);
        const auto [param, value] = Write(*panel, *knob, row.position);
        EXPECT_NEAR(value, row.written, 2e-6f);
        panel->OnParameterChanged(param, row.shownValue, true);
        EXPECT_EQ(knob->GetValue(), row.shownPosition);
    }
}

}  // namespace
}  // namespace halvo::test
