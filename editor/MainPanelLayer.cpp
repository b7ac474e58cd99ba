/*
 * Builds and runs the Halvo main panel. At creation it makes each knob, select knob, wheel,
 * switch, lamp, text field, keyboard and controller-number display from the panel tables, drawn
 * over the shared background skin. It also makes the base-note and ExtMod pop-up menus, whose item
 * texts come from the plug-in's value formatter. Each tick refreshes the controls, drives the four
 * indicator lamps from the engine's meter sums and hides the value display once the pointer leaves
 * the panel. Control reports are dispatched by tag: keyboard, wheel and switch become MIDI sent to
 * the plug-in, and the others become parameter edits; hovering a control moves the value display
 * above it.
 */
#include "editor/MainPanelLayer.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>

#include "editor/MainPanelTables.h"
#include "editor/ControllerNumberDisplay.h"
#include "editor/SynthEditorBase.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiTextField.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiSwitch.h"
#include "gui/GuiWheel.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "gui/SkinnedKeyboard.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

using namespace panel;

namespace {

constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 10;
constexpr int32_t kLedLit = 7;
// These are the two ExtMod page lamps; GetExtModPage reads the page from the first one's frame.
constexpr int32_t kLedPage1 = 12;
constexpr int32_t kLedPage2 = 13;
// This is the first of the four indicator lamps, which occupy lamp indexes 6 to 9 in
// SetIndicators.
constexpr int32_t kLedIndicators = 6;
constexpr int32_t kKnobMgFrequency = 33;
constexpr int32_t kParamMgFrequency = 21;
constexpr int32_t kParamMgTimes = 59;
// This is the parameter shown when the momentary switch reports.
constexpr int32_t kParamMomentarySwitch = 37;
// The value display sits this far above the control's anchor.
constexpr int32_t kValueDisplayRise = 72;
constexpr int32_t kFieldFontSize = 14;
constexpr int32_t kFieldTextRise = -2;

// Returns null for an index out of range on either side and for a slot not created yet or already
// freed, so callers need only one null check.
template <typename T, size_t N>
T* At(const std::array<std::unique_ptr<T>, N>& controls, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? controls[static_cast<size_t>(index)].get() : nullptr;
}

// Each existing control of the group, in index order.
template <typename T, size_t N, typename F>
void ForEach(const std::array<std::unique_ptr<T>, N>& controls, F&& f)
{
    for (const auto& control : controls)
        if (control)
            f(*control);
}

// A control's parameters for a place on the panel, drawn over the same
// place of the panel's background.
template <typename Param>
Param PlacedParam(int32_t x, int32_t y, GuiBitmap* background)
{
    Param param;
    param.x = x;
    param.y = y;
    param.background = background;
    param.backgroundX = x;
    param.backgroundY = y;
    return param;
}

}  // namespace

MainPanelLayer::MainPanelLayer() = default;

MainPanelLayer::~MainPanelLayer()
{
    // A panel deleted while still created (its editor never destroyed it)
    // must not leave controls pointing at it.
    if (IsCreated())
        Destroy();
    // Both helpers skip empty slots, so running them after Destroy has already freed everything
    // finds nothing to do.
    DestroyMenus();
    DestroyControls();
}

HalvoPlugin* MainPanelLayer::Plugin() const { return static_cast<HalvoPlugin*>(m_pPlugin); }

GuiKnob* MainPanelLayer::GetKnob(int32_t index) const { return At(m_knobs, index); }
GuiSelectKnob* MainPanelLayer::GetSelectKnob(int32_t index) const { return At(m_selectKnobs, index); }
GuiLed* MainPanelLayer::GetLed(int32_t index) const { return At(m_leds, index); }
GuiTextField* MainPanelLayer::GetField(int32_t index) const { return At(m_fields, index); }
ControllerNumberDisplay* MainPanelLayer::GetLearnDisplay(int32_t index) const { return At(m_learnDisplays, index); }

// The panel is on page 1 exactly when page 1's lamp exists and shows frame 0; a missing lamp reads
// as page 0.
int32_t MainPanelLayer::GetExtModPage() const
{
    const GuiLed* led = GetLed(kLedPage1);
    return led && led->GetValue() == 0 ? 1 : 0;
}

// ---- creation ----

void MainPanelLayer::Attach(GuiControl& control, int32_t cursor)
{
    // Registers the control without a redraw and gives it a cursor unless -1 is passed. The
    // listener makes its reports arrive in this layer's handlers.
    AddControl(&control, false);
    if (cursor >= 0)
        control.SetCursor(cursor);
    control.Show(false);
    control.SetListener(this);
}

bool MainPanelLayer::CreateControls()
{
    // Each failure throws a text that the catch below traces, and the method then returns false.
    // Controls already made stay in their slots until DestroyControls frees them.
    try {
        GuiBitmap* background = GetSharedSkin(kSkinBackground);
        GuiBitmap* charStrip = GetSharedSkin(kSkinCharWhite);

        for (int32_t i = 0; i < kKnobCount; ++i) {
            const KnobRecord& r = kKnobs[static_cast<size_t>(i)];
            auto param = PlacedParam<GuiKnobParam>(r.x, r.y, background);
            param.strip = GetSharedSkin(r.strip);
            param.frames = 128;
            param.reserved = 7;
            param.minimum = 0;
            // The range comes from the knob's table row; the bindings turn its reports into
            // normalised values over maximum + 1 steps.
            param.maximum = r.maximum;
            param.coarseStep = 10;
            auto& knob = m_knobs[static_cast<size_t>(i)];
            // A nothrow new leaves the slot null on allocation failure, and the check below turns
            // that into the thrown text.
            knob.reset(new (std::nothrow) GuiKnob);
            if (!knob || !knob->Create(&param, kTagKnob, i))
                throw "Failed to create a knob.";
            Attach(*knob, kCursorHand);
        }

        for (int32_t i = 0; i < kSelectKnobCount; ++i) {
            const SelectKnobRecord& r = kSelectKnobs[static_cast<size_t>(i)];
            auto param = PlacedParam<GuiSelectKnobParam>(r.x, r.y, background);
            param.strip = GetSharedSkin(kSkinSelectKnob);
            // Four positions, matching the four steps that the select-knob report and
            // SetParameterValue use for these knobs.
            param.positions = 4;
            param.reserved = 7;
            param.pixelsPerPosition = 16;
            param.startAngle = 135.0f;
            param.sweep = -90.0f;
            auto& knob = m_selectKnobs[static_cast<size_t>(i)];
            knob.reset(new (std::nothrow) GuiSelectKnob);
            if (!knob || !knob->Create(&param, kTagSelectKnob, i))
                throw "Failed to create a select knob.";
            Attach(*knob, kCursorHand);
        }

        {
            auto param = PlacedParam<GuiWheelParam>(kWheelX, kWheelY, background);
            param.strip = GetSharedSkin(kSkinWheel);
            param.frames = kWheelFrames;
            param.minimum = 0;
            param.maximum = kWheelMaximum;
            param.step = kWheelStep;
            param.restValue = kWheelRest;
            param.springBack = false;
            m_wheel.reset(new (std::nothrow) GuiWheel);
            if (!m_wheel || !m_wheel->Create(&param, kTagWheel, 0))
                throw "Failed to create a wheel.";
            m_wheel->SetReversed(true);
            m_wheel->SetVisibleHeight(kWheelVisibleHeight);
            Attach(*m_wheel, kCursorHand);
        }

        {
            auto param = PlacedParam<GuiSwitchParam>(kSwitchX, kSwitchY, background);
            param.strip = GetSharedSkin(kSkinMomentarySwitch);
            // There is a single position: the switch only reports press and release, which
            // OnControlValueChanged sends as channel pressure.
            param.positions = 1;
            m_switch.reset(new (std::nothrow) GuiSwitch);
            if (!m_switch || !m_switch->Create(&param, kTagSwitch, 0))
                throw "Failed to create a switch.";
            Attach(*m_switch, kCursorHand);
        }

        for (int32_t i = 0; i < kLedCount; ++i) {
            const LedRecord& r = kLeds[static_cast<size_t>(i)];
            auto param = PlacedParam<GuiLedParam>(r.x, r.y, background);
            param.width = r.width;
            param.strip = GetSharedSkin(r.strip);
            param.reserved = 7;
            param.frames = r.frames;
            auto& led = m_leds[static_cast<size_t>(i)];
            led.reset(new (std::nothrow) GuiLed);
            // Allocation and creation failures throw different texts, so the trace tells them
            // apart.
            if (!led)
                throw "Failed to allocate memory for a LED.";
            if (!led->Create(&param, kTagLed, i))
                throw "Failed to create a LED.";
            // Lamps get no cursor here; OnControlMouseMove gives them the hand only when their
            // table row asks for hover.
            Attach(*led, -1);
        }

        for (int32_t i = 0; i < kFieldCount; ++i) {
            const FieldRecord& r = kFields[static_cast<size_t>(i)];
            auto param = PlacedParam<GuiTextFieldParam>(r.x, r.y, background);
            param.width = r.width;
            param.glyphs = GetSharedSkin(r.glyphs);
            param.lines = 1;
            param.columns = r.columns;
            param.minimum = r.minimum;
            param.maximum = r.maximum;
            param.dragStep = 0;
            param.selectionColor = 0xFFFFFFFFu;
            param.backColor = 0;
            param.caretColor = 0xFF000000u;
            param.coarseDragFactor = r.coarseDrag;
            param.fineDragFactor = r.fineDrag;
            param.reserved1 = 1;
            auto& field = m_fields[static_cast<size_t>(i)];
            field.reset(new (std::nothrow) GuiTextField);
            if (!field)
                throw "Failed to allocate memory for a EditText.";
            if (!field->CreateColored(&param, kTagField, i))
                throw "Failed to create a EditText.";
            field->SetFontName("Arial");
            // Below the glyph height, so descenders stay inside the window.
            field->SetFontSize(kFieldFontSize);
            field->SetTextYOffset(kFieldTextRise);
            field->SetTextColor(0xFF000000u);
            field->SetHighlightColor(0);
            Attach(*field, kCursorHand);
            // Fields from index 5 on are disabled. Fields 0 and 1 report typed voice counts,
            // fields 2 to 4 open menus on a press, and fields 5 and 6 show parameters 82 and 83
            // from the plug-in.
            if (i >= 5)
                field->Disable(false);
        }

        // A pressed report with no page bits selects page 1: its lamp lights, and knobs 6 to 10
        // and field 2 are shown. It must run after the knobs and fields exist, since it hides and
        // shows them.
        SelectExtModPage(kGuiValuePressed);

        {
            GuiKeyboardParam param;
            param.x = kKeyboardX;
            param.y = kKeyboardY;
            param.keys = GetSharedSkin(kSkinKeyboard);
            param.keyCount = kKeyCount;
            param.segmentCount = kKeySegmentCount;
            param.segments = KeySegments();
            param.keyMap = KeyMap();
            param.baseNote = kBaseNote;
            m_keyboard.reset(new (std::nothrow) SkinnedKeyboard);
            if (!m_keyboard || !m_keyboard->Create(&param, kTagKeyboard, 0))
                throw "Failed to create keyboard.";
            Attach(*m_keyboard, -1);
        }

        for (int32_t i = 0; i < kLearnCount; ++i) {
            const LearnRecord& r = kLearnParamTable[static_cast<size_t>(i)];
            auto param = PlacedParam<ControllerNumberDisplayParam>(r.x, r.y, background);
            param.width = kLearnWidth;
            param.height = kLearnHeight;
            param.m_pBmpChar = charStrip;
            param.m_iNumColumns = kLearnColumns;
            param.spare1 = 5;
            param.spare2 = 2;
            param.frameColor = 0xFFFFFFFFu;
            param.steadyColor = 0x80000000u;
            param.blinkColor = 0x80FFFFFFu;
            auto& display = m_learnDisplays[static_cast<size_t>(i)];
            display.reset(new (std::nothrow) ControllerNumberDisplay);
            if (!display)
                throw "Failed to allocate memory for a Learn Control.";
            if (!display->Create(&param, kTagLearn, i))
                throw "Failed to create a Learn Control.";
            // The display is added directly rather than through Attach, so it gets no cursor and
            // no listener, and it starts hidden.
            AddControl(display.get(), false);
            display->Hide(false);
        }
    } catch (const char* text) {
        GuiTrace("MainPanelLayer::CreateControls() - %s", text);
        return false;
    }
    return true;
}

bool MainPanelLayer::CreateMenus()
{
    HalvoPlugin* plugin = Plugin();
    try {
        m_baseNoteMenu.reset(new (std::nothrow) GuiPopupMenu);
        if (!m_baseNoteMenu)
            throw "Out of memory.";
        if (!m_baseNoteMenu->Create())
            throw "Failed to create menu for base note.";
        m_extModMenu.reset(new (std::nothrow) GuiPopupMenu);
        if (!m_extModMenu)
            throw "Out of memory.";
        if (!m_extModMenu->Create())
            throw "Failed to create menu for ExtMod.";
        // Item texts are the plug-in's own value texts at each step.
        char text[64];
        // The ten base-note items are labelled with the plug-in's text for parameter 58 at
        // StepToNorm(i, 10, 0), and item ids are index + 1. The mutex is held only around each
        // formatting call, and without a plug-in the items get empty texts.
        for (int32_t i = 0; i < 10; ++i) {
            text[0] = 0;
            if (plugin) {
                std::lock_guard<PluginMutex> lock(plugin->GetMutex());
                plugin->FormatSynthParam(58, StepToNorm(i, 10, 0), text);
            }
            m_baseNoteMenu->InsertItem(i, static_cast<uint32_t>(i + 1), text, 0);
        }
        // The fifteen ExtMod items use parameter 42's texts. The same menu serves both source
        // fields, and SetGlobalValue later renames items 5 to 8 after controller names.
        for (int32_t i = 0; i < 15; ++i) {
            text[0] = 0;
            if (plugin) {
                std::lock_guard<PluginMutex> lock(plugin->GetMutex());
                plugin->FormatSynthParam(42, StepToNorm(i, 15, 0), text);
            }
            m_extModMenu->InsertItem(i, static_cast<uint32_t>(i + 1), text, 0);
        }
    } catch (const char* text) {
        GuiTrace("MainPanelLayer::CreateMenus() - %s", text);
        return false;
    }
    return true;
}

bool MainPanelLayer::OnCreate()
{
    try {
        // Controls come before menus; a failure in either returns false before the jack table is
        // handed over.
        if (!CreateControls())
            throw "Failed to call CreateControls().";
        if (!CreateMenus())
            throw "Failed to call CreateMenus().";
    } catch (const char* text) {
        GuiTrace("MainPanelLayer::OnCreate() - %s", text);
        return false;
    }
    // The editor gets the jack table only after a successful creation, and OnDestroy withdraws it.
    if (m_pEditor)
        m_pEditor->SetJackPositionTable(&kJackPositionTable);
    // Controller numbers are shown from the start when the plug-in's flag asks for it.
    if (m_pPlugin && m_pPlugin->IsShowControllerAssign())
        ShowControllerAssign();
    return true;
}

bool MainPanelLayer::OnDestroy()
{
    m_bFrozen = true;
    if (m_pEditor)
        m_pEditor->SetJackPositionTable(nullptr);
    DestroyMenus();
    // The controls are taken out of the layer before they are destroyed, so the layer keeps no
    // pointer to a freed control.
    RemoveAllControls();
    DestroyControls();
    return true;
}

void MainPanelLayer::DestroyControls()
{
    // Each call destroys and frees one slot and skips empty ones, so a second run of the method
    // has no effect.
    auto destroy = [](auto& control) {
        if (!control)
            return;
        control->Destroy();
        control.reset();
    };
    // The keyboard alone is removed from whichever layer still holds it before it is destroyed.
    if (m_keyboard) {
        if (GuiWindowLayer* layer = m_keyboard->GetLayer())
            layer->RemoveControl(m_keyboard.get());
        destroy(m_keyboard);
    }
    for (auto& c : m_fields) destroy(c);
    for (auto& c : m_leds) destroy(c);
    destroy(m_switch);
    destroy(m_wheel);
    for (auto& c : m_selectKnobs) destroy(c);
    for (auto& c : m_knobs) destroy(c);
    for (auto& c : m_learnDisplays) destroy(c);
}

void MainPanelLayer::DestroyMenus()
{
    // Both menus are handled in turn, and each is destroyed and freed only if it exists.
    for (auto* menu : {&m_extModMenu, &m_baseNoteMenu}) {
        if (!*menu)
            continue;
        (*menu)->Destroy();
        menu->reset();
    }
}

// ---- ExtMod pages ----

void MainPanelLayer::SelectExtModPage(uint32_t report)
{
    // Only presses change the page; releases are ignored.
    if (!(report & kGuiValuePressed))
        return;
    // The page is the report without its pressed bit: zero means page 1 and nonzero means page 2.
    // For example, a press of page 2's lamp reaches here carrying kLedLit (7), so p is 7 and page
    // 2's lamp is set to frame 7.
    const int32_t p = static_cast<int32_t>(report & ~kGuiValuePressed);
    if (GuiLed* led = GetLed(kLedPage1))
        led->SetValue(p == 0 ? kLedLit : 0, true);
    if (GuiLed* led = GetLed(kLedPage2))
        led->SetValue(p, true);
    // Page 1 shows knobs 6 to 10 and field 2, and page 2 shows knobs 11 to 15 and field 3. The
    // other group is hidden before the chosen one is shown.
    const int32_t shownFirst = p == 0 ? 6 : 11, hiddenFirst = p == 0 ? 11 : 6;
    GuiTextField* shownField = GetField(p == 0 ? 2 : 3);
    GuiTextField* hiddenField = GetField(p == 0 ? 3 : 2);
    for (int32_t i = 0; i < 5; ++i)
        if (GuiKnob* knob = GetKnob(hiddenFirst + i))
            knob->Hide(true);
    if (hiddenField) {
        hiddenField->Hide(true);
        hiddenField->Update(false, false);
    }
    for (int32_t i = 0; i < 5; ++i)
        if (GuiKnob* knob = GetKnob(shownFirst + i))
            knob->Show(true);
    if (shownField)
        shownField->Show(true);
    // One full refresh follows, which also repaints the page-2 label that DrawAll adds.
    RequestRefreshAll(false);
}

// ---- drawing and the tick ----

void MainPanelLayer::DrawAll()
{
    // Paints the background at its own size, then the page-2 label when that page is selected,
    // then the two effect slot images at the rectangles the editor gives. Without a draw context
    // nothing is drawn.
    GuiDrawContext* dc = GetContext();
    if (!dc)
        return;
    if (GuiBitmap* background = GetSharedSkin(kSkinBackground))
        dc->PutBitmap(0, 0, background->m_iWidth, background->m_iHeight, background, 0, 0);
    if (GetExtModPage() == 1)
        if (GuiBitmap* label = GetSharedSkin(kSkinExtModPage2Label))
            dc->PutBitmap(kExtModLabelX, kExtModLabelY, label->m_iWidth, label->m_iHeight, label, 0, 0);
    for (int32_t slot = 0; slot < 2; ++slot) {
        GuiBitmap* image = GetSharedSkin(slot == 0 ? kSkinFxSlot1 : kSkinFxSlot2);
        if (image && m_pEditor) {
            const FxSlotRect r = m_pEditor->GetFxSlotRect(slot);
            dc->PutBitmap(r.left, r.top, image->m_iWidth, image->m_iHeight, image, 0, 0);
        }
    }
    // The controller numbers as the plug-in's map has them now.
    ShowLearnTexts(0, kLearnCount);
    // The controls update after the images, so they land on top of the background.
    auto update = [](GuiControl& control) { control.Update(true, false); };
    ForEach(m_knobs, update);
    ForEach(m_selectKnobs, update);
    if (m_wheel)
        m_wheel->Update(true, false);
    if (m_switch)
        m_switch->Update(true, false);
    ForEach(m_leds, update);
    ForEach(m_fields, update);
    ForEach(m_learnDisplays, update);
    if (m_keyboard)
        m_keyboard->Update(true, false);
}

void MainPanelLayer::SetIndicators(int32_t frames[4])
{
    // A lamp is set only when its frame differs from the new one, so unchanged lamps are left
    // alone.
    for (int32_t k = 0; k < 4; ++k) {
        GuiLed* led = GetLed(kLedIndicators + k);
        if (led && led->GetValue() != frames[k])
            led->SetValue(frames[k], true);
    }
}

void MainPanelLayer::RefreshControls(int32_t elapsedMs)
{
    // The value display goes once the pointer has left the panel.
    GuiMouse* mouse = GuiGetMouse();
    // This step is skipped while any control holds the mouse capture, so the value display stays
    // during a drag even outside the panel.
    if (mouse && !mouse->GetCaptureHolder() && m_pEditor) {
        GuiPoint point;
        mouse->GetCursorPosition(&point);
        ScreenToLayer(&point);
        // The layer size is scaled before it is compared with the layer-space point. For example,
        // a 1000-pixel-wide layer at scale 1.5 accepts x from 0 to 1499.
        const float scale = m_pEditor->GetScale();
        const auto width = static_cast<int32_t>(static_cast<float>(GetLayerWidth()) * scale);
        const auto height = static_cast<int32_t>(static_cast<float>(GetLayerHeight()) * scale);
        if (point.x < 0 || point.x >= width || point.y < 0 || point.y >= height)
            m_pEditor->HideParameterValue();
    }

    auto refresh = [elapsedMs](GuiControl& control) { control.Refresh(elapsedMs); };
    ForEach(m_knobs, refresh);
    ForEach(m_selectKnobs, refresh);
    if (m_wheel)
        m_wheel->Refresh(elapsedMs);
    if (m_switch)
        m_switch->Refresh(elapsedMs);

    // Indicator lamps: the share of samples each engine status signal was on.
    float sums[4] = {};
    // n is the sample count behind the sums; it is zero without a plug-in or an engine.
    const float n = TakeMeterSums(sums);
    if (n > 0.0f) {
        int32_t frames[4];
        for (int32_t k = 0; k < 4; ++k)
            frames[k] = NormToStep(sums[k] / n, 8, 0);
        // Under tempo sync, lamp 0 uses its upper eight frames, offset by 8.
        if (m_tempoSync)
            frames[0] += 8;
        SetIndicators(frames);
    } else if (m_volume == 0.0f) {
        int32_t frames[4] = {m_tempoSync ? 8 : 0, 0, 0, 0};
        SetIndicators(frames);
    }

    ForEach(m_leds, refresh);
    ForEach(m_fields, refresh);
    ForEach(m_learnDisplays, refresh);
    if (m_keyboard)
        m_keyboard->Redraw();
}

float MainPanelLayer::TakeMeterSums(float* sums)
{
    auto* engine = m_pPlugin ? m_pPlugin->GetEngine() : nullptr;
    return engine ? engine->TakeMeterSums(sums) : 0.0f;
}

// ---- key display ----

void MainPanelLayer::ShowKeyDown(int32_t key)
{
    // The note is masked to 0..127 and the pressed bit is added; ShowKeyUp sends the bare note,
    // which shows the key released.
    if (m_keyboard)
        m_keyboard->SetValue(static_cast<int32_t>(static_cast<uint32_t>(key & 127) | kGuiValuePressed), true);
}

void MainPanelLayer::ShowKeyUp(int32_t key)
{
    if (m_keyboard)
        m_keyboard->SetValue(key & 127, true);
}

void MainPanelLayer::ShowAllKeysUp()
{
    if (!m_keyboard)
        return;
    // Each of the 128 notes is sent without the pressed bit.
    for (int32_t note = 0; note < 128; ++note)
        m_keyboard->SetValue(note, true);
}

// ---- MIDI from the panel ----

void MainPanelLayer::SendMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Without a plug-in the message is dropped; otherwise it goes through the plug-in's locked
    // MIDI entry.
    if (m_pPlugin)
        m_pPlugin->ReceiveMidiLocked(status, data1, data2);
}

void MainPanelLayer::OnControlValueChanged(GuiControl* control, int32_t value)
{
    if (!control)
        return;
    // A report packs the value into the low bits and the press state into kGuiValuePressed.
    const auto report = static_cast<uint32_t>(value);
    const bool pressed = (report & kGuiValuePressed) != 0;
    const int32_t index = control->GetIndex();
    switch (control->GetTag()) {
    case kTagKeyboard: {
        const uint32_t note = report & ~kGuiValuePressed;
        // A press sends velocity 127 and a release sends velocity 0, which MIDI treats as note
        // off; values of 128 and above are dropped.
        if (note < 128)
            SendMidi(0x90, static_cast<uint8_t>(note), pressed ? 127 : 0);
        break;
    }
    case kTagWheel: {
        // 0..1280 onto the modulation wheel; 1 is never sent, so the top reaches 127.
        const int32_t step = NormToStep(StepToNorm(value, kWheelMaximum + 1, 0), 127, 0);
        SendMidi(0xB0, 1, static_cast<uint8_t>(step == 0 ? 0 : step + 1));
        break;
    }
    case kTagSwitch:
        // Sends channel pressure of 127 while the switch is held and 0 when it is let go, then
        // shows the switch's parameter.
        SendMidi(0xD0, pressed ? 127 : 0, 0);
        ShowParameterValue(kParamMomentarySwitch);
        break;
    case kTagLed:
        // Page 1's lamp passes its own report. Page 2's lamp turns a value of 0 into kLedLit and
        // keeps the pressed bit, so pressing it selects page 2.
        if (index == kLedPage1) {
            SelectExtModPage(report);
        } else if (index == kLedPage2) {
            const uint32_t p = (report & ~kGuiValuePressed) == 0 ? kLedLit : 0;
            SelectExtModPage(p | (report & kGuiValuePressed));
        } else {
            // Every other lamp goes to the bindings, which act on presses of lamps 0 to 5 only.
            OnLedReport(index, report);
        }
        break;
    case kTagKnob:
        OnKnobReport(index, value);
        break;
    case kTagSelectKnob:
        if (const ControlParamRow* row = FindControlParamRow(kTagSelectKnob, index)) {
            // Select knobs send one of four steps to their row's parameter, which is then shown at
            // once.
            SendParam(row->param, StepToNorm(value, 4, 0));
            ShowParameterValue(row->param);
        }
        break;
    case kTagField:
        // Only the two voice-count fields report here; the menu fields act on the mouse press
        // instead.
        if (index == 0 || index == 1)
            OnVoiceFieldReport(index, value);
        break;
    default:
        break;
    }
}

// ---- hover ----

bool MainPanelLayer::OnControlMouseMove(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    if (!control)
        return false;
    const int32_t tag = control->GetTag();
    const ControlParamRow* row = FindControlParamRow(tag, control->GetIndex());
    int32_t parameter = -1;
    int32_t cursor = kCursorArrow;
    // Without a table row the cursor stays the arrow and the value display is hidden.
    if (row) {
        switch (tag) {
        case kTagKnob:
            // The MG knob names MG Times under tempo sync and MG Frequency otherwise, matching
            // what its reports edit.
            parameter = control->GetIndex() == kKnobMgFrequency ? (m_tempoSync ? kParamMgTimes : kParamMgFrequency)
                                                                : row->param;
            cursor = kCursorHand;
            break;
        case kTagSelectKnob:
        case kTagSwitch:
            parameter = row->param;
            cursor = kCursorHand;
            break;
        // The wheel gets the hand cursor but no value display.
        case kTagWheel:
            cursor = kCursorHand;
            break;
        default:  // LEDs and text fields
            // Lamps and fields take part only when their row's hover flag is set.
            if (row->hover) {
                parameter = row->param;
                cursor = kCursorHand;
            }
            break;
        }
    }
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(cursor);
    if (parameter >= 0 && row) {
        const GuiPoint offset = m_pEditor ? m_pEditor->GetPanelOffset() : GuiPoint{};
        // The display sits kValueDisplayRise above the row's anchor, shifted by the panel offset.
        // For example, an anchor at (400, 300) with no offset puts it at (400, 228).
        SetParameterValuePosition(offset.x + row->anchorX, offset.y + row->anchorY - kValueDisplayRise);
        ShowParameterValue(parameter);
    } else {
        ShowParameterValue(-1);
    }
    return false;
}

// ---- the layer's own mouse ----

bool MainPanelLayer::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // A double click is handled as a plain press of the base layer.
    return EditorLayer::OnLButtonDown(mouse, x, y, flags);
}

bool MainPanelLayer::OnLButtonUp(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    // The handler acts only when this layer holds the capture; it then lets the capture go and
    // takes the event.
    if (!mouse || mouse->GetCaptureHolder() != this)
        return false;
    mouse->ReleaseCapture();
    return true;
}

bool MainPanelLayer::OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    if (mouse && mouse->GetCaptureHolder() == this) {
        // The background is exactly as wide as the panel: it cannot be dragged
        // sideways, so the offset stays at 0.
        if (m_pEditor)
            m_pEditor->SetPanelOffset(0, 0);
        return true;
    }
    // A control that let an idle move through (or took none, being disabled)
    // still gets its hover.
    if (GuiControl* control = GetControlAt(x, y, true)) {
        GuiPoint point{x, y};
        // The point is made relative to the control's rectangle before the hover is worked out.
        OnControlMouseMove(control, point.x - control->GetRect().left, point.y - control->GetRect().top, flags);
        return false;
    }
    // Over no control, the cursor becomes the arrow and the value display is hidden.
    if (mouse)
        mouse->SetCursor(kCursorArrow);
    ShowParameterValue(-1);
    return false;
}

}  // namespace pelm::synth::halvo
