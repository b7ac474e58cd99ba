/*
 * Builds the global page's nineteen text fields, eight buttons and two pop-up menus (user scale
 * and scale key) in OnCreate, using coordinate tables, and takes them down again in OnDestroy or
 * the destructor. The user's drags, typed text, button releases and menu picks arrive through the
 * listener callbacks. They are turned from control units (hundredths of a hertz, tenths of a cent,
 * menu positions) into normalised values and sent with SendGlobal. Reports come back through
 * ShowGlobalValue and SetGlobalValue, which read the plug-in's display text under its mutex and
 * put it into the control found by offset from the global index. Each control's index is also its
 * role, so the header's role constants and the global index constants here must stay in step.
 */
#include "editor/GlobalSettingsLayer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "editor/TypedNumbers.h"
#include "editor/SynthEditorBase.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

namespace {

// The tag tells the shared listener callbacks which kind of control reported; the control's index,
// given at creation, then picks its role.
constexpr int32_t kTagField = GuiTag('e', 't', 'x', 't');
constexpr int32_t kTagButton = GuiTag('b', 't', 'n', ' ');
constexpr int32_t kTagSlider = GuiTag('s', 'l', 'i', 'd');
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 10;

// Global parameters the page edits.
constexpr int32_t kGlobalMasterTune = 0;
// Global indices are paired by offset with the controls: notes 2..13 with fields 7..18, receive
// filters 14..16 with buttons 4..6, sources 22..25 with fields 0..3, and polarities 26..29 with
// buttons 0..3.
constexpr int32_t kGlobalScale = 1;
constexpr int32_t kGlobalFirstNote = 2;
constexpr int32_t kGlobalLastNote = 13;
constexpr int32_t kGlobalFirstReceive = 14;
constexpr int32_t kGlobalLastReceive = 16;
constexpr int32_t kGlobalFirstSource = 22;
constexpr int32_t kGlobalLastSource = 25;
constexpr int32_t kGlobalFirstPolarity = 26;
constexpr int32_t kGlobalLastPolarity = 29;
constexpr int32_t kGlobalScaleKey = 30;

// Normalised 0 and 1 map to 420 and 460 Hz. The tune field holds hundredths, hence its range
// 42000..46000 and 0.5 showing as 44000.
constexpr float kLowestTune = 420.0f, kHighestTune = 460.0f;
constexpr int32_t kKeyCount = 12;  // the plug-in's kScaleCount scales
// With these, NormToStep gives cent offsets of -99..99. The note fields hold tenths of a cent,
// hence the times 10 and their range -990..990.
constexpr int32_t kCentSteps = 199, kCentOffset = -99;
// Controller steps run 0..127; a step above 95 counts as no controller when the menu marks the
// current choice.
constexpr int32_t kControllerSteps = 128;
constexpr int32_t kLastSourceController = 95;
// Scale steps from 3 up are user scales, the only ones whose notes accept a double-click edit.
constexpr int32_t kFirstUserScale = 3;
// The display texts are read into buffers of this size, so the source
// names come in their long form ("CC 1:Modulation").
constexpr int32_t kDisplayTextSize = 24;
// The table's character height is scaled to the field's text.
constexpr int32_t kCharHeight = 24 * 8 / 10;

// A field's page position and size, its column count, the value range it drags within, and its
// back colour.
struct FieldRecord {
    int32_t x, y, width, height;
    int32_t columns;
    int32_t minimum, maximum;
    uint32_t backColor;
};

constexpr FieldRecord kSourceField{124, 352, 330, 44, 20, 0, 95, 0xFFFFFFFFu};
// Vertical distance between source rows: source 2 sits at y = 352 + 2 * 174 = 700.
constexpr int32_t kSourceRowStep = 174;

// Layout by field index: 0..3 are the source rows; 4..6 are master tune, scale and key; 7..18 are
// the twelve notes placed on the keyboard picture, with sharps on the upper row. Index 8 gives
// note 1, C#, at x 1444, y 682.
FieldRecord FieldRecordOf(int32_t index)
{
    static constexpr int32_t kNoteX[12] = {1404, 1444, 1484, 1524, 1564, 1644, 1684, 1724, 1764, 1804, 1844, 1884};
    static constexpr bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    if (index < 4) {
        FieldRecord r = kSourceField;
        r.y += index * kSourceRowStep;
        return r;
    }
    switch (index) {
    case 4: return {1664, 298, 324, 44, 16, 42000, 46000, 0xFFFFFFFFu};
    case 5: return {1664, 398, 324, 44, 12, 0, 15, 0xFFFFFFFFu};
    case 6: return {1664, 498, 324, 44, 2, 0, 15, 0xFFFFFFFFu};
    default: {
        const int32_t note = index - GlobalSettingsLayer::kFirstNoteField;
        return {kNoteX[note], kSharp[note] ? 682 : 790, 70, 40, 3, -990, 990, 0};
    }
    }
}

struct ButtonRecord {
    int32_t x, y;
    int32_t backgroundX, backgroundY;
    int32_t frames;
};

// Polarity buttons 0..3 share the source rows' y, and receive buttons 4..6 take their own rows.
// The last index is the close button, drawn at y 86 with its background read from y 60. Index 5
// gives y 398.
ButtonRecord ButtonRecordOf(int32_t index)
{
    if (index < 4) {
        const int32_t y = 352 + index * kSourceRowStep;
        return {596, y, 596, y, 2};
    }
    if (index < 7) {
        static constexpr int32_t kY[3] = {300, 398, 500};
        return {1120, kY[index - 4], 1120, kY[index - 4], 2};
    }
    return {1848, 86, 1848, 60, 1};
}

// Two characters each, with a trailing space on natural keys so every name has the same width.
const char* const kKeyNames[kKeyCount] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

// Bounds-checked lookup: an index below 0 or at N gives null, as does a slot whose control was
// never created.
template <typename T, size_t N>
T* At(const std::array<std::unique_ptr<T>, N>& controls, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? controls[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace

GlobalSettingsLayer::GlobalSettingsLayer() = default;

// Destroy handles a page that is still created. The two calls after it skip slots that are already
// empty, so running them after OnDestroy has emptied the slots does nothing.
GlobalSettingsLayer::~GlobalSettingsLayer()
{
    if (IsCreated())
        Destroy();
    DestroyMenus();
    DestroyControls();
}

GuiTextField* GlobalSettingsLayer::GetField(int32_t index) const { return At(m_fields, index); }
GuiButton* GlobalSettingsLayer::GetButton(int32_t index) const { return At(m_buttons, index); }

// ---- creation ----

bool GlobalSettingsLayer::OnCreate()
{
    try {
        // Controls come before menus. Each helper undoes its own partial work before reporting
        // failure, so only the trace is left to do here.
        if (!CreateControls())
            throw "Failed to create controls.";
        if (!CreateMenus())
            throw "Faield to create menus.";
    } catch (const char* text) {
        GuiTrace("GlobalSettingsLayer::OnCreate() - %s", text);
        return false;
    }
    return true;
}

bool GlobalSettingsLayer::OnDestroy()
{
    RemoveAllControls();
    DestroyMenus();
    DestroyControls();
    return true;
}

// On any failure, every control added so far is removed from the layer and destroyed, leaving no
// half-built page.
bool GlobalSettingsLayer::CreateControls()
{
    try {
        // Any of these may be null when the shared set is not loaded or an image has no width;
        // they are passed on as they are.
        GuiBitmap* background = GetSharedSkin(GetBackgroundSkin());
        GuiBitmap* chars = GetSharedSkin(GetCharSkin());
        GuiBitmap* invertChars = GetSharedSkin(GetInvertCharSkin());
        for (int32_t i = 0; i < kFieldCount; ++i) {
            const FieldRecord r = FieldRecordOf(i);
            GuiTextFieldParam param;
            param.x = r.x;
            param.y = r.y;
            param.width = r.width;
            param.height = r.height;
            param.glyphs = chars;
            param.background = background;
            param.backgroundX = r.x;
            param.backgroundY = r.y;
            param.glyphHeight = kCharHeight;
            param.lines = 1;
            param.columns = r.columns;
            param.minimum = r.minimum;
            param.maximum = r.maximum;
            // One drag step is 10 field units: 0.1 Hz on the tune field, one cent on a note field.
            param.dragStep = 10;
            param.reservedImage = invertChars;
            param.selectionColor = 0xFFFFFFFFu;
            param.backColor = r.backColor;
            auto& field = m_fields[static_cast<size_t>(i)];
            // nothrow new, so a failed allocation shows up as a null slot, caught by the same test
            // as a failed Create.
            field.reset(new (std::nothrow) GuiTextField);
            if (!field || !field->Create(&param, kTagField, i))
                throw "Failed to create EditText.";
            AddControl(field.get(), false);
            field->SetCursor(kCursorHand);
            field->Show(false);
            field->SetListener(this);
            // Notes start in the editable colour; a later scale report greys them under a fixed
            // scale.
            field->SetTextColor(i < kFirstNoteField ? kFieldTextColor : kNoteTextColor);
            field->SetFontName("Arial");
            field->SetAlignment(1);
        }

        std::vector<int32_t> skins;
        GetButtonSkins(skins);
        // Three strips are indexed below; fewer fails the whole creation.
        if (skins.size() < 3)
            throw "Failed to create button.";
        for (int32_t i = 0; i < kButtonCount; ++i) {
            const ButtonRecord r = ButtonRecordOf(i);
            GuiButtonParam param;
            param.x = r.x;
            param.y = r.y;
            // Polarity buttons take skins[2], receive buttons skins[0] and the close button
            // skins[1].
            param.strip = GetSharedSkin(i < kFirstReceiveButton ? skins[2] : (i < kCloseButton ? skins[0] : skins[1]));
            param.background = background;
            param.backgroundX = r.backgroundX;
            param.backgroundY = r.backgroundY;
            param.frames = r.frames;
            auto& button = m_buttons[static_cast<size_t>(i)];
            button.reset(new (std::nothrow) GuiButton);
            if (!button)
                throw "Out of memory for button.";
            if (!button->Create(&param, kTagButton, i))
                throw "Failed to create button.";
            AddControl(button.get(), false);
            button->Show(false);
            button->SetListener(this);
        }
    } catch (const char* text) {
        GuiTrace("GlobalSettingsLayer::CreateControls() - %s", text);
        RemoveAllControls();
        DestroyControls();
        return false;
    }
    return true;
}

bool GlobalSettingsLayer::CreateMenus()
{
    try {
        // Item ids are position + 1, so id 0 stays free for a menu closed without a choice.
        m_userScaleMenu.reset(new (std::nothrow) GuiPopupMenu);
        if (!m_userScaleMenu)
            throw "Out of memory for user scale menu.";
        if (!m_userScaleMenu->Create())
            throw "Failed to create user scale menu.";
        for (int32_t i = 0; i < kScaleCount; ++i) {
            char name[33] = {};
            SynthPluginBase::GetScaleName(static_cast<uint32_t>(i), name, 32);
            m_userScaleMenu->InsertItem(i, static_cast<uint32_t>(i + 1), name, 0);
        }
        m_scaleKeyMenu.reset(new (std::nothrow) GuiPopupMenu);
        if (!m_scaleKeyMenu)
            throw "Out of memory for scale key menu.";
        if (!m_scaleKeyMenu->Create())
            throw "Failed to create scale key menu.";
        for (int32_t i = 0; i < kKeyCount; ++i)
            m_scaleKeyMenu->InsertItem(i, static_cast<uint32_t>(i + 1), kKeyNames[i], 0);
    } catch (const char* text) {
        GuiTrace("GlobalSettingsLayer::CreateMenus() - %s", text);
        DestroyMenus();
        return false;
    }
    return true;
}

void GlobalSettingsLayer::DestroyControls()
{
    // Generic lambda used for both fields and buttons: each slot is destroyed once and emptied, so
    // a second pass finds nothing.
    auto destroy = [](auto& control) {
        if (!control)
            return;
        control->Destroy();
        control.reset();
    };
    for (auto& field : m_fields) destroy(field);
    for (auto& button : m_buttons) destroy(button);
}

void GlobalSettingsLayer::DestroyMenus()
{
    // Walks pointers to both members, so the same steps reset each one in place.
    for (auto* menu : {&m_scaleKeyMenu, &m_userScaleMenu}) {
        if (!*menu)
            continue;
        (*menu)->Destroy();
        menu->reset();
    }
}

// ---- drawing and the tick ----

void GlobalSettingsLayer::RefreshControls(int32_t elapsedMs)
{
    // Slots can be empty after a failed creation, so each is checked before the tick is passed on.
    for (auto& field : m_fields)
        if (field)
            field->Refresh(elapsedMs);
    for (auto& button : m_buttons)
        if (button)
            button->Refresh(elapsedMs);
}

void GlobalSettingsLayer::DrawAll()
{
    // Nothing is drawn without a draw context.
    GuiDrawContext* dc = GetContext();
    if (!dc)
        return;
    // The whole background is copied first, then every control repaints over it.
    if (GuiBitmap* background = GetSharedSkin(GetBackgroundSkin()))
        dc->PutBitmap(0, 0, background->m_iWidth, background->m_iHeight, background, 0, 0);
    for (auto& field : m_fields)
        if (field)
            field->Update(true, false);
    for (auto& button : m_buttons)
        if (button)
            button->Update(true, false);
}

// ---- the plug-in's values onto the page ----

float GlobalSettingsLayer::ReadGlobal(int32_t index) const
{
    // Returns 0 when no plug-in is attached.
    if (!m_pPlugin)
        return 0.0f;
    std::lock_guard<PluginMutex> lock(m_pPlugin->GetMutex());
    return m_pPlugin->GetGlobalParam(index);
}

void GlobalSettingsLayer::ReadGlobalText(int32_t index, char* text, int32_t size) const
{
    // The buffer is zeroed and the plug-in is given size - 1 bytes, so the last byte stays a
    // terminator. Without a plug-in the text stays empty.
    std::memset(text, 0, static_cast<size_t>(size));
    if (!m_pPlugin)
        return;
    std::lock_guard<PluginMutex> lock(m_pPlugin->GetMutex());
    m_pPlugin->GetGlobalParamDisplay(index, text, size - 1);
}

void GlobalSettingsLayer::SendGlobal(int32_t index, float value)
{
    // Without a plug-in the value is dropped.
    if (m_pPlugin)
        m_pPlugin->SetGlobalParamLocked(index, value);
}

// Reads the scale's current step from the plug-in rather than from any field.
bool GlobalSettingsLayer::IsUserScale() const { return NormToStep(ReadGlobal(kGlobalScale), kScaleCount, 0) >= kFirstUserScale; }

void GlobalSettingsLayer::EndFieldEdit(GuiTextField* field)
{
    // Only a field that is being edited has its edit ended; others are left alone.
    if (field && field->IsEditing())
        field->EndEdit();
}

// Always redraws, using the plug-in's current value.
void GlobalSettingsLayer::ShowGlobalValue(int32_t index) { SetGlobalValue(index, ReadGlobal(index), true); }

void GlobalSettingsLayer::SetGlobalValue(int32_t index, float value, bool redraw)
{
    char text[kDisplayTextSize];
    // Each branch maps the global index to its control by offset and takes the plug-in's display
    // text or state; an index outside every range changes nothing.
    if (index == kGlobalMasterTune) {
        GuiTextField* field = GetField(kMasterTuneField);
        if (!field)
            return;
        EndFieldEdit(field);
        ReadGlobalText(index, text, sizeof text);
        // Value 0.5 gives 440 Hz and field value 44000. SetValue does not redraw; SetData then
        // shows the text framed by a space and " Hz" with the requested redraw.
        field->SetValue(static_cast<int32_t>(Lerp(value, kLowestTune, kHighestTune) * 100.0f), false);
        field->SetData((std::string(" ") + text + " Hz").c_str(), redraw);
    } else if (index == kGlobalScale) {
        ReadGlobalText(index, text, sizeof text);
        if (GuiTextField* field = GetField(kScaleField))
            field->SetData(text, redraw);
        // A scale change recolours all twelve note fields: the editable colour at user steps 3 and
        // up, greyed below.
        const bool user = NormToStep(value, kScaleCount, 0) >= kFirstUserScale;
        for (int32_t i = kFirstNoteField; i < kFieldCount; ++i)
            if (GuiTextField* field = GetField(i)) {
                field->SetTextColor(user ? kNoteTextColor : kFixedNoteTextColor);
                field->SetDirty(redraw);
            }
    } else if (index >= kGlobalFirstNote && index <= kGlobalLastNote) {
        // Global 5 goes to field 5 + 7 - 2 = 10, the E key.
        GuiTextField* field = GetField(index + kFirstNoteField - kGlobalFirstNote);
        if (!field)
            return;
        EndFieldEdit(field);
        ReadGlobalText(index, text, sizeof text);
        // A step of -12 cents sets field value -120.
        field->SetValue(NormToStep(value, kCentSteps, kCentOffset) * 10, false);
        field->SetData(text, redraw);
    } else if (index >= kGlobalFirstReceive && index <= kGlobalLastReceive) {
        // The second frame while the messages are received (value 0).
        if (GuiButton* button = GetButton(index - kGlobalFirstReceive + kFirstReceiveButton))
            button->SetValue(NormToBool(value) ? 0 : 1, redraw);
    } else if (index >= kGlobalFirstSource && index <= kGlobalLastSource) {
        // Global 23 goes to field 1. Only the display text is set, since these fields open a menu
        // instead of dragging.
        ReadGlobalText(index, text, sizeof text);
        if (GuiTextField* field = GetField(index - kGlobalFirstSource + kFirstSourceField))
            field->SetData(text, redraw);
    } else if (index >= kGlobalFirstPolarity && index <= kGlobalLastPolarity) {
        // Unlike the receive buttons, true shows frame 1: global 27 true sets button 1 to 1.
        if (GuiButton* button = GetButton(index - kGlobalFirstPolarity + kFirstPolarityButton))
            button->SetValue(NormToBool(value) ? 1 : 0, redraw);
    } else if (index == kGlobalScaleKey) {
        ReadGlobalText(index, text, sizeof text);
        if (GuiTextField* field = GetField(kScaleKeyField))
            field->SetData(text, redraw);
    }
}

// ---- the user's actions to the plug-in ----

void GlobalSettingsLayer::OnControlValueChanged(GuiControl* control, int32_t value)
{
    if (!control)
        return;
    const int32_t index = control->GetIndex();
    if (control->GetTag() == kTagButton) {
        // A press reports with the pressed bit set and is ignored; only the release acts.
        if (static_cast<uint32_t>(value) & kGuiValuePressed)
            return;
        if (index >= kFirstPolarityButton && index < kFirstReceiveButton) {
            // The index adds straight onto the first polarity global because kFirstPolarityButton
            // is 0. Frame 0 sends 1.0 and frame 1 sends 0.0.
            SendGlobal(kGlobalFirstPolarity + index, static_cast<float>(1 - value));
        } else if (index >= kFirstReceiveButton && index < kCloseButton) {
            // Flipped in one hold, so the flip reads the value it replaces.
            if (m_pPlugin) {
                // The button's own value is ignored: a stored value that truncates to 0 becomes
                // 1.0, anything else becomes 0.0.
                const int32_t global = kGlobalFirstReceive + index - kFirstReceiveButton;
                std::lock_guard<PluginMutex> lock(m_pPlugin->GetMutex());
                m_pPlugin->SetGlobalParam(global, static_cast<int32_t>(m_pPlugin->GetGlobalParam(global)) == 0 ? 1.0f : 0.0f);
            }
        } else if (index == kCloseButton && m_pEditor) {
            // Only clears the wanted flag; the page is not torn down here.
            m_pEditor->SetGlobalWanted(false);
        }
        return;
    }
    if (control->GetTag() != kTagField)
        return;
    if (index == kMasterTuneField) {
        // The field value is in hundredths: 44100 gives 441.0 Hz, sent as 0.525.
        SendGlobal(kGlobalMasterTune, InvLerp(static_cast<float>(value) * 0.01f, kLowestTune, kHighestTune));
    } else if (index >= kFirstNoteField && index < kFieldCount) {
        // Division truncates toward zero: 255 gives 25 cents, -255 gives -25.
        SendGlobal(kGlobalFirstNote + index - kFirstNoteField, StepToNorm(value / 10, kCentSteps, kCentOffset));
    }
}

void GlobalSettingsLayer::OnControlDataChanged(GuiControl* control, const void* data)
{
    if (!control || control->GetTag() != kTagField)
        return;
    const auto* text = static_cast<const char*>(data);
    const int32_t index = control->GetIndex();
    if (index == kMasterTuneField) {
        // Kept finite and well outside the range; the plug-in clamps it to 420..460 Hz.
        const double hertz = std::clamp(ReadTypedDecimal(text), 0.0, 10000.0);
        // Typed "441.5" gives 441.5 Hz, sent as 0.5375.
        SendGlobal(kGlobalMasterTune, InvLerp(static_cast<float>(hertz), kLowestTune, kHighestTune));
    } else if (index >= kFirstNoteField && index < kFieldCount) {
        // Typed text is read as whole cents, so "-12" sets step -12.
        SendGlobal(kGlobalFirstNote + index - kFirstNoteField,
                   StepToNorm(ReadTypedInteger(text), kCentSteps, kCentOffset));
    }
}

void GlobalSettingsLayer::TrackSourceMenu(int32_t source, const GuiControl& field)
{
    // Uses the editor's shared controller menu; with no editor or no menu, nothing opens.
    GuiPopupMenu* menu = m_pEditor ? m_pEditor->GetControllerAssignMenu() : nullptr;
    if (!menu)
        return;
    // The current controller step; above 95 it is treated as none, so item 0 gets the check.
    int32_t controller = NormToStep(ReadGlobal(kGlobalFirstSource + source), kControllerSteps, 0);
    if (controller > kLastSourceController)
        controller = -1;
    menu->SetAllItemsChecked(false);
    menu->SetItemChecked(controller + 1, true);
    // Opened at the field's top-left in editor coordinates, that is, the layer origin plus the
    // field offset. Id 0 means the menu closed with no choice and nothing is sent.
    const uint32_t id = m_pEditor->TrackPopupMenu(*menu, GetRect().left + field.GetRect().left,
                                                  GetRect().top + field.GetRect().top);
    // "None" carries 255 in its low byte: the top step, which reads as no controller.
    if (id != 0)
        SendGlobal(kGlobalFirstSource + source,
                   StepToNorm(static_cast<int32_t>(id & 0xFFu), kControllerSteps, 0));
}

void GlobalSettingsLayer::TrackStepMenu(GuiPopupMenu* menu, int32_t global, int32_t steps, const GuiControl& field)
{
    if (!menu || !m_pEditor)
        return;
    menu->SetAllItemsChecked(false);
    // The current step is checked by position, so key step 9 marks "A ".
    menu->SetItemChecked(NormToStep(ReadGlobal(global), steps, 0), true);
    const int32_t position = m_pEditor->TrackPopupMenuIndex(*menu, GetRect().left + field.GetRect().left,
                                                            GetRect().top + field.GetRect().top);
    // A negative position means no choice; a chosen position goes back as its step.
    if (position >= 0)
        SendGlobal(global, StepToNorm(position, steps, 0));
}

bool GlobalSettingsLayer::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    if (!control || control->GetTag() != kTagField)
        return false;
    const int32_t index = control->GetIndex();
    // Fields 0..3 open the controller menu, and fields 5 and 6 open their step menus; returning
    // true consumes the press.
    if (index >= kFirstSourceField && index < kMasterTuneField)
        TrackSourceMenu(index - kFirstSourceField, *control);
    else if (index == kScaleField)
        TrackStepMenu(m_userScaleMenu.get(), kGlobalScale, kScaleCount, *control);
    else if (index == kScaleKeyField)
        TrackStepMenu(m_scaleKeyMenu.get(), kGlobalScaleKey, kKeyCount, *control);
    else
        return false;  // master tune and the notes start their drag
    return true;
}

bool GlobalSettingsLayer::OnControlDoubleClick(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    if (!control || control->GetTag() != kTagField)
        return false;
    const int32_t index = control->GetIndex();
    auto* field = GetField(index);
    // Master tune starts its edit from the plug-in's display text. Notes accept an edit only under
    // a user scale, and every other field ignores the double-click.
    if (index == kMasterTuneField) {
        char text[kDisplayTextSize];
        ReadGlobalText(kGlobalMasterTune, text, sizeof text);
        field->BeginEdit(text);
    } else if (index >= kFirstNoteField && index < kFieldCount && IsUserScale()) {
        field->BeginEdit(nullptr);
    }
    return false;
}

bool GlobalSettingsLayer::OnControlMouseMove(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    // No control counts as tag 0, which shows the arrow.
    const int32_t tag = control ? control->GetTag() : 0;
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(tag == kTagField || tag == kTagSlider ? kCursorHand : kCursorArrow);
    return false;
}

// ---- the page's own mouse ----

bool GlobalSettingsLayer::OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return true; }

bool GlobalSettingsLayer::OnMouseMove(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    // Over the page's empty area the arrow is set and the move goes no further.
    if (mouse)
        mouse->SetCursor(kCursorArrow);
    return true;
}

}  // namespace pelm::synth
