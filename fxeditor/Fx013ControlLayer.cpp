#include "fxeditor/Fx013ControlLayer.h"

#include "engine/ParamQuantise.h"
#include "fxeditor/TempoSyncKnob.h"
#include "gui/QelCtrlKnob.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kManualVoice = 33;
constexpr int32_t kSlot0Source = 16, kSlot0Value = 18;

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t keyCoarse, int32_t keyFine, int32_t param)
{
    FxPanelControl c = PanelKnob(index, x, y, 1000, keyCoarse, keyFine, param);
    c.row.focus = &kPanelKnobSquareFocus;
    return c;
}

constexpr TempoSyncKnob kRate{panel::kAmtKnob, 1, 35, 34, 38, 1001, true};

// The switch and the LED take their heights from their images, as on the
// other panels: a taller control would show a strip's neighbouring frame.
FxPanelControl SyncLed()
{
    FxPanelControl c = PanelLed(0, 430, 128, 36, 35, FxValueMap::Toggle);
    c.row.focus = &kModPanelLedFocus;
    return c;
}

const FxPanelControl kControls[] = {
    // The vowel knobs: a key step of 250 moves one vowel (A, I, U, E, O).
    Knob(0, 800, 104, 250, 250, 39),  // Voice Top
    Knob(1, 696, 104, 250, 250, 40),  // Voice Center
    Knob(2, 594, 104, 250, 250, 41),  // Voice Bottom
    Knob(3, 696, 24, 5, 1, 42),       // Formant Shift
    Knob(4, 800, 24, 10, 1, 43),      // Resonance
    // Slot 0 has no amount parameter; its ring is drawn by UpdateManualVoiceModRing.
    PanelAmtKnob(0, 590, 22, 1000, 10, 1, kManualVoice, -1, FxDModPlacement{16, -1, 18, 590, 4, 1}),
    WithTempoSync(PanelAmtKnob(1, 488, 100, 1000, 10, 1, 34, 1, FxDModPlacement{20, 21, 22, 488, 4, 1}), &kRate),
    PanelHorizontalSlideSwitch(0, 368, 38, 0, 32, FxValueMap::Switch),  // Sweep Mode: left half "LFO"
    SyncLed(),
    PanelLcd(0, 344, 126, 60, 0, 344, 126, 37, FxValueMap::NoteName),
};

const FxToolTipOffset kToolTips[] = {{32, 0, -11}, {33, 0, -4}, {34, 0, -4}, {35, 0, -9}, {36, 0, -4}, {37, 0, -9},
                                     {38, 0, -4},  {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}};

// Both layouts: "Zq4_Effect_Background_TalkingModulator".
const FxPanelTable kTable = MakePanelTable("CFx013ControlLayer", kControls, kToolTips, 10);

}  // namespace

CFx013ControlLayer::CFx013ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx013ControlLayer::Table() { return kTable; }

void CFx013ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index >= kSlot0Source && index <= kSlot0Value) {
        UpdateManualVoiceModRing(redraw);
        return;
    }
    CFxTableControlLayer::OnParameterChanged(index, value, redraw);
    if (index == kManualVoice)
        UpdateManualVoiceModRing(true);
}

void CFx013ControlLayer::UpdateManualVoiceModRing(bool redraw)
{
    auto* knob = GetPanelControlAs<CQelCtrlAmtKnob>(panel::kAmtKnob, 0);
    if (!knob)
        return;
    // Without an amount the ring shows nothing (source Off) or the whole travel.
    const float a = Param(kSlot0Source) == 0.0f ? 0.0f : 1.0f;
    const float d = Param(kSlot0Value);
    const int32_t marks[4][2] = {
        {CQelCtrlAmtKnob::kRangeStart, NormToStep(0.0f - a, 1001)},
        {CQelCtrlAmtKnob::kRangeEnd, NormToStep(a, 1001)},
        {CQelCtrlAmtKnob::kAmountStart, NormToStep(0.0f, 1001)},
        {CQelCtrlAmtKnob::kAmountEnd, NormToStep(a * d, 1001)},
    };
    for (const auto& mark : marks)
        knob->SetData(mark, redraw);
}

}  // namespace pelm::z4410::fx
