/*
 * Runs the strip across the top of the editor: a name field, a row of icon buttons and a
 * type-filter button, all drawn over the shared header skin. Presses reach OnControlValueChanged,
 * which hands page changes, the main menu, save-as and the information pop-up to the editor, and
 * handles the sounds menu, the type filter, saving and previous/next stepping itself. Sound lists
 * come from the plug-in's SoundDatasource, whose selectedTypeId is shared state that the filter
 * menu and the sounds menu write and stepping reads. Reads of the plug-in's program name and title
 * are made while holding its mutex.
 */
#include "editor/ProgramStripLayer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "editor/SynthEditorBase.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"
#include "gui/SkinnedTextButton.h"
#include "library/SoundDatasource.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth {

namespace {

// Shared skin indexes: the header picture behind every control, and the white glyph set with its
// inverted twin for the name field.
constexpr int32_t kSkinHeader = 9;
constexpr int32_t kSkinCharWhite = 10;
constexpr int32_t kSkinCharWhiteInvert = 12;
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 10;
constexpr uint32_t kAccent = 0xFF176E72u;

// One icon per button: its x on the header and the skin index of its two-frame strip.
struct IconRecord {
    int32_t x;
    int32_t skin;
};
// By button index; every icon sits at y 28.
constexpr std::array<IconRecord, ProgramStripLayer::kButtonCount> kIcons = {{
    {1956, 17},  // settings
    {1871, 23},  // menu
    {1127, 18},  // program list
    {46, 19},    // save
    {971, 20},   // previous
    {1042, 21},  // next
    {131, 15},   // save as
    {881, 22},   // information
}};
constexpr int32_t kIconY = 28;

// Name field: 450 x 36 at (396, 32), 30 columns; type-filter button: 130 x 38 at (246, 30).
constexpr GuiRect kNameRect{396, 32, 396 + 450, 32 + 36};
constexpr int32_t kNameColumns = 30;
constexpr GuiRect kTypeRect{246, 30, 246 + 130, 30 + 38};

// Null when there is no plug-in or it is not a HalvoPlugin; every caller then returns early or
// skips its work.
halvo::HalvoPlugin* AsHalvo(SynthPluginBase* plugin) { return dynamic_cast<halvo::HalvoPlugin*>(plugin); }

// The current sound's name (the edit buffer's when there is none), read in
// one short hold of the plug-in mutex.
std::string CurrentProgramName(halvo::HalvoPlugin& plugin, int32_t room)
{
    // A zeroed buffer of room bytes is handed over with its size, and the string is taken up to
    // its first zero.
    std::vector<char> text(static_cast<size_t>(room), '\0');
    std::lock_guard<PluginMutex> lock(plugin.GetMutex());
    plugin.GetCurrentProgramName(text.data(), room, true);
    return text.data();
}

}  // namespace

ProgramStripLayer::ProgramStripLayer() = default;

ProgramStripLayer::~ProgramStripLayer() { DestroyControls(); }

GuiButton* ProgramStripLayer::GetButton(int32_t index) const
{
    // An index out of range gives null, which lets SetButtonValue and ShowPanelMode pass any
    // value.
    return index >= 0 && index < kButtonCount ? m_buttons[static_cast<size_t>(index)].get() : nullptr;
}

SoundDatasource* ProgramStripLayer::Library() const
{
    return m_pPlugin ? m_pPlugin->GetSoundDatasource() : nullptr;
}

// ---- creation ----

void ProgramStripLayer::Attach(GuiControl& control)
{
    AddControl(&control, false);
    control.SetCursor(kCursorHand);
    control.Show(false);
    control.SetListener(this);
}

void ProgramStripLayer::CreateControls()
{
    // Every control takes its backdrop from the header at its own position, so each redraws over
    // the header's picture.
    GuiBitmap* header = GetSharedSkin(kSkinHeader);

    GuiTextFieldParam name;
    name.x = kNameRect.left;
    name.y = kNameRect.top;
    name.width = kNameRect.right - kNameRect.left;
    name.height = kNameRect.bottom - kNameRect.top;
    name.glyphs = GetSharedSkin(kSkinCharWhite);
    name.background = header;
    name.backgroundX = kNameRect.left;
    name.backgroundY = kNameRect.top;
    name.glyphWidth = 24;
    name.glyphHeight = 24;
    name.lines = 1;
    name.columns = kNameColumns;
    name.reservedImage = GetSharedSkin(kSkinCharWhiteInvert);
    name.selectionColor = 0xFFFFFFFFu;
    name.backColor = 0;
    name.caretColor = 0xFF000000u;
    name.coarseDragFactor = 0.15f;
    name.fineDragFactor = 0.015f;
    name.reserved1 = 1;
    m_nameField.reset(new (std::nothrow) GuiTextField);
    if (!m_nameField)
        throw "Out of memory.";
    if (!m_nameField->CreateColored(&name, kTagNameField, 1))
        throw "Failed to create a Edit Text.";
    m_nameField->SetFontName("Arial");
    m_nameField->SetTextColor(0xFFFFFFFFu);
    // White on the dark window: the caret must show on it too.
    m_nameField->SetCaretColor(0xFFFFFFFFu);
    m_nameField->SetHighlightColor(0);
    m_nameField->SetFocusable(false);
    m_nameField->SetHighlightWidth(0);
    Attach(*m_nameField);

    for (int32_t i = 0; i < kButtonCount; ++i) {
        const IconRecord& icon = kIcons[static_cast<size_t>(i)];
        GuiButtonParam param;
        param.x = icon.x;
        param.y = kIconY;
        param.strip = GetSharedSkin(icon.skin);
        param.background = header;
        param.backgroundX = icon.x;
        param.backgroundY = kIconY;
        // Two values: the icon dark and lit for the page shown.
        param.frames = 2;
        auto& button = m_buttons[static_cast<size_t>(i)];
        button.reset(new (std::nothrow) GuiButton);
        if (!button)
            throw "Out of memory.";
        // A missing icon strip aborts creation; OnCreate catches the text and undoes everything
        // made so far.
        if (!param.strip || !button->Create(&param, kTagButton, i))
            throw "Failed to create a button.";
        Attach(*button);
    }

    SkinnedTextButtonParam type;
    type.button.x = kTypeRect.left;
    type.button.y = kTypeRect.top;
    type.button.width = kTypeRect.right - kTypeRect.left;
    type.button.height = kTypeRect.bottom - kTypeRect.top;
    type.button.background = header;
    type.button.backgroundX = kTypeRect.left;
    type.button.backgroundY = kTypeRect.top;
    type.button.frames = 2;
    type.label = "0123456789ABCDEF";  // replaced at the first drawing
    type.litLabelColor = 0xFFFFFFFFu;
    type.labelColor = 0xFFFFFFFFu;
    m_typeFilter.reset(new (std::nothrow) SkinnedTextButton);
    if (!m_typeFilter)
        throw "Out of memory.";
    if (!m_typeFilter->Create(&type, kTagTypeFilter, 0))
        throw "Failed to create a button.";
    m_typeFilter->SetFontName("Arial");
    m_typeFilter->SetFontSize(24.0f);
    m_typeFilter->SetTextColor(kAccent);
    m_typeFilter->SetBackColor(kAccent);
    m_typeFilter->SetTextScale(0.0f);
    m_typeFilter->SetTextOffset(4.0f);
    Attach(*m_typeFilter);
}

void ProgramStripLayer::DestroyControls()
{
    // One generic lambda destroys and releases each kind of control; null pointers are skipped, so
    // repeated calls do nothing.
    auto drop = [](auto& control) {
        if (control) {
            control->Destroy();
            control.reset();
        }
    };
    drop(m_nameField);
    for (auto& button : m_buttons)
        drop(button);
    drop(m_typeFilter);
}

bool ProgramStripLayer::OnCreate()
{
    try {
        CreateControls();
    } catch (const char* text) {
        GuiTrace("ProgramStripLayer::OnCreate() - %s", text);
        // Controls made before the failure are taken off the layer, then destroyed.
        RemoveAllControls();
        DestroyControls();
        return false;
    }
    if (halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin)) {
        std::string title;
        {
            std::lock_guard<PluginMutex> lock(plugin->GetMutex());
            // The edit buffer's title is read under the mutex; an empty title falls back to the
            // current sound's name.
            title = plugin->GetEditBufferTitle();
        }
        if (title.empty())
            title = CurrentProgramName(*plugin, 128);
        m_nameField->SetData(title.c_str(), false);
    }
    // The first full drawing is deferred, not done here.
    RequestRefreshAll(false);
    return true;
}

bool ProgramStripLayer::OnDestroy()
{
    m_bFrozen = true;
    RemoveAllControls();
    DestroyControls();
    return true;
}

// ---- what the editor tells it ----

void ProgramStripLayer::OnProgramSelected(int32_t, bool redraw)
{
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    if (!plugin)
        return;
    // The name comes from the plug-in's current sound; the save button is disabled for a factory
    // program, which Save refuses anyway.
    ShowProgramName(CurrentProgramName(*plugin, 128).c_str(), redraw);
    if (GuiButton* save = GetButton(kSave)) {
        if (plugin->IsFactoryProgram())
            save->Disable(true);
        else
            save->Enable(true);
    }
}

void ProgramStripLayer::ShowProgramName(const char* name, bool redraw)
{
    if (!m_nameField)
        return;
    // An edit in progress is ended before the field's text is replaced; a null name shows as
    // empty.
    if (m_nameField->IsEditing())
        m_nameField->EndEdit();
    m_nameField->SetData(name ? name : "", redraw);
}

void ProgramStripLayer::ShowProgramName()
{
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    if (!plugin)
        return;
    std::string name;
    {
        std::lock_guard<PluginMutex> lock(plugin->GetMutex());
        const ProgramRecord& program = plugin->GetEditBuffer();
        // strnlen bounds the copy by the array's size, so a name that fills the whole array with
        // no terminating zero is still read within it.
        name.assign(program.name, strnlen(program.name, sizeof program.name));
    }
    ShowProgramName(name.c_str(), true);
}

void ProgramStripLayer::ShowPanelMode(int32_t mode)
{
    // All buttons go dark first, then one lights: mode 4 lights Save, any other mode lights the
    // button of that index, and a mode outside the buttons' range lights none because GetButton
    // returns null.
    for (int32_t i = 0; i < kButtonCount; ++i)
        SetButtonValue(i, 0, false);
    SetButtonValue(mode == 4 ? kSave : mode, 1, false);
    RequestRefreshAll(false);
}

void ProgramStripLayer::SetButtonValue(int32_t index, int32_t value, bool redraw)
{
    if (GuiButton* button = GetButton(index))
        button->SetValue(value, redraw);
}

// ---- drawing and the tick ----

std::string ProgramStripLayer::TypeLabel(const SoundDatasource& library)
{
    // kAllTypes shows "All"; any other id shows the name of the type at its index in the library.
    const int32_t selected = library.selectedTypeId.load();
    if (selected == SoundDatasource::kAllTypes)
        return "All";
    return library.GetTypeName(library.FindTypeIndex(selected), true);
}

void ProgramStripLayer::DrawAll()
{
    GuiDrawContext* dc = GetContext();
    if (!dc)
        return;
    GuiBitmap* header = GetSharedSkin(kSkinHeader);
    // The header image sets the area cleared; without it the layer's own size is cleared.
    const int32_t width = header ? header->m_iWidth : GetWidth();
    const int32_t height = header ? header->m_iHeight : GetHeight();
    if (header)
        GetContext()->PutBitmapOntoClear(0, 0, width, height, header, 0, 0);  // ClearRect, then PutBitmap
    else
        dc->ClearRect(0, 0, width, height);
    // Rereads the name and the save button's state without redrawing, since the controls are
    // updated just below.
    OnProgramSelected(m_pPlugin ? m_pPlugin->getProgram() : -1, false);
    if (m_nameField)
        m_nameField->Update(true, false);
    for (auto& button : m_buttons)
        if (button)
            button->Update(true, false);
    if (m_typeFilter) {
        if (const SoundDatasource* library = Library())
            m_typeFilter->SetText(TypeLabel(*library).c_str(), false);
        m_typeFilter->Update(true, false);
    }
    // Everything drawn above reaches the screen in one pass.
    RedrawAll(false);
}

void ProgramStripLayer::RefreshControls(int32_t elapsedMs)
{
    for (GuiControl* control : GetControls())
        control->Refresh(elapsedMs);
    // While the mouse is free, a pointer over the strip hides the editor's tool tip or parameter
    // value.
    GuiMouse* mouse = GuiGetMouse();
    if (!mouse || mouse->GetCaptureHolder() || !m_pEditor)
        return;
    GuiPoint point;
    if (!mouse->GetCursorPosition(&point) || !GetWindow() || !GetWindow()->ScreenToClient(&point))
        return;
    const float scale = m_pEditor->GetScale();
    // A scale of zero or below could not be divided by, so nothing is hidden.
    if (scale <= 0.0f)
        return;
    const GuiRect& r = GetRect();
    // Client pixels divided by the editor scale, less the layer's origin; e.g. client (300, 60) at
    // scale 2 in a layer at (0, 0) gives (150, 30).
    const auto x = static_cast<int32_t>(static_cast<float>(point.x) / scale) - r.left;
    const auto y = static_cast<int32_t>(static_cast<float>(point.y) / scale) - r.top;
    if (x >= 0 && x < GetLayerWidth() && y >= 0 && y < GetLayerHeight() &&
        (m_pEditor->IsToolTipShown() || m_pEditor->GetShownParameter() >= 0))
        m_pEditor->HideParameterValue();
}

// ---- controls ----

void ProgramStripLayer::OnControlValueChanged(GuiControl* control, int32_t)
{
    if (!control || !m_pEditor)
        return;
    // The type filter is matched by pointer before the tag test, which only lets the icon buttons
    // through.
    if (control == m_typeFilter.get()) {
        RunTypeFilterMenu();
        return;
    }
    if (control->GetTag() != kTagButton)
        return;
    switch (control->GetIndex()) {
    case kSettings:
        // Settings toggles the global page, closing the browser page first when it is wanted.
        if (m_pEditor->IsBrowserWanted())
            m_pEditor->CloseBrowserPage();
        m_pEditor->SetGlobalWanted(!m_pEditor->IsGlobalWanted());
        break;
    case kMenu: {
        const GuiRect& r = control->GetRect();
        // The main menu gets the button's top-left plus the layer's origin; the scale is not
        // applied here.
        m_pEditor->RunMainMenu(r.left + GetRect().left, r.top + GetRect().top);
        break;
    }
    case kProgramList: RunSoundsMenu(); break;
    case kSave: Save(); break;
    case kPrevious: Step(-1); break;
    case kNext: Step(1); break;
    case kSaveAs: m_pEditor->SaveProgramDialog(); break;
    case kInformation: m_pEditor->SetProgramInfoWanted(true); break;
    default: break;
    }
}

void ProgramStripLayer::OnControlDataChanged(GuiControl* control, const void* data)
{
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    if (!plugin || control != m_nameField.get() || !data)
        return;
    // The plug-in keeps the first 16 characters and tells the editor.
    plugin->SetEditBufferNameLocked(static_cast<const char*>(data));
    plugin->RequestUpdateDisplay(true);
}

bool ProgramStripLayer::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    if (control != m_nameField.get() || !m_pEditor)
        return false;
    m_bNamePressed = true;
    // The unsigned cast makes a negative page count as above 1, like pages 2 and up; for these the
    // press opens browser page 0, while pages 0 and 1 make it close the browser.
    m_bNamePressOpenedBrowser = static_cast<uint32_t>(m_pEditor->GetBrowserPage()) > 1u;
    if (m_bNamePressOpenedBrowser)
        m_pEditor->OpenBrowserPage(0);
    else
        m_pEditor->CloseBrowserPage();
    return true;
}

bool ProgramStripLayer::OnControlDoubleClick(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    if (control != m_nameField.get() || !plugin)
        return false;
    // The double click's first press opened the browser: it was meant for the
    // name, so the browser goes again, before the name takes the keyboard.
    if (m_bNamePressOpenedBrowser && m_pEditor)
        m_pEditor->CloseBrowserPageNow();
    // The press is forgotten so a later double click needs a fresh press first.
    ForgetNamePress();
    // Editing starts from the current sound's name, read through a 64-byte buffer.
    m_nameField->BeginEdit(CurrentProgramName(*plugin, 64).c_str());
    return false;
}

bool ProgramStripLayer::TakeNameDoubleClick(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // A double click counts only after a press on the shown name field recorded by
    // OnControlMouseDown; otherwise that press is forgotten and false is returned.
    if (!m_bNamePressed || !m_nameField || !m_nameField->IsShown()) {
        ForgetNamePress();
        return false;
    }
    GuiPoint point{x, y};
    const GuiRect& r = m_nameField->GetRect();
    // The point is turned into layer coordinates and must fall in the field's half-open rect,
    // whose right and bottom edges lie outside.
    if (!ScreenToLayer(&point) || point.x < r.left || point.y < r.top || point.x >= r.right || point.y >= r.bottom) {
        ForgetNamePress();
        return false;
    }
    // Inside the field the double click goes to the field with the original screen coordinates.
    return m_nameField->OnScreenLButtonDblClk(mouse, x, y, flags);
}

bool ProgramStripLayer::OnControlMouseMove(GuiControl*, int32_t, int32_t, GuiModifiers)
{
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(kCursorHand);
    return false;
}

bool ProgramStripLayer::OnMouseMove(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    if (mouse)
        mouse->SetCursor(kCursorArrow);
    return false;
}

// ---- commands ----

uint32_t ProgramStripLayer::TrackAt(GuiPopupMenu& menu, const GuiControl& control)
{
    const float scale = m_pEditor ? m_pEditor->GetScale() : 1.0f;
    const GuiRect& r = control.GetRect();
    // The menu opens at the control's top-left in window pixels, scaled: the program list icon at
    // x 1127 in a layer at x 0 and scale 0.5 gives 563.
    const auto x = static_cast<int32_t>(static_cast<float>(r.left + GetRect().left) * scale);
    const auto y = static_cast<int32_t>(static_cast<float>(r.top + GetRect().top) * scale);
    return menu.Track(x, y, GetWindow());
}

void ProgramStripLayer::RunSoundsMenu()
{
    SoundDatasource* library = Library();
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    GuiButton* button = GetButton(kProgramList);
    if (!library || !plugin || !button)
        return;
    const int32_t typeCount = library->GetTypeCount();
    GuiPopupMenu menu;
    // One submenu per library type, in type order; typeIds holds each type's id at the same index
    // as its submenu and its top item.
    std::vector<std::unique_ptr<GuiPopupMenu>> submenus;
    std::vector<int32_t> typeIds;
    if (!menu.Create())
        return;
    for (int32_t i = 0; i < typeCount; ++i) {
        auto sub = std::make_unique<GuiPopupMenu>();
        sub->Create();
        const int32_t id = library->GetTypeId(i);
        menu.InsertItem(i, static_cast<uint32_t>(id), library->GetTypeName(i, false).c_str(), 0);
        menu.SetSubMenu(i, sub.get());
        submenus.push_back(std::move(sub));
        typeIds.push_back(id);
    }
    const int32_t soundCount = library->GetSoundCount();
    SoundInfoRecord sound;
    for (int32_t j = 0; j < soundCount; ++j) {
        if (!library->GetSoundInfo(j, sound))
            continue;
        // Each sound goes into its type's submenu with kSoundIdBase plus its id; a sound whose
        // info cannot be read or whose type is not listed is left out.
        const auto type = std::find(typeIds.begin(), typeIds.end(), sound.typeId);
        if (type == typeIds.end())
            continue;
        GuiPopupMenu& sub = *submenus[static_cast<size_t>(type - typeIds.begin())];
        sub.InsertItem(sub.GetItemCount(), kSoundIdBase + sound.id, sound.name.c_str(), 0);
    }
    // Empty types are removed from the last to the first, so deleting item i never shifts an index
    // still to be checked, and typeIds and submenus stay aligned with the menu.
    for (int32_t i = typeCount - 1; i >= 0; --i)
        if (submenus[static_cast<size_t>(i)]->GetItemCount() == 0) {
            menu.DeleteItem(i);
            typeIds.erase(typeIds.begin() + i);
            submenus.erase(submenus.begin() + i);
        }
    SoundInfoRecord current;
    // The current sound's type and the sound itself get check marks.
    if (library->GetSoundInfo(plugin->getProgram(), current))
        for (size_t i = 0; i < typeIds.size(); ++i) {
            if (typeIds[i] != current.typeId)
                continue;
            menu.SetItemChecked(static_cast<int32_t>(i), true);
            GuiPopupMenu& sub = *submenus[i];
            for (int32_t k = 0; k < sub.GetItemCount(); ++k)
                if (sub.GetItemId(k) == kSoundIdBase + current.id)
                    sub.SetItemChecked(k, true);
        }
    // The chosen id less kSoundIdBase is used as the sound's index; int64_t keeps ids below
    // kSoundIdBase negative instead of wrapping, and anything outside the sound range, or
    // unreadable, ends here.
    const int64_t n = static_cast<int64_t>(TrackAt(menu, *button)) - kSoundIdBase;
    menu.Destroy();
    if (n < 0 || n >= library->GetSoundCount() || !library->GetSoundInfo(static_cast<int32_t>(n), sound))
        return;
    // The filter follows the chosen sound's type, so previous and next then step within it; a type
    // the library does not know leaves the filter alone.
    if (sound.typeId == SoundDatasource::kAllTypes || library->FindTypeIndex(sound.typeId) >= 0)
        library->selectedTypeId.store(sound.typeId);
    if (!plugin->SelectProgramLocked(static_cast<int32_t>(n)) && m_pEditor)
        m_pEditor->ShowProgramLoadFailure();
    // The type label follows even when the sound was current already.
    RequestRefreshAll(false);
}

void ProgramStripLayer::RunTypeFilterMenu()
{
    SoundDatasource* library = Library();
    if (!library || !m_typeFilter)
        return;
    GuiPopupMenu menu;
    if (!menu.Create())
        return;
    // "All" comes first; each type with a non-negative id follows, its item id being kSoundIdBase
    // plus that id.
    menu.InsertItem(0, kAllTypesId, "All", 0);
    for (int32_t i = 0; i < library->GetTypeCount(); ++i) {
        const int32_t id = library->GetTypeId(i);
        if (id >= 0)
            menu.InsertItem(menu.GetItemCount(), kSoundIdBase + static_cast<uint32_t>(id),
                            library->GetTypeName(i, false).c_str(), 0);
    }
    const int32_t selected = library->selectedTypeId.load();
    // The entry whose id less kSoundIdBase equals selectedTypeId gets the check mark.
    for (int32_t k = 0; k < menu.GetItemCount(); ++k)
        if (static_cast<int64_t>(menu.GetItemId(k)) - kSoundIdBase == selected)
            menu.SetItemChecked(k, true);
    const int64_t n = static_cast<int64_t>(TrackAt(menu, *m_typeFilter)) - kSoundIdBase;
    // An id matching kAllTypes clears the filter; a non-negative id of a known type sets it;
    // anything else leaves it as it was.
    if (n == SoundDatasource::kAllTypes)
        library->selectedTypeId.store(SoundDatasource::kAllTypes);
    else if (n >= 0 && library->FindTypeIndex(static_cast<int32_t>(n)) >= 0)
        library->selectedTypeId.store(static_cast<int32_t>(n));
    RequestRefreshAll(false);
    menu.Destroy();
}

void ProgramStripLayer::Save()
{
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    // Factory programs are never saved, matching the save button's disabled state.
    if (!plugin || plugin->IsFactoryProgram())
        return;
    // Outside the browser page the program's file is overwritten; on the browser page the current
    // program is stored through the plug-in instead.
    if (!plugin->IsBrowserPage()) {
        // A file that could not be written is said so; nothing counts as saved.
        if (!plugin->OverwriteProgramFile()) {
            if (m_pEditor)
                m_pEditor->ShowProgramSaveFailure();
            return;
        }
    } else {
        plugin->StoreCurrentProgramLocked();
    }
    // Reached only after a successful write or a store.
    plugin->RequestUpdateDisplay(true);
}

std::vector<int32_t> ProgramStripLayer::StepCandidates(int32_t current, int32_t typeId, int32_t direction,
                                                      int32_t count,
                                                      const std::function<bool(int32_t, int32_t&)>& lookup)
{
    // A negative direction steps back; zero or positive steps forward.
    const int32_t step = direction < 0 ? -1 : 1;
    std::vector<int32_t> candidates;
    int32_t type = 0;
    // int64_t lets current + step pass INT32_MAX without overflow; the range check below catches
    // it.
    int64_t i = static_cast<int64_t>(current) + step;
    if (typeId == SoundDatasource::kAllTypes) {
        // Towards the end of the list, without wrapping.
        for (; i >= 0 && i < count && lookup(static_cast<int32_t>(i), type); i += step)
            candidates.push_back(static_cast<int32_t>(i));
        return candidates;
    }
    // One pass over the library at most: a current program outside it is never met again.
    for (int32_t looked = 0; looked < count; ++looked) {
        // A lookup failure ends the search, keeping what was found so far.
        if (i < INT32_MIN || i > INT32_MAX || !lookup(static_cast<int32_t>(i), type))
            break;
        if (type == typeId)
            candidates.push_back(static_cast<int32_t>(i));
        i += step;
        // Wrapping: below 0 goes to the last sound, count or above goes to 0.
        if (i < 0)
            i = count - 1;
        else if (i >= count)
            i = 0;
        // Meeting the current program again means the walk has gone all the way round; it is never
        // a candidate itself.
        if (i == current)
            break;
    }
    return candidates;
}

void ProgramStripLayer::Step(int32_t direction)
{
    SoundDatasource* library = Library();
    halvo::HalvoPlugin* plugin = AsHalvo(m_pPlugin);
    if (!library || !plugin)
        return;
    SoundInfoRecord sound;
    // Candidates start next to the current program under the shared type filter, each lookup
    // reading the sound's type from the library.
    const std::vector<int32_t> candidates =
        StepCandidates(plugin->getProgram(), library->selectedTypeId.load(), direction, library->GetSoundCount(),
                       [&](int32_t i, int32_t& type) {
                           if (!library->GetSoundInfo(i, sound))
                               return false;
                           type = sound.typeId;
                           return true;
                       });
    // A sound that fails to load is stepped over, so the ones beyond it stay
    // reachable; the user hears of it once a press. None loading leaves the
    // current sound as it was.
    bool failed = false;
    for (const int32_t target : candidates) {
        // The first candidate that loads ends the walk.
        if (plugin->SelectProgramLocked(target))
            break;
        failed = true;
    }
    // One message, however many candidates failed.
    if (failed && m_pEditor)
        m_pEditor->ShowProgramLoadFailure();
}

}  // namespace pelm::synth
