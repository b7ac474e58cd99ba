#pragma once
// File dialogs are a request handed to a presenter: title, filter pairs,
// proposed name, first folder and the list filter of the dialog's owner. The
// scripted presenter (tests, runs without a display) records each request
// and answers from a script. Without a presenter every dialog fails.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"

namespace pelm::platform {

struct FileDialogFilter {
    std::string description;
    std::string pattern;  // one or more wildcards separated by ';' ("*.fxp;*.fxb")

    bool operator==(const FileDialogFilter& other) const = default;
};

// How a save dialog makes sure of its default extension.
enum class DefaultExtensionRule {
    AddWhenMissing,  // a file name without an extension gets it; any other keeps its own
    ReplaceOther,    // a file name with any other extension (or none) gets it in place of its own
};

// The extension of the file name that ends path: the text after its last dot,
// empty without one. The file name is what follows the last '/'.
std::string FileExtensionOf(const std::string& path);
// The path a save writes for a typed or chosen one: the extension (no dot)
// made sure of by the rule, compared without regard to ASCII case. Applying
// it drops the file name's own extension with its dot ("Lead 2.5" becomes
// "Lead 2.fxp"). An empty extension, or a path that ends in '/', changes nothing.
std::string WithDefaultExtension(const std::string& path, const std::string& extension, DefaultExtensionRule rule);

struct FileDialogRequest {
    bool save = false;
    bool fileMustExist = false;     // open: only an existing file may be chosen
    bool overwritePrompt = false;   // save: an existing file is replaced only when confirmed
    std::string title;
    std::vector<FileDialogFilter> filters;
    int32_t filterIndex = 0;        // the pattern offered first (0-based)
    std::string proposedName;
    // Save: the extension the written path is made sure of, by the rule, before
    // the overwrite question is asked (empty: the path as typed).
    std::string defaultExtension;
    DefaultExtensionRule extensionRule = DefaultExtensionRule::AddWhenMissing;
    std::string initialFolder;      // empty: the presenter's own choice
    WindowId owner = 0;
    // Whether an item stays in the list (full path, folder flag); empty keeps all.
    std::function<bool(const std::string& path, bool isFolder)> includeItem;
};

struct FileDialogAnswer {
    enum Outcome { Confirmed, Cancelled, Failed } outcome = Failed;
    std::string path;          // the chosen file when confirmed
    int32_t filterIndex = 0;   // the pattern chosen last
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // Shows the dialog modally and answers its outcome.
    virtual FileDialogAnswer Show(const FileDialogRequest& request) = 0;
};

FileDialogPresenter* GetFileDialogPresenter();
// Installs a presenter (null removes it); answers the previous one.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);

// Whether a file name matches a ';'-separated wildcard list, without regard to ASCII case.
bool MatchesFilePattern(const std::string& name, const std::string& patterns);

struct FileDialogEntry {
    std::string path;  // folder + '/' + name
    bool isFolder = false;

    bool operator==(const FileDialogEntry& other) const = default;
};
// The list a dialog shows for a folder: every sub-folder and every file that
// matches the pattern, each offered to the request's filter, which may hide
// it; sorted by name, folders first. Hidden entries (a leading dot) and the
// folder's "." and ".." are not listed.
std::vector<FileDialogEntry> ListDialogFolder(const FileDialogRequest& request, const std::string& folder,
                                              const std::string& pattern);

// Records every request and answers from a script; without a step left the
// dialog is cancelled. A step may first list a folder through the request's
// filter, as the dialog does when it opens one (see listings).
class ScriptedFileDialogPresenter : public FileDialogPresenter {
public:
    FileDialogAnswer Show(const FileDialogRequest& request) override;

    void Confirm(const std::string& path, int32_t filterIndex = 0);
    void Cancel();
    void Fail();
    // The next dialog lists the folder with its current pattern, then goes on
    // with the following step.
    void Browse(const std::string& folder);

    std::vector<FileDialogRequest> requests;
    // What each Browse step showed, in order.
    std::vector<std::vector<FileDialogEntry>> listings;

private:
    struct Step {
        enum Kind { Confirm, Cancel, Fail, Browse } kind;
        std::string path;
        int32_t filterIndex = 0;
    };
    std::deque<Step> m_steps;
};

}  // namespace pelm::platform
