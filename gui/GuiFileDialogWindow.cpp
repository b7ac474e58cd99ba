/*
 * Runs an open or save file dialog inside a native window that is drawn and handled entirely by
 * the framework's own controls. Open creates the window, paints a fixed offscreen picture of the
 * panel (m_chrome), lays the controls over it and fills the list for a starting folder. User input
 * reaches the listener callbacks, and they all lead to OpenFolder, GoUp, Confirm and Cancel.
 * OpenFolder refills m_entries and the list, while Confirm, Finish and Cancel set m_answer and
 * m_bDone. The caller polls IsDone and calls Tick to drive the controls' timers. Every layout
 * number is given at display scale 1 and converted through Px, using the scale fixed when Open
 * runs.
 */
#include "gui/GuiFileDialogWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/EditorScaleTable.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"
#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "platform/MessageBoxBackend.h"
#include "platform/SpecialFolders.h"

using pelm::platform::FileDialogAnswer;
using pelm::platform::FileDialogEntry;

namespace {

constexpr const char* kFont = "Arial";
constexpr float kTextSize = 15.0f;
constexpr uint32_t kPanelColor = 0xFF1B1E26u;
constexpr uint32_t kFieldColor = 0xFF232833u;
constexpr uint32_t kAccentColor = 0xFF2A6F73u;
constexpr uint32_t kTextColor = 0xFFD8DCE4u;
constexpr uint32_t kDimTextColor = 0xFF8C94A3u;
constexpr int32_t kMargin = 16;
// Boxes are left, top, right, bottom at scale 1, with right and bottom exclusive; Px turns each
// one into window pixels at the display scale.
const GuiRect kPathBox{kMargin, 14, 536, 44};
const GuiRect kUpBox{546, 14, 624, 44};
const GuiRect kListBox{kMargin, 54, 602, 366};
const GuiRect kBarBox{606, 54, 624, 366};
const GuiRect kNameFrame{104, 376, 624, 412};
const GuiRect kNameBox{112, 380, 616, 408};
const GuiRect kOkBox{444, 424, 528, 456};
const GuiRect kCancelBox{540, 424, 624, 456};
// Key codes compared in OnControlKeyDown; Backspace is handled only when the list has the key.
enum : int32_t { kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27 };

// Checks for an empty path before calling stat, so an empty path is never treated as a folder.
bool IsFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True for any existing entry, folders included; Finish uses this for the overwrite question.
bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// "/a/b.txt" gives "b.txt" and a path with no slash comes back whole; a trailing slash gives "".
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder without trailing slashes ("/" stays).
std::string Trimmed(std::string folder)
{
    // The size > 1 test keeps the root: "/a//" becomes "/a", while "/" and "//" both end as "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A button over its box (window pixels) with a corner and label sized for the display scale.
GuiTextButtonParam ButtonParam(const GuiRect& box, const char* label, GuiBitmap* background, float scale)
{
    GuiTextButtonParam param;
    param.x = box.left;
    param.y = box.top;
    param.width = box.Width();
    param.height = box.Height();
    // Corner radius and font height follow the scale: at 2.0 the corner is 12 and the font 38
    // pixels.
    param.cornerRadius = static_cast<int32_t>(std::lround(6.0f * scale));
    param.fontFamily = kFont;
    param.fontHeight = static_cast<int32_t>(std::lround(19.0f * scale));
    param.faceColor = 0xFF2E3544u;
    param.faceColorPressed = kAccentColor;
    param.textColor = kTextColor;
    param.textColorPressed = 0xFFFFFFFFu;
    // The background offset equals the box origin, so the button redraws over the exact patch of
    // the panel picture beneath it.
    param.background = background;
    param.backgroundX = box.left;
    param.backgroundY = box.top;
    param.label = label;
    return param;
}

}  // namespace

// Takes the pattern from the chosen filter; an out-of-range index or an empty pattern falls back
// to "*". The answer starts as Cancelled, so a dialog that ends without a choice reports
// Cancelled, and the filter index is echoed unchanged.
GuiFileDialogWindow::GuiFileDialogWindow(pelm::platform::FileDialogRequest request)
    : m_request(std::move(request))
{
    const auto& filters = m_request.filters;
    if (m_request.filterIndex >= 0 && m_request.filterIndex < static_cast<int32_t>(filters.size()))
        m_pattern = filters[static_cast<size_t>(m_request.filterIndex)].pattern;
    if (m_pattern.empty())
        m_pattern = "*";
    m_answer.outcome = FileDialogAnswer::Cancelled;
    m_answer.filterIndex = m_request.filterIndex;
}

GuiFileDialogWindow::~GuiFileDialogWindow()
{
    // Close works both on an open dialog and on one whose Open failed partway.
    Close();
}

bool GuiFileDialogWindow::Open()
{
    // Calling Open again on an open dialog does nothing and reports success.
    if (m_bOpen)
        return true;
    // Close releases the key and the mouse only while this flag is set.
    m_bAcquired = GuiAcquireMouse() && GuiAcquireKey();
    // Laid out and drawn at the display scale, like the menus and message
    // boxes: the same size and legible text on a denser display.
    m_fScale = GuiGetDisplayScale();
    // At scale 1.5 the window is 960 by 705 pixels.
    const int32_t width = Px(kWidth), height = Px(kHeight);
    if (!CreateDialog(m_request.owner, width, height, m_request.title.c_str())) {
        // No window exists yet, so Close only releases what was acquired.
        Close();
        return false;
    }
    // Set before the later steps can fail, so that their Close calls also destroy the window
    // handle.
    m_bOpen = true;
    m_chrome = std::make_unique<GuiOffscreenContext>(width, height);
    if (!m_glyphs.Create(Px(8), Px(16) * 128) || !m_chrome->IsValid() || !m_panel.Create(0, 0, width, height, this)) {
        Close();
        return false;
    }
    BuildControls();
    // Starting folder chain: the requested folder, then Documents, then the home folder, then "/"
    // as the last resort.
    std::string folder = Trimmed(m_request.initialFolder);
    if (!IsFolder(folder))
        folder = pelm::platform::SpecialFolder(pelm::platform::SpecialFolderKind::Documents);
    if (!IsFolder(folder))
        folder = pelm::platform::HomeFolder();
    if (!IsFolder(folder))
        folder = "/";
    m_panel.Show(false);
    // m_bOpen is already true here, so OpenFolder also paints everything once the list is filled.
    OpenFolder(folder);
    // The proposed name goes in before editing starts. The selection is set after RestoreKeyFocus
    // begins the edit and covers the whole name, so the first keystroke replaces it.
    if (m_request.save)
        m_name.SetData(m_request.proposedName.c_str(), false);
    RestoreKeyFocus();
    if (m_request.save)
        m_name.GetEngine()->SetSelection(0, static_cast<int32_t>(m_request.proposedName.size()));
    ShowAll();
    return true;
}

void GuiFileDialogWindow::Close()
{
    // Only controls that were created are destroyed; the name field exists only in save dialogs.
    if (m_bOpen) {
        GuiControl* controls[] = {&m_list, &m_bar, &m_name, &m_up, &m_ok, &m_cancel};
        for (GuiControl* control : controls)
            if (control->IsCreated())
                control->Destroy();
        // The panel leaves the window's layers before it is destroyed, and the mouse forgets this
        // window so it holds no pointer to it afterwards.
        RemoveLayer(&m_panel, false);
        m_panel.Destroy();
        if (GuiMouse* mouse = GuiGetMouse())
            mouse->ForgetWindow(this);
        DestroyHandle();
        m_bOpen = false;
    }
    // Runs even when the window never opened, so a failed Open still releases its acquisition.
    if (m_bAcquired) {
        GuiReleaseKey();
        GuiReleaseMouse();
        m_bAcquired = false;
    }
}

// Paints m_chrome once: the panel colour, the darker list well and, in save dialogs, the rounded
// name frame. Every control receives this bitmap as its background, offset by its own box, so each
// control repaints over the matching part of the picture.
void GuiFileDialogWindow::BuildControls()
{
    // The panel's picture: what every control draws over.
    m_chrome->SetFillColor(kPanelColor);
    m_chrome->FillRect(0, 0, Px(kWidth), Px(kHeight));
    m_chrome->SetFillColor(0xFF151820u);
    const GuiRect listBox = Px(kListBox), barBox = Px(kBarBox), nameBox = Px(kNameBox);
    m_chrome->FillRect(&listBox);
    if (m_request.save) {
        const GuiRect frame = Px(kNameFrame);
        m_chrome->SetFillColor(kFieldColor);
        m_chrome->FillRoundRect(static_cast<float>(frame.left), static_cast<float>(frame.top),
                                static_cast<float>(frame.Width()), static_cast<float>(frame.Height()), 6.0f * m_fScale);
    }
    GuiBitmap* back = m_chrome->GetBitmap();

    pelm::synth::ListLayoutRecord list;
    list.list.x = listBox.left;
    list.list.y = listBox.top;
    list.list.width = listBox.Width();
    list.list.height = listBox.Height();
    list.list.background = back;
    list.list.backgroundX = listBox.left;
    list.list.backgroundY = listBox.top;
    list.list.glyphs = &m_glyphs;
    list.list.glyphWidth = Px(8);
    list.list.glyphHeight = Px(16);
    // One column of kRowsPerPage rows. The list cannot take focus by itself; RestoreKeyFocus gives
    // it the key focus in open dialogs.
    list.list.columns = 1;
    list.list.rowsPerPage = kRowsPerPage;
    list.list.insetX = Px(2);
    list.list.insetY = 0;
    list.list.textX = Px(8);
    list.list.fillByColumns = false;
    list.list.drag = false;
    list.list.selectedColor = kAccentColor;
    list.selectedTextColor = 0xFFFFFFFFu;
    list.textColor = kTextColor;
    list.rowBackgroundColor = kFieldColor;
    m_list.Create(&list, GuiTag('f', 'l', 's', 't'), 0);
    m_list.SetFontSize(TextSize());
    m_list.SetFocusable(false);
    m_list.SetHighlightColor(0);

    pelm::synth::ScrollBarLayoutRecord bar;
    bar.x = barBox.left;
    bar.y = barBox.top;
    bar.width = barBox.Width();
    bar.height = barBox.Height();
    bar.background = back;
    bar.backgroundX = barBox.left;
    bar.backgroundY = barBox.top;
    bar.thumbColor = 0xFF7FE0E4u;
    bar.pageSize = kRowsPerPage;
    bar.insetLeft = bar.insetRight = Px(3);
    bar.insetTop = bar.insetBottom = Px(3);
    m_bar.Create(&bar, GuiTag('f', 'b', 'a', 'r'), 0);

    const GuiTextButtonParam up = ButtonParam(Px(kUpBox), "Up", back, m_fScale);
    const GuiTextButtonParam ok = ButtonParam(Px(kOkBox), m_request.save ? "Save" : "Open", back, m_fScale);
    const GuiTextButtonParam cancel = ButtonParam(Px(kCancelBox), "Cancel", back, m_fScale);
    m_up.Create(&up, GuiTag('f', 'u', 'p', ' '), 0);
    m_ok.Create(&ok, GuiTag('f', 'o', 'k', ' '), 0);
    m_cancel.Create(&cancel, GuiTag('f', 'c', 'n', 'l'), 0);

    // The name field is left out because it is created only in save dialogs and is added
    // separately below.
    GuiControl* controls[] = {&m_list, &m_bar, &m_up, &m_ok, &m_cancel};
    for (GuiControl* control : controls) {
        control->SetListener(this);
        m_panel.AddControl(control, false);
        control->Show(false);
    }
    if (m_request.save) {
        GuiTextFieldParam name;
        name.x = nameBox.left;
        name.y = nameBox.top;
        name.width = nameBox.Width();
        name.height = nameBox.Height();
        name.glyphs = &m_glyphs;
        name.glyphWidth = Px(8);
        name.glyphHeight = Px(16);
        // Up to 255 characters of name.
        name.columns = 255;
        name.backColor = kFieldColor;
        name.selectionColor = kAccentColor;
        name.caretColor = 0xFFFFFFFFu;
        name.textColor = kTextColor;
        name.background = back;
        name.backgroundX = nameBox.left;
        name.backgroundY = nameBox.top;
        m_name.CreateColored(&name, GuiTag('f', 'n', 'a', 'm'), 0);
        m_name.SetFontName(kFont);
        m_name.SetFontSize(TextSize());
        m_name.SetTextColor(kTextColor);
        m_name.SetCaretColor(0xFFFFFFFFu);
        m_name.SetHighlightWidth(0);
        m_name.SetHighlightColor(0);
        m_name.SetDiscardOnFocusLoss(false);
        m_name.SetListener(this);
        m_panel.AddControl(&m_name, false);
        m_name.Show(false);
    }
}

// Runs before each full repaint: it copies the fixed picture onto the panel, then draws the text
// that changes, namely the path, the "Name:" label and the file type. Returns early when the panel
// has no context.
void GuiFileDialogWindow::PaintChrome()
{
    GuiOffscreenContext* dc = m_panel.GetContext();
    if (!dc)
        return;
    const GuiRect pathBox = Px(kPathBox), nameFrame = Px(kNameFrame), okBox = Px(kOkBox);
    const int32_t margin = Px(kMargin);
    const auto textSize = static_cast<float>(TextSize());
    dc->PutBitmap(0, 0, Px(kWidth), Px(kHeight), m_chrome->GetBitmap(), 0, 0);
    dc->SetFillColor(kFieldColor);
    dc->FillRoundRect(static_cast<float>(pathBox.left), static_cast<float>(pathBox.top),
                      static_cast<float>(pathBox.Width()), static_cast<float>(pathBox.Height()), 6.0f * m_fScale);
    // A long path keeps its end, the folder the user is in.
    std::string path = m_folder;
    const int32_t room = pathBox.Width() - Px(24);
    // Each pass drops leading characters until the text fits. "/home/user/music" first becomes
    // "...e/user/music" (4 characters out, "..." in), then ".../user/music"; after that, each pass
    // removes one more path character.
    while (path.size() > 1 && dc->MeasureText(path, kFont, textSize, true).width > room)
        path = "..." + path.substr(std::min<size_t>(path.size(), 4));
    dc->DrawText(pathBox.left + Px(12), pathBox.top, room, pathBox.Height(), path, kFont, textSize, kTextColor, 1);
    if (m_request.save)
        dc->DrawText(margin, nameFrame.top, nameFrame.left - margin, nameFrame.Height(), "Name:", kFont, textSize,
                     kDimTextColor, 1);
    // Shows the chosen filter's description, or the raw pattern when the description is empty or
    // the index is out of range.
    std::string type;
    const auto& filters = m_request.filters;
    if (m_request.filterIndex >= 0 && m_request.filterIndex < static_cast<int32_t>(filters.size()))
        type = filters[static_cast<size_t>(m_request.filterIndex)].description;
    if (type.empty())
        type = m_pattern;
    dc->DrawText(margin, okBox.top, okBox.left - margin - Px(8), okBox.Height(), type, kFont, textSize, kDimTextColor,
                 1);
}

void GuiFileDialogWindow::ShowAll()
{
    // The chrome is painted first because the controls draw over it.
    PaintChrome();
    GuiControl* controls[] = {&m_list, &m_bar, &m_name, &m_up, &m_ok, &m_cancel};
    for (GuiControl* control : controls)
        if (control->IsCreated())
            control->Update(true, false);
    RedrawAll(true);
}

void GuiFileDialogWindow::Tick(int32_t elapsedMs)
{
    // Does nothing before Open or after Close.
    if (!m_bOpen)
        return;
    GuiControl* controls[] = {&m_list, &m_bar, &m_name, &m_up, &m_ok, &m_cancel};
    for (GuiControl* control : controls)
        if (control->IsCreated())
            control->Refresh(elapsedMs);
    FlushRedraw();
}

GuiRect GuiFileDialogWindow::GetOkRect() const
{
    return Px(kOkBox);
}

// ---- folders and rows ----

void GuiFileDialogWindow::OpenFolder(const std::string& folder)
{
    // Trailing slashes are trimmed first. A path that is not a folder is ignored and leaves the
    // current folder and list as they were.
    const std::string next = Trimmed(folder);
    if (!IsFolder(next))
        return;
    m_folder = next;
    FillList();
    // Before Open this only fills the list; that is the state tests use.
    if (m_bOpen)
        ShowAll();
}

void GuiFileDialogWindow::GoUp()
{
    // "/a/b" goes to "/a" and "/a" goes to "/" (the slash is at 0). "/" and a path with no slash
    // stay where they are.
    const size_t slash = m_folder.rfind('/');
    if (m_folder == "/" || slash == std::string::npos)
        return;
    OpenFolder(slash == 0 ? "/" : m_folder.substr(0, slash));
}

void GuiFileDialogWindow::FillList()
{
    // Row k in the list stands for m_entries[k]; Activate and Confirm rely on this match.
    m_entries = pelm::platform::ListDialogFolder(m_request, m_folder, m_pattern);
    UiLock lock;
    m_list.DeleteAllItems();
    for (size_t k = 0; k < m_entries.size(); ++k) {
        GuiListItem* row = m_list.InsertItem(static_cast<int32_t>(k));
        // If a row cannot be inserted, filling stops there and the list shows fewer rows than
        // m_entries holds.
        if (!row)
            break;
        const FileDialogEntry& entry = m_entries[k];
        row->SetText((NameOf(entry.path) + (entry.isFolder ? "/" : "")).c_str());
        // 1 marks a folder and 0 a file; OnListEvent reads it so that only file names are copied
        // into the name field.
        row->userValue = entry.isFolder ? 1 : 0;
    }
    m_list.SetTopRow(0);
    SyncScrollBar();
}

void GuiFileDialogWindow::SyncScrollBar()
{
    // The scroll range is the count of rows beyond one page: 30 rows at 12 per page give 0 to 18,
    // and fewer than a page gives 0.
    m_bar.SetMax(std::max(0, m_list.GetLineCount() - m_list.GetLinesPerPage()), true);
    m_bar.SetValue(m_list.GetTopRow(), true);
}

std::string GuiFileDialogWindow::Join(const std::string& name) const
{
    // The root is special-cased so that "/" plus "a" gives "/a" and not "//a".
    return m_folder == "/" ? "/" + name : m_folder + "/" + name;
}

std::string GuiFileDialogWindow::TypedName() const
{
    const void* text = m_name.GetData();
    // A field with no data reads as an empty name.
    return text ? static_cast<const char*>(text) : "";
}

void GuiFileDialogWindow::Activate(int32_t index)
{
    // An index of -1 (nothing selected) or any other out-of-range index is ignored.
    if (index < 0 || index >= static_cast<int32_t>(m_entries.size()))
        return;
    // A copy is made because OpenFolder refills m_entries, which would invalidate a reference.
    const FileDialogEntry entry = m_entries[static_cast<size_t>(index)];
    if (entry.isFolder)
        OpenFolder(entry.path);
    else
        Finish(entry.path);
}

std::string GuiFileDialogWindow::SavedPath(const std::string& path) const
{
    return m_request.save
               ? pelm::platform::WithDefaultExtension(path, m_request.defaultExtension, m_request.extensionRule)
               : path;
}

bool GuiFileDialogWindow::Finish(const std::string& chosen)
{
    // The question is about the file that will be written, extension and all.
    const std::string path = SavedPath(chosen);
    if (m_request.save && m_request.overwritePrompt && Exists(path)) {
        pelm::platform::MessageBoxRequest question;
        question.caption = m_request.title.empty() ? "Save" : m_request.title;
        question.text = NameOf(path) + " already exists.\nDo you want to replace it?";
        question.buttons = pelm::platform::MessageBoxButtons::YesNo;
        question.icon = pelm::platform::MessageBoxIcon::Warning;
        question.owner = this;
        question.ownerWindow = GetHandle();
        // Every UiLock level is released while the message box runs and restored to the same depth
        // afterwards.
        const int32_t levels = UiLock::ReleaseAll();
        const pelm::platform::MessageBoxAnswer answer = pelm::platform::ShowMessageBox(question);
        UiLock::Restore(levels);
        // The box had the keyboard: it comes back to the dialog.
        if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
            backend->TakeFocus(GetHandle());
        RestoreKeyFocus();
        // Any answer other than Yes leaves m_bDone false, so the dialog stays open.
        if (answer != pelm::platform::MessageBoxAnswer::Yes)
            return false;
    }
    m_answer.outcome = FileDialogAnswer::Confirmed;
    m_answer.path = path;
    m_bDone = true;
    return true;
}

void GuiFileDialogWindow::Confirm()
{
    // Open dialog: the selected row decides the result, a folder opens and a file finishes. No
    // selection does nothing.
    const int32_t selected = m_list.GetFirstSelected();
    if (!m_request.save) {
        Activate(selected);
        return;
    }
    const std::string name = TypedName();
    // With an empty name, OK only enters a selected folder.
    if (name.empty()) {
        if (selected >= 0 && m_entries[static_cast<size_t>(selected)].isFolder)
            Activate(selected);
        return;
    }
    // A name starting with '/' is used as an absolute path; any other name is taken relative to
    // the current folder.
    const std::string typed = name.front() == '/' ? name : Join(name);
    // A typed folder opens, also one that the default extension names.
    const std::string path = IsFolder(typed) ? typed : SavedPath(typed);
    if (IsFolder(path)) {
        OpenFolder(path);
        // After entering a typed folder the name is cleared and editing continues, ready for a
        // file name.
        m_name.SetData("", true);
        if (!m_name.IsEditing())
            m_name.BeginEdit(nullptr);
        return;
    }
    Finish(path);
}

void GuiFileDialogWindow::Cancel()
{
    m_answer.outcome = FileDialogAnswer::Cancelled;
    m_answer.path.clear();
    m_bDone = true;
}

// ---- events ----

void GuiFileDialogWindow::OnInputEvent(const pelm::platform::InputEvent& event)
{
    // The close button cancels and the event is not passed to the base window.
    if (event.kind == pelm::platform::InputKind::CloseRequest) {
        Cancel();
        return;
    }
    GuiWindow::OnInputEvent(event);
    if (event.kind == pelm::platform::InputKind::FocusIn)
        RestoreKeyFocus();
}

void GuiFileDialogWindow::RestoreKeyFocus()
{
    // Losing the keyboard to another window drops the key focus: typing goes
    // back to the name (save) or the list (open).
    if (!m_bOpen || m_bDone || GetKeyFocus()->GetListener())
        return;
    if (m_request.save) {
        if (!m_name.IsEditing())
            m_name.BeginEdit(nullptr);
    } else {
        m_list.SetKeyFocus(0);
    }
}

bool GuiFileDialogWindow::OnListEvent(GuiControl*, int32_t kind, int32_t value, void* data)
{
    switch (kind) {
    // The list only requests the selection; the dialog applies it and, in save dialogs, copies a
    // selected file's text into the name.
    case GuiList::kEventSelectRequest: {
        auto* row = static_cast<GuiListItem*>(data);
        m_list.SetItemSelected(row->index, value != 0);
        // A file chosen in a save dialog becomes the name.
        if (value && m_request.save && row->userValue == 0)
            m_name.SetData(row->Text().c_str(), true);
        break;
    }
    case GuiList::kEventActivate: Activate(value); break;
    case GuiList::kEventScrollRequest:
        // The wheel asks for a top line next to the current one, keys for a row to show.
        if (value == m_list.GetTopRow() - 1 || value == m_list.GetTopRow() + 1)
            m_list.SetTopRow(value);
        else
            m_list.ScrollToItem(value, 0);
        SyncScrollBar();
        break;
    default: break;
    }
    // Every list event reports false to the list.
    return false;
}

void GuiFileDialogWindow::OnControlValueChanged(GuiControl* control, int32_t value)
{
    if (control == &m_bar) {
        m_list.SetTopRow(value);
        // The list's own top row is read back, so the bar shows where the list actually is.
        m_bar.SetValue(m_list.GetTopRow(), true);
    } else if (control == &m_up) {
        GoUp();
    } else if (control == &m_ok) {
        Confirm();
    } else if (control == &m_cancel) {
        Cancel();
    }
}

bool GuiFileDialogWindow::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    // A click into the name starts typing there.
    if (control != &m_name || m_name.IsEditing())
        return false;
    m_name.BeginEdit(nullptr);
    return true;
}

void GuiFileDialogWindow::OnControlDataChanged(GuiControl* control, const void* data)
{
    // The name field gave up the keyboard: its text stays the name.
    if (control == &m_name && data)
        m_name.SetData(data, true);
}

bool GuiFileDialogWindow::OnControlKeyDown(GuiControl* control, int32_t key, int32_t, GuiModifiers)
{
    switch (key) {
    case kKeyEscape: Cancel(); return true;
    case kKeyEnter:
        // Enter in an open dialog's list activates the selected row; in any other case it acts
        // like OK.
        if (control == &m_list && !m_request.save)
            Activate(m_list.GetFirstSelected());
        else
            Confirm();
        return true;
    case kKeyBackspace:
        // Outside the list Backspace is not consumed, so in the name field it still deletes text.
        if (control != &m_list)
            return false;
        GoUp();
        return true;
    default: return false;
    }
}

int32_t GuiFileDialogWindow::Px(int32_t length) const
{
    // lround rounds halves away from zero: 536 at 1.25 gives 670, and 15 at 1.5 (22.5) gives 23.
    return static_cast<int32_t>(std::lround(static_cast<float>(length) * m_fScale));
}

GuiRect GuiFileDialogWindow::Px(const GuiRect& box) const
{
    return GuiRect{Px(box.left), Px(box.top), Px(box.right), Px(box.bottom)};
}

int32_t GuiFileDialogWindow::TextSize() const
{
    return Px(static_cast<int32_t>(kTextSize));
}
