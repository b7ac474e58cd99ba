#include "platform/InstallLocation.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef HALVO_LAYOUT_BINDIR
#define HALVO_LAYOUT_BINDIR "bin"
#endif
#ifndef HALVO_LAYOUT_VST2_DIR
#define HALVO_LAYOUT_VST2_DIR "lib/vst"
#endif
#ifndef HALVO_LAYOUT_VST3_DIR
#define HALVO_LAYOUT_VST3_DIR "lib/vst3"
#endif
#ifndef HALVO_LAYOUT_LIBDIR
#define HALVO_LAYOUT_LIBDIR "lib"
#endif
#ifndef HALVO_LAYOUT_DATADIR
#define HALVO_LAYOUT_DATADIR "share"
#endif

namespace pelm::platform {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string>;

// An object of this module: its address names the module that holds this code.
const char kAnchor = 0;

Parts PartsOf(const fs::path& path)
{
    Parts parts;
    for (const fs::path& part : path.relative_path().lexically_normal())
        if (!part.empty() && part != ".")
            parts.push_back(part.string());
    return parts;
}

// Removes `tail` from the end of `parts`; false when parts do not end with it.
bool StripTail(Parts& parts, const std::string& tail)
{
    // Only a layout folder relative to the prefix can be found from a module's place.
    if (tail.empty() || fs::path(tail).is_absolute())
        return false;
    const Parts tailParts = PartsOf(tail);
    if (tailParts.empty() || tailParts.size() > parts.size())
        return false;
    if (!std::equal(tailParts.rbegin(), tailParts.rend(), parts.rbegin()))
        return false;
    parts.resize(parts.size() - tailParts.size());
    return true;
}

std::string Joined(const Parts& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

std::string FolderBelow(const std::string& prefix, const std::string& folder, const std::string& content)
{
    if (prefix.empty() || folder.empty() || fs::path(folder).is_absolute())
        return {};
    const fs::path candidate = (fs::path(prefix) / folder).lexically_normal();
    std::error_code error;
    if (!fs::is_directory(candidate / content, error))
        return {};
    std::string path = candidate.string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

const InstallLayout& InstallLayout::Installed()
{
    static const InstallLayout layout {HALVO_LAYOUT_BINDIR, HALVO_LAYOUT_VST2_DIR, HALVO_LAYOUT_VST3_DIR,
                                       HALVO_LAYOUT_LIBDIR, HALVO_LAYOUT_DATADIR};
    return layout;
}

std::string InstallLayout::PrefixOf(const std::string& moduleFile) const
{
    const fs::path file(moduleFile);
    if (!file.is_absolute() || !file.has_parent_path())
        return {};
    const Parts folder = PartsOf(file.parent_path());
    for (const std::string* place : {&programs, &vst2}) {
        Parts parts = folder;
        if (StripTail(parts, *place))
            return Joined(parts);
    }
    // A bundle's library: <vst3>/<name>.vst3/Contents/x86_64-linux/<name>.so.
    Parts parts = folder;
    if (parts.size() < 3 || parts[parts.size() - 1] != "x86_64-linux" || parts[parts.size() - 2] != "Contents")
        return {};
    const std::string& bundle = parts[parts.size() - 3];
    const std::string suffix = ".vst3";
    if (bundle.size() <= suffix.size() || bundle.compare(bundle.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    parts.resize(parts.size() - 3);
    return StripTail(parts, vst3) ? Joined(parts) : std::string();
}

std::string InstallLocation::ModuleFile()
{
    Dl_info info {};
    link_map* map = nullptr;
    if (dladdr1(&kAnchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return {};
    // The program's own entry has no name (dladdr then answers argv[0], which
    // may be relative or found through PATH).
    const fs::path file = map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0'
                              ? fs::path(map->l_name)
                              : fs::path("/proc/self/exe");
    // Through links to the real file: a bundle linked into a host's folder
    // still finds the prefix it was installed into.
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    return error ? std::string() : real.string();
}

std::string InstallLocation::InstalledFolder(const std::string& folder, const std::string& content)
{
    static const std::string prefix = InstallLayout::Installed().PrefixOf(ModuleFile());
    return FolderBelow(prefix, folder, content);
}

std::string InstallLocation::FolderBeside(const std::string& moduleFile, const InstallLayout& layout,
                                          const std::string& folder, const std::string& content)
{
    return FolderBelow(layout.PrefixOf(moduleFile), folder, content);
}

}  // namespace pelm::platform
