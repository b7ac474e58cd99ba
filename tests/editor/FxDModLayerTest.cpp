// The dynamic-modulation layer over a unit's panel, driven through the real
// window's mouse, keys and the scripted source menu: where it opens, what it
// shows, what each gesture writes to the unit and tells the host, and when
// the editor's tick closes, moves or rebinds it.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "FxEditorRig.h"
#include "effects/EffectTypeTable.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/DModLayer.h"
#include "gui/GuiButton.h"
#include "gui/GuiCharDisplay.h"
#include "gui/SkinnedTextField.h"

namespace halvo::test {
namespace {

using pelm::synth::EffectTypeTable;
using pelm::synth::fx::DModLayer;
using pelm::synth::fx::EffectSkinTable;

// Adds one for each recorded host call whose opcode matches, since the comparison yields 0 or 1;
// calls recorded before the last ClearRecords are not counted.
size_t CountCalls(MiniHost& host, VstInt32 opcode)
{
    size_t n = 0;
    for (const HostCall& call : host.Calls())
        n += call.opcode == opcode;
    return n;
}

// A null text gives an empty string, and only trailing spaces are cut, so a padded display text
// and an unpadded name compare equal while leading spaces still count.
std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Every test starts with the editors open and two ticks run, so the tests' own SetDModTarget and
// PlaceDModLayer requests are the first the editors see.
class FxDMod : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
        Tick();
    }
    // What a panel's amount knob asks for, then the tick that opens the layer.
    DModLayer* Open(int32_t unit, int32_t source, int32_t amount, int32_t value, int32_t x, int32_t y,
                            int32_t side)
    {
        // The target and the place only record a request: the layer is made or moved by the
        // following tick, so this returns null when that tick made none.
        FxEditor(unit)->SetDModTarget(source, amount, value);
        FxEditor(unit)->PlaceDModLayer(x, y, side);
        Tick();
        return FxEditor(unit)->GetDModLayer();
    }
    // These are the same target and place whose rect the first test checks, and the same target
    // the compressor's own amount knob asks for.
    DModLayer* OpenDryWet(int32_t unit = 0) { return Open(unit, 4, 5, 6, 57, 4, 1); }
    // A mouse event at a point of the open layer of unit 0 (view scale 0.5).
    void LayerMouse(InputKind kind, int32_t x, int32_t y, uint32_t flags = 0)
    {
        // Turns a point inside the layer into window coordinates: the layer rect is in view units,
        // so the sum is halved and rounded up, e.g. left 189 and x 20 give (189 + 20 + 1) / 2 =
        // 105.
        const GuiRect& r = FxEditor(0)->GetDModLayer()->GetRect();
        backend.InjectMouse(Window(), kind, (r.left + x + 1) / 2, (r.top + y + 1) / 2, flags);
    }
    void LayerClick(int32_t x, int32_t y, uint32_t flags = 0)
    {
        LayerMouse(InputKind::LButtonDown, x, y, flags);
        LayerMouse(InputKind::LButtonUp, x, y, flags);
    }
    // The source display pads its text, so both sides of each comparison go through Trimmed.
    std::string SourceText() { return Trimmed(FxEditor(0)->GetDModLayer()->GetSourceDisplay()->GetText()); }
    std::string AmountText()
    {
        // The field's data holds its text as a C string, which is what the layer shows, not the
        // field's integer value.
        return static_cast<const char*>(FxEditor(0)->GetDModLayer()->GetAmountField()->GetData());
    }
    std::string SourceName(int32_t source)
    {
        return fxprobe::DModSourceName(Unit(0), source);
    }
};

// Each row sets the layout through parameter 13 and opens the layer with or without an amount; an
// amount of -1 hides the field and selects another background picture.
TEST_F(FxDMod, TheDryWetLayerOpensBesideTheKnobWithTheBackgroundOfItsLayoutAndAmount)
{
    const struct {
        int32_t layout, amount, image;
        bool field;
    } rows[] = {{0, 5, 55, true}, {1, 5, 56, true}, {0, -1, 57, false}, {1, -1, 58, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.layout) + " " + std::to_string(row.amount));
        SetUnitParam(0, 13, static_cast<float>(row.layout));
        Tick();
        DModLayer* layer = Open(0, 4, row.amount, 6, 57, 4, 1);
        ASSERT_NE(layer, nullptr);
        // The second tick lets the layer finish the refresh its opening scheduled, so it is
        // checked in a settled state.
        Tick();
        // The rect is the same for every layout and amount.
        EXPECT_EQ(layer->GetRect(), (GuiRect{189, 1012, 189 + 200, 1012 + 182}));
        EXPECT_TRUE(layer->IsVisible());
        EXPECT_FALSE(layer->IsRefreshPending());
        EXPECT_EQ(layer->GetAmountField()->IsShown(), row.field);
        EXPECT_TRUE(layer->GetSourceDisplay()->IsShown());
        EXPECT_TRUE(layer->GetCloseBox()->IsShown());
        // Away from the controls the layer shows its background.
        GuiBitmap& picture = *layer->GetContext()->GetBitmap();
        // The three points lie away from every control, so each pixel there must come straight
        // from the chosen skin image.
        for (const GuiPoint p : {GuiPoint{190, 40}, GuiPoint{100, 130}, GuiPoint{8, 176}})
            EXPECT_EQ(guitest::PixelAt(picture, p.x, p.y), guitest::PixelAt(*EffectSkinTable::Get(row.image), p.x, p.y))
                << p.x << "," << p.y;
        // Dropping the request closes the layer at the tick, so the next row opens a fresh one.
        FxEditor(0)->SetDModWanted(false);
        Tick();
        EXPECT_EQ(FxEditor(0)->GetDModLayer(), nullptr);
    }
}

TEST_F(FxDMod, AChosenSourceIsStoredWithoutTellingTheHostAndShownAtTheNextTick)
{
    const struct {
        int32_t item;
        float stored;
    } rows[] = {{0, 0.0f}, {6, 0.5f}, {12, 1.0f}};  // the unit keeps the source on its 13 steps
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        SetUnitParam(0, 4, 0.25f);  // source 3
        DModLayer* layer = OpenDryWet();
        ASSERT_NE(layer, nullptr);
        Tick();
        host->ClearRecords();
        // Menu ids are one-based, so id item + 1 picks the given entry when the click opens the
        // menu.
        menus.ChooseId(static_cast<uint32_t>(row.item + 1));
        // The point 20,90 of the layer is over the source display, whose click opens the source
        // menu.
        LayerClick(20, 90);
        const auto shown = menus.Shown();
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(shown.back().items.size(), 13u);
        for (size_t i = 0; i < 13; ++i)
            EXPECT_EQ(shown.back().items[i].checked, i == 3) << "only the current source is checked";
        // The source is written while the click is handled, before any tick, yet no automation
        // reaches the host.
        EXPECT_NEAR(UnitParam(0, 4), row.stored, 1e-6f);
        EXPECT_EQ(CountAutomations(*host, HostParam(0, 4)), 0u);
        Tick();
        EXPECT_EQ(SourceText(), Trimmed(SourceName(row.item).c_str()));
    }
    // Nothing chosen: nothing changes.
    menus.Dismiss();
    LayerClick(20, 90);
    EXPECT_EQ(UnitParam(0, 4), 1.0f);

    // The host saves the source with the bank although it was never told.
    const std::vector<uint8_t> bank = host->GetChunk(false);
    SetUnitParam(0, 4, 0.0f);
    ASSERT_NE(host->SetChunk(bank, false), 0);
    EXPECT_EQ(UnitParam(0, 4), 1.0f);
}

TEST_F(FxDMod, ARenamedControllerSourceShowsItsNewNameAtTheNextTick)
{
    SetUnitParam(0, 4, 1.0f);  // source 12: the controller of CC4
    DModLayer* layer = OpenDryWet();
    ASSERT_NE(layer, nullptr);
    Tick();
    const std::string before = SourceText();
    EXPECT_EQ(before, Trimmed(SourceName(12).c_str()));
    // Switches controller 3 between 7 and 10, picking whichever it is not now, so the name of
    // source 12 must change.
    fxprobe::SetDModController(Unit(0), 3, fxprobe::DModController(Unit(0), 3) == 7 ? 10 : 7);
    // Guards the test: had the name stayed the same, the later check would prove nothing.
    ASSERT_NE(Trimmed(SourceName(12).c_str()), before);
    // The layer picks up the new name only at the tick; nothing in the rename touches it directly.
    Tick();
    EXPECT_EQ(SourceText(), Trimmed(SourceName(12).c_str()));
}

TEST_F(FxDMod, TheAmountIsDraggedTypedAndRevertedThroughAutomationWithoutGestureBrackets)
{
    const struct {
        const char* name;
        std::function<void()> gesture;
        float written;
        const char* text;
        // A written value of -1, -2 or -3 selects a special check below; a null text or a value of
        // -1 makes the expected text and value be derived from what was written.
        int32_t value;
    } rows[] = {
        {"a drag up", [this] {
             // Moving up 40 layer units is 20 window pixels, which must raise the amount above its
             // start of 0.3.
             LayerMouse(InputKind::LButtonDown, 100, 160);
             LayerMouse(InputKind::MouseMove, 100, 120);
             LayerMouse(InputKind::LButtonUp, 100, 120);
         }, -1.0f, nullptr, -1},
        {"a typed decimal", [this] {
             // The double click starts text entry; End followed by thirteen Backspaces clears
             // whatever text the field holds.
             LayerMouse(InputKind::LButtonDblClk, 100, 160);
             Key(0x23);  // End
             for (int i = 0; i < 13; ++i)
                 Key(0x08);  // Backspace
             Type("0.5");
             // Enter commits the typed text.
             Key(0x0D);
         }, 0.5f, "0.50", 50},
        {"a typed value above 1, clamped by the unit", [this] {
             LayerMouse(InputKind::LButtonDblClk, 100, 160);
             Key(0x23);
             for (int i = 0; i < 13; ++i)
                 Key(0x08);
             Type("7.25");
             Key(0x0D);
         }, 1.0f, "1.00", 100},
        {"a sign alone, letters refused: 0", [this] {
             LayerMouse(InputKind::LButtonDblClk, 100, 160);
             Key(0x23);
             for (int i = 0; i < 13; ++i)
                 Key(0x08);
             Type("-x9");  // only "-9" gets in? letters never do
             Key(0x0D);
         }, -2.0f, nullptr, -1},
        {"Ctrl+click reverts to the stored program", [this] {
             // With Ctrl held, a click on the field restores the stored program's amount instead
             // of starting an edit.
             LayerClick(100, 160, kCtrl);
         }, -3.0f, nullptr, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from 0.3, so a drag must show a rise and a revert a known jump.
        SetUnitParam(0, 5, 0.3f);
        DModLayer* layer = OpenDryWet();
        ASSERT_NE(layer, nullptr);
        Tick();
        host->ClearRecords();
        row.gesture();
        // A gesture that left the field editing is committed here, so the tick below sees the
        // final value.
        if (layer->GetAmountField()->IsEditing())
            layer->GetAmountField()->EndEdit();
        Tick();
        const float now = UnitParam(0, 5);
        // The sentinels pick the check: -1 only demands a rise onto the field's 0.01 grid, -2
        // demands 0 and -3 the stored program's value.
        if (row.written == -1.0f) {
            EXPECT_GT(now, 0.3f);
            EXPECT_NEAR(now * 100.0f, std::round(now * 100.0f), 1e-3f) << "on the field's grid";
        } else if (row.written == -2.0f) {
            EXPECT_EQ(now, 0.0f) << "\"-9\" or \"-\" both clamp to 0";
        } else if (row.written == -3.0f) {
            EXPECT_EQ(now, fxprobe::StoredParam(Unit(0), 5));
        } else {
            EXPECT_FLOAT_EQ(now, row.written);
        }
        // Every gesture is sent as automation alone, without BeginEdit or EndEdit brackets around
        // it.
        EXPECT_GE(CountAutomations(*host, HostParam(0, 5)), 1u);
        EXPECT_EQ(CountCalls(*host, audioMasterBeginEdit), 0u);
        EXPECT_EQ(CountCalls(*host, audioMasterEndEdit), 0u);
        char expected[16];
        // For rows without a fixed text the field must show the value as "%4.2f", so 0.3 shows
        // "0.30".
        std::snprintf(expected, sizeof expected, "%4.2f", static_cast<double>(now));
        EXPECT_EQ(AmountText(), row.text ? row.text : expected);
        EXPECT_EQ(layer->GetAmountField()->GetValue(),
                  row.value >= 0 ? row.value : static_cast<int32_t>(std::trunc((now + 0.005f) * 100.0f)));
        FxEditor(0)->SetDModWanted(false);
        Tick();
    }
}

TEST_F(FxDMod, TheCloseBoxClosesAtTheNextTickButCtrlClickOnItDoesNothing)
{
    SetUnitParam(0, 5, 0.3f);
    ASSERT_NE(OpenDryWet(), nullptr);
    Tick();
    host->ClearRecords();
    // The box at 8,8 is the close box; holding Ctrl makes the click do nothing, not even the
    // revert other controls get.
    LayerClick(8, 8, kCtrl);
    Tick();
    ASSERT_NE(FxEditor(0)->GetDModLayer(), nullptr);
    EXPECT_TRUE(host->Automations().empty());

    // A click on the layer's background never reaches the panel under it.
    const uint32_t panelBefore = FxPanel(0)->GetEffectId();
    // The layer takes this click itself: the panel beneath opens no menu and keeps its effect.
    LayerClick(150, 40);
    EXPECT_TRUE(menus.Shown().empty());
    EXPECT_EQ(FxPanel(0)->GetEffectId(), panelBefore);

    // A plain click only drops the request; the layer stays until the tick.
    LayerClick(8, 8);
    EXPECT_TRUE(FxEditor(0)->GetDModLayer() != nullptr) << "it goes at the tick";
    Tick();
    EXPECT_EQ(FxEditor(0)->GetDModLayer(), nullptr);
    EXPECT_FALSE(FxEditor(0)->IsDModWanted());
}

TEST_F(FxDMod, ATypeChangeClosesTheLayerAndCancelsItsSourceMenu)
{
    SetUnitParam(0, 4, 0.25f);
    ASSERT_NE(OpenDryWet(), nullptr);
    Tick();
    // The next shown menu now blocks until it is cancelled, so the click below cannot return
    // before the type change.
    menus.WaitForCancel();
    // Stands in for the host: once the menu is up it writes the effect type through parameter 15,
    // which cancels the menu.
    std::thread hostThread([&] {
        while (!menus.IsShowing())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SetUnitParam(0, 15, TypeValue(5));
    });
    // The menu holds until it is cancelled: the click returning shows the cancel.
    LayerClick(20, 90);
    // By now the click has returned, so the cancel has been seen, but the layer itself still waits
    // for the tick.
    hostThread.join();
    EXPECT_NE(FxEditor(0)->GetDModLayer(), nullptr) << "it goes at the tick";
    Tick();
    EXPECT_EQ(FxEditor(0)->GetDModLayer(), nullptr);
    EXPECT_FALSE(FxEditor(0)->IsDModWanted());
}

TEST_F(FxDMod, AnotherAmountKnobRetargetsAndMovesTheOpenLayer)
{
    DModLayer* layer = OpenDryWet();
    ASSERT_NE(layer, nullptr);
    Tick();
    ASSERT_TRUE(layer->GetAmountField()->IsShown());
    // A second amount knob, with no amount parameter and placed on the other side, reuses the open
    // layer.
    FxEditor(0)->SetDModTarget(16, -1, 18);
    FxEditor(0)->PlaceDModLayer(798, 4, 0);
    // Unlike a first opening, moving an open layer happens inside PlaceDModLayer, without waiting
    // for a tick.
    EXPECT_EQ(FxEditor(0)->GetDModLayer(), layer) << "the same layer, moved at once";
    // With side 0 the layer's left edge is 196 left of the requested x, offset by 72: 72 + 798 -
    // 196 = 674.
    EXPECT_EQ(layer->GetRect().left, 72 + 798 - 196);
    int32_t source = 0, amount = 0, value = 0;
    layer->GetParams(&source, &amount, &value);
    EXPECT_EQ(source, 16);
    EXPECT_EQ(amount, -1);
    EXPECT_EQ(value, 18);
    // An amount of -1 hides the field as soon as the target changes, before any tick.
    EXPECT_FALSE(layer->GetAmountField()->IsShown());
    Tick();
    EXPECT_EQ(FxEditor(0)->GetDModLayer(), layer);
    // After the tick the source display is bound to parameter 16, while the hidden amount field
    // and the close box are bound to none.
    EXPECT_EQ(layer->GetParamIndex(DModLayer::kSourceKind, 0), 16);
    EXPECT_EQ(layer->GetParamIndex(DModLayer::kAmountKind, 0), -1);
    EXPECT_EQ(layer->GetParamIndex(DModLayer::kCloseKind, 0), -1);
    // Closing the editor destroys the layer at once.
    host->Dispatch(effEditClose);
    EXPECT_EQ(FxEditor(0)->GetDModLayer(), nullptr);
}

// The layer open over each slot's panel; the pictures go to HALVO_SCREENSHOT_DIR.
TEST_F(FxDMod, TheLayerIsDrawnOverThePanelInTheWindow)
{
    // Parameter 4 at 1 / 12 selects source 1; 0.37 is the amount the field must show as "0.37".
    SetUnitParam(0, 4, 1.0f / 12.0f);
    SetUnitParam(0, 5, 0.37f);
    SetUnitParam(1, 4, 0.5f);
    ASSERT_NE(OpenDryWet(0), nullptr);
    // Unit 1 gets a layer without an amount field, so both variants appear in the pictures.
    ASSERT_NE(Open(1, 4, -1, 6, 57, 4, 1), nullptr);
    Tick();
    Tick();
    EXPECT_EQ(AmountText(), "0.37");
    guitest::SaveScreenshot(Picture(), "fx_dmod_layer.png");
    GuiBitmap shot;
    WindowPicture(shot);
    guitest::SaveScreenshot(shot, "fx_dmod_layer_window.png");
}

}  // namespace
}  // namespace halvo::test

namespace halvo::test {
namespace {

// How the layer fails to come up: not made, thrown while made, or refused by its creation.
enum class DModFailure { None, Throw, Refuse };
// Read by FailingDModEditor each time a layer is to be made; each test row sets it before its
// tick.
DModFailure g_dmodFailure = DModFailure::None;

// Stands for a layer whose creation refuses after building its controls, so the editor must remove
// controls that already exist.
class RefusingDModLayer : public DModLayer {
public:
    using DModLayer::DModLayer;
    // Its controls are made, then the creation answers false.
    bool OnCreate() override
    {
        DModLayer::OnCreate();
        return false;
    }
};

// Replaces only the layer factory: None returns no layer, Throw throws bad_alloc and Refuse
// returns a RefusingDModLayer.
class FailingDModEditor : public EffectUnitEditor {
public:
    using EffectUnitEditor::EffectUnitEditor;
    std::unique_ptr<DModLayer> MakeDModLayer() override
    {
        switch (g_dmodFailure) {
        case DModFailure::None: return nullptr;
        case DModFailure::Throw: throw std::bad_alloc();
        case DModFailure::Refuse: return std::make_unique<RefusingDModLayer>(GetUnit(), 0, *this);
        }
        return nullptr;
    }
};

// Handed to the plugin entry as the fx editor factory, so the editors it makes use the failing
// layer factory.
pelm::synth::FxEditorPort* MakeFailingDModEditor(FxUnit& unit) { return new FailingDModEditor(unit); }

AEffect* FailingDModEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditors(host, &pelm::synth::halvo::CreateHalvoEditor,
                                                            &MakeFailingDModEditor);
}

TEST_F(FxEditorRig, ALayerThatCannotBeMadeIsDroppedWithItsRequest)
{
    OpenEditors(&FailingDModEntry);
    Tick();
    Tick();
    // The window's layer count before any request, which each failure must leave unchanged.
    const int32_t layers = editor->GetLayerCount();
    for (DModFailure failure : {DModFailure::None, DModFailure::Throw, DModFailure::Refuse}) {
        SCOPED_TRACE(static_cast<int>(failure));
        g_dmodFailure = failure;
        FxEditor(0)->SetDModTarget(4, 5, 6);
        FxEditor(0)->PlaceDModLayer(57, 4, 1);
        // The request is pending before the tick, so the check after it shows that the failure
        // itself cleared it.
        ASSERT_TRUE(FxEditor(0)->IsDModWanted());
        Tick();
        EXPECT_EQ(FxEditor(0)->GetDModLayer(), nullptr);
        EXPECT_FALSE(FxEditor(0)->IsDModWanted()) << "the request goes with the layer";
        EXPECT_EQ(editor->GetLayerCount(), layers) << "nothing is left in the window";
        // A further tick shows the failure leaves nothing that breaks the panel's own updates.
        Tick();
        EXPECT_NE(FxPanel(0), nullptr) << "the panel goes on";
    }
    // Resets the global so the choice does not carry into later tests.
    g_dmodFailure = DModFailure::None;
}

}  // namespace
}  // namespace halvo::test
