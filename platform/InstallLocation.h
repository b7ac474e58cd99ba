#pragma once
// Where this code was installed. An install may go to any prefix, so the
// installed files (the plug-in libraries' load folder, the factory content)
// are looked for beside the module that holds this code: a VST 2.4 library,
// a VST3 bundle's library or the program, each at its place in the install
// layout.

#include <string>

namespace pelm::platform {

// The install layout: folders relative to the prefix.
struct InstallLayout {
    std::string programs;   // the program
    std::string vst2;       // the VST 2.4 libraries
    std::string vst3;       // the VST3 bundles (<name>.vst3/Contents/x86_64-linux/<name>.so)
    std::string libraries;  // holds "Common Files/PELM/Tessary"
    std::string data;       // holds "PELM", the factory content

    // The layout this build installs.
    static const InstallLayout& Installed();

    // The prefix under which the layout puts `moduleFile` (as the program, a
    // VST 2.4 library or a VST3 bundle's library); "" when the file is at none
    // of those places, as in a build tree or a plug-in copied on its own.
    std::string PrefixOf(const std::string& moduleFile) const;
};

class InstallLocation {
public:
    // The real path of the file (shared object or program) holding this code;
    // "" when it cannot be found.
    static std::string ModuleFile();

    // <prefix>/<folder> for the prefix the running module was installed into,
    // when that folder holds `content`; "" otherwise. `folder` is one of the
    // layout's relative folders.
    static std::string InstalledFolder(const std::string& folder, const std::string& content);

    // The same for a given module file, prefix found with `layout`.
    static std::string FolderBeside(const std::string& moduleFile, const InstallLayout& layout,
                                    const std::string& folder, const std::string& content);
};

}  // namespace pelm::platform
