#pragma once
// Open and save file dialogs. The owner makes one with new, calls Init, sets
// filters, title, proposed name and first folder, and Shows it; the outcome
// goes to its listener, which also decides item by item what the dialog's
// list shows. With the listener's default OnDialogEnd the dialog deletes
// itself before Show returns. The dialog itself is the platform's file-dialog
// presenter (platform/FileDialogPresenter.h).

#include <climits>
#include <cstdint>
#include <string>

#include "platform/FileDialogPresenter.h"

class GuiWindow;
class GuiFileDialog;

class GuiFileDialogListener {
public:
    virtual ~GuiFileDialogListener() = default;
    // The user confirmed a file (ok is always 1).
    virtual void OnFileDialogResult(GuiFileDialog* dialog, int32_t ok, intptr_t userValue);
    // The dialog has ended, confirmed or not. Default: the dialog's Reset,
    // then the dialog is deleted.
    virtual void OnDialogEnd(GuiFileDialog* dialog, intptr_t userValue);
    // Never called by the dialog.
    virtual void OnFileDialogReserved() {}
    // Whether an item stays in the dialog's list (default: it does).
    virtual bool IncludeItem(GuiFileDialog* dialog, const char* path, bool isFolder, intptr_t userValue);
};

class GuiFileDialog {
public:
    // Dialog flags, with the values of the desktop they come from.
    enum : uint32_t {
        kOverwritePrompt = 0x2,
        kHideReadOnly = 0x4,
        kEnableHook = 0x20,
        kPathMustExist = 0x800,
        kFileMustExist = 0x1000,
        kExplorer = 0x80000,
        kEnableSizing = 0x800000,
    };
    static constexpr int32_t kPathCapacity = PATH_MAX;
    static constexpr int32_t kFilterCapacity = 260;
    static constexpr int32_t kTitleCapacity = 256;

    GuiFileDialog() = default;
    virtual ~GuiFileDialog() = default;
    GuiFileDialog(const GuiFileDialog&) = delete;
    GuiFileDialog& operator=(const GuiFileDialog&) = delete;

    // Stores listener and user value, clears the buffers and sets the flags.
    virtual bool Init(GuiWindow* owner, GuiFileDialogListener* listener, intptr_t userValue);
    // Forgets the listener; answers false.
    virtual bool Reset();
    // The name a save dialog proposes, when it fits; false in open dialogs.
    virtual bool SetFileName(const char* name);

    // Appends the pair when it fits whole, the closing zeros kept; false when it does not.
    bool AddFilter(const char* description, const char* pattern);
    // At most 255 characters.
    bool SetTitle(const char* title);
    const char* GetPath() const { return m_szFile; }
    // The chosen path into out, cut to size - 1 characters and always terminated.
    bool CopyPath(char* out, int32_t size) const;
    // Modal: true when the user confirmed or cancelled (the listener told),
    // false when the dialog failed (not told) or the listener raised a text.
    bool Show();

    uint32_t GetFlags() const { return m_uFlags; }
    int32_t GetFilterIndex() const { return m_iFilterIndex; }
    const char* GetFilterBuffer() const { return m_szFilter; }
    const char* GetTitle() const { return m_szTitle; }
    const char* GetFileTitle() const { return m_szFileTitle; }

protected:
    virtual bool IsSaveDialog() const { return false; }
    // The first folder of the dialog (save dialogs keep one).
    virtual std::string GetInitialFolder() const { return {}; }
    // What only a save dialog adds to its request.
    virtual void DescribeSave(pelm::platform::FileDialogRequest&) const {}

    GuiFileDialogListener* m_pListener = nullptr;
    int32_t m_iFilterIndex = 0;
    intptr_t m_userValue = 0;
    uint64_t m_ownerHandle = 0;
    uint32_t m_uFlags = 0;
    char m_szFile[kPathCapacity] = {};
    char m_szFileTitle[kPathCapacity] = {};
    char m_szFilter[kFilterCapacity] = {};
    char m_szTitle[kTitleCapacity] = {};
    bool m_bListFiltering = true;
};

class GuiOpenFileDialog : public GuiFileDialog {
public:
    bool Init(GuiWindow* owner, GuiFileDialogListener* listener, intptr_t userValue) override;
};

class GuiSaveFileDialog : public GuiFileDialog {
public:
    bool Init(GuiWindow* owner, GuiFileDialogListener* listener, intptr_t userValue) override;
    bool SetFileName(const char* name) override;
    void SetInitialFolder(const std::string& folder) { m_initialFolder = folder; }
    // The extension (no dot) the chosen path is made sure of before the
    // dialog asks about replacing a file, so it asks about the file that will
    // be written; set after Init, which forgets it.
    void SetDefaultExtension(const std::string& extension, pelm::platform::DefaultExtensionRule rule)
    {
        m_defaultExtension = extension;
        m_extensionRule = rule;
    }

protected:
    bool IsSaveDialog() const override { return true; }
    std::string GetInitialFolder() const override { return m_initialFolder; }
    void DescribeSave(pelm::platform::FileDialogRequest& request) const override;

private:
    std::string m_initialFolder;
    std::string m_defaultExtension;
    pelm::platform::DefaultExtensionRule m_extensionRule = pelm::platform::DefaultExtensionRule::AddWhenMissing;
};
