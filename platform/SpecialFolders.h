#pragma once
// The base folders every subsystem stores its data in. Each one can be moved
// by an environment variable, so tests and packaged builds never touch a
// user's real files.

#include <string>

namespace pelm::platform {

enum class SpecialFolderKind {
    // Per-user settings: $XDG_CONFIG_HOME, else ~/.config.
    UserAppData,
    // Factory content shared by all users: $HALVO_COMMON_DATA_DIR, else the
    // data folder of the prefix this module was installed into (when it holds
    // "PELM"), else the configured prefix's data folder.
    CommonAppData,
    // The user's documents: $HALVO_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR
    // (environment, then ~/.config/user-dirs.dirs), else ~/Documents.
    Documents,
    // Where the VST3 bridge and the standalone host find the plug-in libraries
    // (below it: "Common Files/PELM/Tessary"): $HALVO_PROGRAM_FILES_DIR, else
    // the library folder of the prefix this module was installed into (when
    // it holds that folder), else the configured prefix's library folder.
    ProgramFiles,
};

// Absolute path without a trailing '/', or "" when it cannot be determined.
std::string SpecialFolder(SpecialFolderKind kind);

// The user's home folder: $HOME, else the password database; "" when unknown.
std::string HomeFolder();

}  // namespace pelm::platform
