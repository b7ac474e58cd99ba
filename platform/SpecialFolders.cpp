/*
 * Finds each base folder by trying sources in a fixed order: an environment variable, then the
 * installed layout or XDG settings, then a home-based or build-time default. It returns the first
 * absolute answer without trailing slashes. HomeFolder feeds the per-user and documents cases, and
 * the documents case reads user-dirs.dirs from the per-user folder.
 */
#include "platform/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/InstallLocation.h"

#ifndef HALVO_INSTALL_DATADIR
// Build-time default, used only when no variable or installed folder gives an answer.
#define HALVO_INSTALL_DATADIR "/usr/local/share"
#endif
#ifndef HALVO_INSTALL_LIBDIR
#define HALVO_INSTALL_LIBDIR "/usr/local/lib"
#endif

namespace pelm::platform {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path)
{
    // Stops at one character, so "/" stays "/" and "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Only absolute paths count; XDG says relative values are to be ignored.
bool IsUsable(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from the user-dirs file.
std::string DocumentsFromUserDirs(const std::string& configHome, const std::string& home)
{
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        // Blanks before the key are allowed; a line starting with '#' never matches the key.
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"') {
            size_t close = value.find('"', 1);
            // A quoted value is cut at the next quote without unescaping, so "$HOME/Docs" gives
            // $HOME/Docs. An unclosed quote keeps the rest of the line.
            value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        const std::string homeVariable = "$HOME";
        if (value.compare(0, homeVariable.size(), homeVariable) == 0) {
            // A $HOME value cannot be expanded without a home folder; the caller's ~/Documents
            // fallback is then empty too.
            if (home.empty())
                return {};
            value = home + value.substr(homeVariable.size());
        }
        // Only the first matching line is used: a relative result gives "" instead of trying later
        // lines.
        return IsUsable(value) ? value : std::string();
    }
    return {};
}

}  // namespace

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (IsUsable(home))
        return WithoutTrailingSlash(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes is used then. A buffer that
    // is too small makes the lookup fail, which gives "".
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && IsUsable(result->pw_dir))
        return WithoutTrailingSlash(result->pw_dir);
    return {};
}

std::string SpecialFolder(SpecialFolderKind kind)
{
    switch (kind) {
    case SpecialFolderKind::UserAppData: {
        std::string config = Environment("XDG_CONFIG_HOME");
        if (IsUsable(config))
            return WithoutTrailingSlash(config);
        std::string home = HomeFolder();
        return home.empty() ? std::string() : home + "/.config";
    }
    case SpecialFolderKind::CommonAppData: {
        std::string common = Environment("HALVO_COMMON_DATA_DIR");
        if (IsUsable(common))
            return WithoutTrailingSlash(common);
        // A non-empty answer from InstalledFolder is returned as it is.
        common = InstallLocation::InstalledFolder(InstallLayout::Installed().data, "PELM");
        if (!common.empty())
            return common;
        return WithoutTrailingSlash(HALVO_INSTALL_DATADIR);
    }
    case SpecialFolderKind::Documents: {
        std::string documents = Environment("HALVO_DOCUMENTS_DIR");
        if (IsUsable(documents))
            return WithoutTrailingSlash(documents);
        documents = Environment("XDG_DOCUMENTS_DIR");
        if (IsUsable(documents))
            return WithoutTrailingSlash(documents);
        std::string home = HomeFolder();
        // Computed again, so XDG_CONFIG_HOME also moves where user-dirs.dirs is read from.
        std::string config = SpecialFolder(SpecialFolderKind::UserAppData);
        if (!config.empty()) {
            documents = DocumentsFromUserDirs(config, home);
            if (!documents.empty())
                return WithoutTrailingSlash(documents);
        }
        // Reached when neither the environment nor the user-dirs file gives a folder: HOME=/home/u
        // gives /home/u/Documents.
        return home.empty() ? std::string() : home + "/Documents";
    }
    case SpecialFolderKind::ProgramFiles: {
        std::string programFiles = Environment("HALVO_PROGRAM_FILES_DIR");
        if (IsUsable(programFiles))
            return WithoutTrailingSlash(programFiles);
        programFiles = InstallLocation::InstalledFolder(InstallLayout::Installed().libraries, "Common Files/PELM/Tessary");
        if (!programFiles.empty())
            return programFiles;
        return WithoutTrailingSlash(HALVO_INSTALL_LIBDIR);
    }
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return {};
}

}  // namespace pelm::platform
