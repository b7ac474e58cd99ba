/*
 * Builds library paths by joining parts onto platform special folders with '/', returning an empty
 * path whenever the base is unknown so callers can test a single empty string.
 */
#include "library/LibraryFolders.h"

#include "platform/SpecialFolders.h"

namespace pelm::synth::library_folders {

std::string CommonMakerFolder() {
    return Join(platform::SpecialFolder(platform::SpecialFolderKind::CommonAppData), {"PELM"});
}

std::string UserDocumentsFolder() {
    return platform::SpecialFolder(platform::SpecialFolderKind::Documents);
}

std::string Join(const std::string& base, std::initializer_list<const char*> parts) {
    if (base.empty()) {
        return {};
    }
    std::string path = base;
    for (const char* part : parts) {
        // No slash is doubled after a base that ends in one.
        if (path.back() != '/') {
            path += '/';
        }
        path += part;
    }
    return path;
}

}  // namespace pelm::synth::library_folders
