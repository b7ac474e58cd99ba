/*
 * Fills and shows platform file dialogs and hands the outcome to a listener. Init clears the text
 * buffers and sets flags, the open and save variants adding their own; AddFilter packs description
 * and pattern pairs into one zero-separated buffer that Show unpacks into the request. Show hands
 * the request to the platform presenter with the UI locks released, copies the chosen path and its
 * last component back, then tells the listener, whose default OnDialogEnd deletes the dialog.
 * Texts thrown as const char* are traced and turn into a false answer.
 */
#include "gui/GuiFileDialog.h"

#include <cstring>

#include "platform/Locks.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"
#include "platform/FileDialogPresenter.h"

namespace {

// Copies text into a buffer of that capacity when it fits with its
// terminator; otherwise the buffer stays as it was.
bool CopyIfFits(char* buffer, size_t capacity, const std::string& text)
{
    // The terminator needs room too: 5 characters need a capacity of 6.
    if (text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

void GuiFileDialogListener::OnFileDialogResult(GuiFileDialog*, int32_t, intptr_t) {}

void GuiFileDialogListener::OnDialogEnd(GuiFileDialog* dialog, intptr_t)
{
    if (!dialog)
        return;
    dialog->Reset();
    // Only valid for a dialog made with new; after this the caller must not touch the dialog.
    delete dialog;
}

bool GuiFileDialogListener::IncludeItem(GuiFileDialog*, const char*, bool, intptr_t)
{
    return true;
}

bool GuiFileDialog::Init(GuiWindow* owner, GuiFileDialogListener* listener, intptr_t userValue)
{
    m_pListener = listener;
    m_userValue = userValue;
    m_ownerHandle = owner ? owner->GetHandle() : 0;
    std::memset(m_szFile, 0, sizeof m_szFile);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    std::memset(m_szFilter, 0, sizeof m_szFilter);
    std::memset(m_szTitle, 0, sizeof m_szTitle);
    // The filter index and the list-filtering switch are not touched here, so a reused dialog
    // keeps them.
    m_uFlags = kExplorer | kEnableHook | kEnableSizing;
    return true;
}

bool GuiOpenFileDialog::Init(GuiWindow* owner, GuiFileDialogListener* listener, intptr_t userValue)
{
    GuiFileDialog::Init(owner, listener, userValue);
    m_uFlags |= kFileMustExist;
    return true;
}

bool GuiSaveFileDialog::Init(GuiWindow* owner, GuiFileDialogListener* listener, intptr_t userValue)
{
    GuiFileDialog::Init(owner, listener, userValue);
    m_uFlags |= kOverwritePrompt | kHideReadOnly | kPathMustExist;
    m_defaultExtension.clear();
    m_extensionRule = pelm::platform::DefaultExtensionRule::AddWhenMissing;
    return true;
}

void GuiSaveFileDialog::DescribeSave(pelm::platform::FileDialogRequest& request) const
{
    request.defaultExtension = m_defaultExtension;
    request.extensionRule = m_extensionRule;
}

bool GuiFileDialog::Reset()
{
    m_pListener = nullptr;
    return false;
}

bool GuiFileDialog::SetFileName(const char*)
{
    return false;
}

bool GuiSaveFileDialog::SetFileName(const char* name)
{
    return CopyIfFits(m_szFile, sizeof m_szFile, name ? name : "");
}

bool GuiFileDialog::AddFilter(const char* description, const char* pattern)
{
    const std::string d = description ? description : "";
    const std::string p = pattern ? pattern : "";
    // The list ends at the first pair of zeros (position 0 when empty); the
    // new pair goes after the previous pair's terminator.
    size_t at = 0;
    if (m_szFilter[0] != '\0') {
        // Example: "A\0*.a\0\0" stops at 5, the zero ending "*.a"; the ++at below moves to 6, so
        // the new description overwrites the old closing zero.
        while (at + 1 < sizeof m_szFilter && !(m_szFilter[at] == '\0' && m_szFilter[at + 1] == '\0'))
            ++at;
        ++at;
    }
    // Description, zero, pattern, zero and the closing zero must all fit.
    if (at + d.size() + 1 + p.size() + 1 + 1 > sizeof m_szFilter)
        return false;
    std::memcpy(m_szFilter + at, d.c_str(), d.size() + 1);
    at += d.size() + 1;
    std::memcpy(m_szFilter + at, p.c_str(), p.size() + 1);
    // The closing zero; with the size check above it lands at most on the buffer's last byte.
    m_szFilter[at + p.size() + 1] = '\0';
    return true;
}

bool GuiFileDialog::SetTitle(const char* title)
{
    std::strncpy(m_szTitle, title ? title : "", sizeof m_szTitle - 1);
    m_szTitle[sizeof m_szTitle - 1] = '\0';
    return true;
}

bool GuiFileDialog::CopyPath(char* out, int32_t size) const
{
    if (!out || size <= 0)
        return false;
    // strncpy stops at size - 1 and leaves no terminator when the path is longer, so the last byte
    // is written explicitly.
    std::strncpy(out, m_szFile, static_cast<size_t>(size) - 1);
    out[size - 1] = '\0';
    return true;
}

bool GuiFileDialog::Show()
{
    const bool save = IsSaveDialog();
    bool confirmed = false;
    try {
        pelm::platform::FileDialogPresenter* presenter = pelm::platform::GetFileDialogPresenter();
        if (!presenter)
            throw save ? "Failed to call GetSaveFileName()." : "Failed to call GetOpenFileName().";
        pelm::platform::FileDialogRequest request;
        request.save = save;
        // Every Show of a save dialog turns the overwrite prompt back on, whatever the flags were
        // set to.
        if (save)
            m_uFlags |= kOverwritePrompt;
        request.fileMustExist = (m_uFlags & kFileMustExist) != 0;
        request.overwritePrompt = (m_uFlags & kOverwritePrompt) != 0;
        request.title = m_szTitle;
        for (size_t at = 0; at < sizeof m_szFilter && m_szFilter[at] != '\0';) {
            pelm::platform::FileDialogFilter filter;
            filter.description = m_szFilter + at;
            at += filter.description.size() + 1;
            // A description at the buffer's very end without its pattern ends the list instead of
            // reading past it.
            if (at >= sizeof m_szFilter)
                break;
            filter.pattern = m_szFilter + at;
            at += filter.pattern.size() + 1;
            request.filters.push_back(std::move(filter));
        }
        request.filterIndex = m_iFilterIndex;
        request.proposedName = m_szFile;
        request.initialFolder = GetInitialFolder();
        DescribeSave(request);
        request.owner = m_ownerHandle;
        if (m_bListFiltering) {
            // Without a listener every item stays; a text thrown by the listener is traced and the
            // item is kept, so a throwing filter does not empty the list.
            request.includeItem = [this](const std::string& path, bool isFolder) {
                if (!m_pListener)
                    return true;
                try {
                    return m_pListener->IncludeItem(this, path.c_str(), isFolder, m_userValue);
                } catch (const char* message) {
                    GuiTrace("GuiFileDialog::IncludeItem() - %s", message);
                    return true;
                }
            };
        }

        // Every lock level held is released for the modal wait, and the same count is restored
        // after it.
        const int32_t levels = UiLock::ReleaseAll();
        const pelm::platform::FileDialogAnswer answer = presenter->Show(request);
        UiLock::Restore(levels);

        m_iFilterIndex = answer.filterIndex;
        // A path too long for m_szFile is handled like a failed dialog: traced, false, the
        // listener not told, and the earlier buffer kept.
        if (answer.outcome == pelm::platform::FileDialogAnswer::Failed ||
            (answer.outcome == pelm::platform::FileDialogAnswer::Confirmed &&
             !CopyIfFits(m_szFile, sizeof m_szFile, answer.path)))
            throw save ? "Failed to call GetSaveFileName()." : "Failed to call GetOpenFileName().";
        confirmed = answer.outcome == pelm::platform::FileDialogAnswer::Confirmed;
        if (confirmed) {
            // The file title is the text after the last '/', or the whole path when there is none:
            // "dir/take.wav" gives "take.wav".
            const size_t slash = answer.path.rfind('/');
            CopyIfFits(m_szFileTitle, sizeof m_szFileTitle,
                       slash == std::string::npos ? answer.path : answer.path.substr(slash + 1));
        }
    } catch (const char* message) {
        GuiTrace("GuiFileDialog::Show() - %s", message);
        return false;
    }

    // From here on the dialog may be deleted by the listener: only locals.
    GuiFileDialogListener* listener = m_pListener;
    const intptr_t userValue = m_userValue;
    if (!listener)
        return true;
    try {
        // A cancel reaches only OnDialogEnd; a confirm reaches OnFileDialogResult first.
        if (confirmed)
            listener->OnFileDialogResult(this, 1, userValue);
        listener->OnDialogEnd(this, userValue);
        return true;
    } catch (const char* message) {
        GuiTrace("GuiFileDialog::Show() - %s", message);
        return false;
    }
}
