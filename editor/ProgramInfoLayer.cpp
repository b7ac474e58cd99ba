/*
 * Builds and runs the program information pop-up. OnCreate loads the three skin images, then makes
 * a close button, a name field, a type field and a type menu filled from the sound-tag table.
 * LoadProgramInfo copies the listener's name and type text into the fields and redraws, either
 * directly or through RequestRefresh and Tick. Pressing the type field tracks the menu and writes
 * the chosen tag's name into the field. The close button then reads both fields and hands the
 * name, type id and type text to the listener; m_bTypeChosen decides whether that type id comes
 * from the field's text or from the listener.
 */
#include "editor/ProgramInfoLayer.h"

#include <new>

#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "library/SoundTagTable.h"

namespace pelm::synth {

namespace {

constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 10;

// Places on the editor's picture; each control takes its backdrop from the
// panel picture at its offset from the panel.
constexpr int32_t kCloseX = 1386, kCloseY = 329;
// Both fields share x, width and height and differ only in y (kNameY, kTypeY).
constexpr int32_t kFieldX = 1120, kFieldWidth = 396, kFieldHeight = 36;
constexpr int32_t kNameY = 190, kTypeY = 266;
constexpr int32_t kFieldColumns = 32;
constexpr int32_t kFieldFontSize = 24;

}  // namespace

std::string ProgramInfoSkinImages::GetName(int32_t index) const
{
    static const char* const kNames[] = {"ProgramInfoLayer", "GlobalButtonCloseLarge", "FontGeneva9"};
    return index >= 0 && index < 3 ? kNames[index] : "";
}

ProgramInfoLayer::ProgramInfoLayer() = default;

ProgramInfoLayer::~ProgramInfoLayer() { DestroyControls(); }

bool ProgramInfoLayer::Create(GuiWindow* window)
{
    try {
        if (!GuiWindowLayer::Create(0, 0, kWidth, kHeight, window))
            throw "Failed to create the layer.";
    } catch (const char* text) {
        GuiTrace("ProgramInfoLayer::Create() - %s", text);
        return false;
    }
    return true;
}

bool ProgramInfoLayer::OnCreate()
{
    // The images load before the controls, which take their strips, glyphs and backdrops from
    // them.
    m_resource.Load();
    try {
        CreateControls();
    } catch (const char* text) {
        GuiTrace("ProgramInfoLayer::OnCreate() - %s", text);
        // Controls already made are taken off the layer before being destroyed, so a half-built
        // pop-up leaves nothing attached and OnCreate reports false.
        RemoveAllControls();
        DestroyControls();
        return false;
    }
    return true;
}

bool ProgramInfoLayer::OnDestroy()
{
    RemoveAllControls();
    DestroyControls();
    return true;
}

void ProgramInfoLayer::CreateControls()
{
    GuiBitmap* panel = m_resource.GetBitmap(ProgramInfoSkinImages::kPanel);
    // Each control joins the layer hidden, with the hand cursor, and reports its events to this
    // layer.
    auto attach = [this](GuiControl& control) {
        AddControl(&control, false);
        control.SetCursor(kCursorHand);
        control.Show(false);
        control.SetListener(this);
    };

    GuiButtonParam close;
    close.x = kCloseX;
    close.y = kCloseY;
    close.strip = m_resource.GetBitmap(ProgramInfoSkinImages::kCloseButton);
    close.background = panel;
    // The backdrop is cut from the panel picture at the button's place relative to the panel:
    // (1386 - 940, 329 - 122) = (446, 207).
    close.backgroundX = kCloseX - kPanelX;
    close.backgroundY = kCloseY - kPanelY;
    close.frames = 1;
    m_closeButton.reset(new (std::nothrow) GuiButton);
    if (!m_closeButton)
        throw "Out of memory.";
    // A missing or zero-width strip is refused before Create, so a failed image load ends creation
    // with an exception.
    if (!close.strip || close.strip->m_iWidth <= 0 || !m_closeButton->Create(&close, kTagClose, 0))
        throw "Failed to create a button.";
    attach(*m_closeButton);

    auto makeField = [&](std::unique_ptr<GuiTextField>& field, int32_t y, int32_t index) {
        GuiTextFieldParam param;
        param.x = kFieldX;
        param.y = y;
        param.width = kFieldWidth;
        param.height = kFieldHeight;
        param.glyphs = m_resource.GetBitmap(ProgramInfoSkinImages::kGlyphs);
        param.background = panel;
        // Backdrop offsets in the panel picture: x 1120 - 940 = 180; y 190 - 122 = 68 for the name
        // and 266 - 122 = 144 for the type.
        param.backgroundX = kFieldX - kPanelX;
        param.backgroundY = y - kPanelY;
        param.lines = 1;
        param.columns = kFieldColumns;
        field.reset(new (std::nothrow) GuiTextField);
        if (!field)
            throw "Out of memory.";
        if (!param.glyphs || param.glyphs->m_iWidth <= 0 || !field->Create(&param, kTagField, index))
            throw "Failed to create a Edit Text.";
        field->SetFontName("Arial");
        field->SetFontSize(kFieldFontSize);
        field->SetTextColor(0xFF000000u);
        attach(*field);
    };
    makeField(m_nameField, kNameY, 0);
    m_nameField->SetCaretColor(0xFF444444u);
    // Leaving the field keeps what was typed.
    m_nameField->SetDiscardOnFocusLoss(false);
    makeField(m_typeField, kTypeY, 1);

    m_typeMenu.reset(new (std::nothrow) GuiPopupMenu);
    if (!m_typeMenu || !m_typeMenu->Create())
        throw "Out of memory.";
    // Each item's id is kTypeIdBase plus the tag's id, so a tag with id 5 gets 1005, apart from
    // the 0 that OnControlMouseDown treats as no choice while tag ids stay above -1000.
    for (int32_t i = 0; i < GetSoundTagCount(); ++i)
        m_typeMenu->InsertItem(i, kTypeIdBase + static_cast<uint32_t>(GetSoundTagId(i)), GetSoundTagName(i), 0);
}

void ProgramInfoLayer::DestroyControls()
{
    // Each member is checked first, so calling this again after OnDestroy or a failed OnCreate
    // finds nothing to destroy.
    if (m_closeButton) {
        m_closeButton->Destroy();
        m_closeButton.reset();
    }
    for (auto* field : {&m_nameField, &m_typeField})
        if (*field) {
            (*field)->Destroy();
            field->reset();
        }
    if (m_typeMenu) {
        m_typeMenu->Destroy();
        m_typeMenu.reset();
    }
}

// ---- values ----

void ProgramInfoLayer::LoadProgramInfo()
{
    // A fresh load forgets any menu choice, so closing afterwards keeps the listener's own type
    // id.
    m_bTypeChosen = false;
    if (m_pListener && m_nameField && m_typeField) {
        if (m_nameField->IsEditing())
            m_nameField->EndEdit();
        m_nameField->SetData(m_pListener->GetInfoName().c_str(), true);
        m_typeField->SetData(m_pListener->GetProgramTypeText().c_str(), true);
    }
    DrawAll();
    if (GetWindow())
        RedrawAll(false);
}

void ProgramInfoLayer::RequestRefresh(bool now)
{
    // A deferred request only sets the flag; the next Tick does the load, so several requests
    // before it cost one load.
    if (!now) {
        m_bRefreshPending = true;
        return;
    }
    m_bRefreshPending = false;
    LoadProgramInfo();
}

void ProgramInfoLayer::Tick(int32_t elapsedMs)
{
    if (m_bRefreshPending) {
        m_bRefreshPending = false;
        LoadProgramInfo();
    }
    RefreshControls(elapsedMs);
}

void ProgramInfoLayer::DrawAll()
{
    GuiDrawContext* dc = GetContext();
    if (!dc)
        return;
    // The whole layer is cleared and filled with kDimColor, the dimming around the panel; a
    // missing or empty panel image leaves only the dimming.
    const GuiRect all{0, 0, GetWidth(), GetHeight()};
    dc->ClearRect(all.left, all.top, all.right, all.bottom);
    dc->SetFillColor(kDimColor);
    dc->FillRect(&all);
    GuiBitmap* panel = m_resource.GetBitmap(ProgramInfoSkinImages::kPanel);
    if (!panel || panel->m_iWidth <= 0 || panel->m_iHeight <= 0)
        return;
    dc->PutBitmap(kPanelX, kPanelY, panel->m_iWidth, panel->m_iHeight, panel, 0, 0);
    for (GuiControl* control : {static_cast<GuiControl*>(m_closeButton.get()),
                                 static_cast<GuiControl*>(m_nameField.get()),
                                 static_cast<GuiControl*>(m_typeField.get())})
        if (control)
            control->Update(true, false);
}

void ProgramInfoLayer::RefreshControls(int32_t elapsedMs)
{
    for (GuiControl* control : GetControls())
        control->Refresh(elapsedMs);
}

// ---- mouse ----

void ProgramInfoLayer::EndNameEdit()
{
    // Without discarding on focus loss the field reports what was typed.
    if (m_nameField && m_nameField->IsEditing())
        m_nameField->ReleaseKeyFocus();
}

bool ProgramInfoLayer::OnLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    // A press on the layer ends the name's editing with the typed text kept, and returning true
    // stops it from reaching the layers below.
    EndNameEdit();
    return true;
}

bool ProgramInfoLayer::OnMouseMove(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    if (mouse && !mouse->GetCaptureHolder())
        mouse->SetCursor(kCursorArrow);
    return true;
}

bool ProgramInfoLayer::OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers)
{
    if (control && control == m_nameField.get()) {
        m_nameField->BeginEdit(nullptr);
        return true;
    }
    if (!control || control != m_typeField.get() || !m_typeMenu)
        return false;
    const GuiRect& r = control->GetRect();
    // The menu opens at the press point in window pixels: (field origin + press point) x scale,
    // e.g. (1120 + 10) x 1.5 = 1695.
    const auto menuX = static_cast<int32_t>(static_cast<float>(r.left + x) * m_fScale);
    const auto menuY = static_cast<int32_t>(static_cast<float>(r.top + y) * m_fScale);
    const uint32_t chosen = m_typeMenu->Track(menuX, menuY, GetWindow());
    // 0 means no item was chosen; the press is still consumed and the field keeps its text.
    if (chosen == 0)
        return true;
    // The id less kTypeIdBase gives the tag id back (1005 gives 5); an empty name leaves both the
    // field and m_bTypeChosen unchanged.
    const std::string name = GetSoundTagNameById(static_cast<int32_t>(chosen - kTypeIdBase));
    if (!name.empty() && m_typeField) {
        m_typeField->SetData(name.c_str(), true);
        m_bTypeChosen = true;
    }
    return true;
}

void ProgramInfoLayer::OnControlDataChanged(GuiControl* control, const void* data)
{
    if (control && control == m_nameField.get() && data)
        m_nameField->SetData(data, true);
}

void ProgramInfoLayer::OnControlValueChanged(GuiControl* control, int32_t)
{
    // Only the close button applies values; a missing listener or field makes its press do
    // nothing.
    if (!control || control != m_closeButton.get() || !m_pListener || !m_nameField || !m_typeField)
        return;
    EndNameEdit();
    const std::string name = m_nameField->GetText();
    const std::string typeText = m_typeField->GetText();
    // A type the user did not choose here stays as the program has it, even
    // when its stored text is empty or a short name.
    const int32_t typeId = m_bTypeChosen ? FindSoundTagByName(typeText) : m_pListener->GetProgramType();
    // Name, type id and type text are all written before CloseProgramInfo, which closes the pop-up
    // only at the next tick.
    m_pListener->SetInfoName(name);
    m_pListener->SetProgramType(typeId);
    m_pListener->SetProgramTypeText(typeText);
    m_pListener->CloseProgramInfo();
}

}  // namespace pelm::synth
