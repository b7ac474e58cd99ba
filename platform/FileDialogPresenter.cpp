/*
 * Holds the installed dialog presenter in an atomic and supplies the helpers a presenter needs:
 * wildcard matching, extension rules and folder listing. ScriptedFileDialogPresenter chains them:
 * each Show records the request, then consumes queued steps in order, listing a folder for each
 * Browse step and answering at the first Confirm, Cancel or Fail step. Steps left after an answer
 * serve the next Show.
 */
#include "platform/FileDialogPresenter.h"

#include <atomic>
#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <strings.h>
#include <system_error>

namespace pelm::platform {
namespace {

std::atomic<FileDialogPresenter*> g_presenter {nullptr};

}  // namespace

FileDialogPresenter* GetFileDialogPresenter()
{
    return g_presenter.load();
}

FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter)
{
    return g_presenter.exchange(presenter);
}

bool MatchesFilePattern(const std::string& name, const std::string& patterns)
{
    size_t start = 0;
    // The <= lets the segment after a final ';' be examined; an empty segment matches nothing, so
    // "" and ";" match no name. For "*.fxp;*.fxb" the segments are "*.fxp" then "*.fxb".
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        const std::string one = patterns.substr(start, end - start);
        // "*.*" is every file, with or without an extension, as on the desktop it stands for.
        if (one == "*.*" || (!one.empty() && fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD) == 0))
            return true;
        start = end + 1;
    }
    return false;
}

std::string FileExtensionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // A dot only counts after the last '/': "a.b/c" has no extension, "c.txt" gives "txt", "name."
    // gives an empty one.
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot + 1);
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension, DefaultExtensionRule rule)
{
    if (extension.empty() || path.empty() || path.back() == '/')
        return path;
    const std::string own = FileExtensionOf(path);
    // AddWhenMissing keeps any path with a non-empty extension; ReplaceOther keeps it only when
    // its extension already equals the wanted one.
    const bool keep = rule == DefaultExtensionRule::AddWhenMissing
                          ? !own.empty()
                          : own.size() == extension.size() && strcasecmp(own.c_str(), extension.c_str()) == 0;
    if (keep)
        return path;
    // A trailing dot is an empty extension: it goes too.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // Example: "Lead 2.5" with ReplaceOther and "fxp" has "5", no match; the dot at index 6
    // follows no slash, so the result is "Lead 2.fxp". "notes." with AddWhenMissing has an empty
    // extension and becomes "notes.fxp".
    const bool dotted = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (dotted ? path.substr(0, dot) : path) + "." + extension;
}

std::vector<FileDialogEntry> ListDialogFolder(const FileDialogRequest& request, const std::string& folder,
                                              const std::string& pattern)
{
    std::vector<FileDialogEntry> entries;
    std::error_code error;
    // A missing or unreadable folder, or an error during iteration, ends the listing quietly with
    // whatever was collected so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kindError;
        // directory_entry kinds follow symbolic links; a folder skips the pattern, while anything
        // else is kept only when it reads as a regular file and matches.
        const bool isFolder = it->is_directory(kindError);
        if (!isFolder && (!it->is_regular_file(kindError) || !MatchesFilePattern(name, pattern)))
            continue;
        // Avoids a doubled slash when the folder is "/" or already ends in '/'.
        FileDialogEntry entry {folder + (folder.ends_with('/') ? "" : "/") + name, isFolder};
        if (request.includeItem && !request.includeItem(entry.path, entry.isFolder))
            continue;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const FileDialogEntry& a, const FileDialogEntry& b) {
        // Folders sort before files; within each group the whole path compares case-insensitively,
        // which orders by name since every entry shares the folder prefix.
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        return strcasecmp(a.path.c_str(), b.path.c_str()) < 0;
    });
    return entries;
}

FileDialogAnswer ScriptedFileDialogPresenter::Show(const FileDialogRequest& request)
{
    requests.push_back(request);
    while (!m_steps.empty()) {
        Step step = m_steps.front();
        m_steps.pop_front();
        FileDialogAnswer answer;
        // Cancel and Fail answers keep the request's filter index; only Confirm replaces it with
        // its own.
        answer.filterIndex = request.filterIndex;
        switch (step.kind) {
        case Step::Browse: {
            const int32_t index = request.filterIndex;
            // An index outside the filters lists every file, with "*".
            const std::string pattern = index >= 0 && index < static_cast<int32_t>(request.filters.size())
                                            ? request.filters[static_cast<size_t>(index)].pattern
                                            : "*";
            listings.push_back(ListDialogFolder(request, step.path, pattern));
            continue;
        }
        case Step::Confirm:
            answer.outcome = FileDialogAnswer::Confirmed;
            answer.path = step.path;
            answer.filterIndex = step.filterIndex;
            return answer;
        case Step::Cancel: answer.outcome = FileDialogAnswer::Cancelled; return answer;
        case Step::Fail: answer.outcome = FileDialogAnswer::Failed; return answer;
        }
    }
    // Running out of steps, or having none, cancels with the request's filter index.
    FileDialogAnswer cancelled;
    cancelled.outcome = FileDialogAnswer::Cancelled;
    cancelled.filterIndex = request.filterIndex;
    return cancelled;
}

void ScriptedFileDialogPresenter::Confirm(const std::string& path, int32_t filterIndex)
{
    // Steps are queued in call order and consumed by the following Show calls.
    m_steps.push_back({Step::Confirm, path, filterIndex});
}

void ScriptedFileDialogPresenter::Cancel()
{
    m_steps.push_back({Step::Cancel, {}, 0});
}

void ScriptedFileDialogPresenter::Fail()
{
    m_steps.push_back({Step::Fail, {}, 0});
}

void ScriptedFileDialogPresenter::Browse(const std::string& folder)
{
    m_steps.push_back({Step::Browse, folder, 0});
}

}  // namespace pelm::platform
