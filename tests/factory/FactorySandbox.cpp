/*
 * Gives each test a private folder tree and optionally fills its common data with this build's
 * factory content. The constructor points the environment's common data and documents folders
 * inside Root(). InstallFactoryContent then either adopts a prefix that is already installed or
 * runs the CMake install step into Prefix(). ReadBytes and ProgramFilesBelow are helpers for
 * comparing installed files.
 */
#include "FactorySandbox.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace halvo::test {

namespace {
// Single quotes keep paths that contain spaces whole when the shell parses the command.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
}  // namespace

// m_environment is declared before m_prefix, so Root() is ready when m_prefix is set from it.
FactorySandbox::FactorySandbox() : m_prefix(Root() / "prefix") {
    m_environment.UseFoldersInside(CommonData(), Root() / "documents");
}

FactorySandbox::~FactorySandbox() = default;

std::filesystem::path FactorySandbox::CommonData() const { return Prefix() / HALVO_INSTALL_DATADIR_NAME; }

bool FactorySandbox::InstallFactoryContent(std::string& log) {
    const char* installed = std::getenv("HALVO_FACTORY_CONTENT_PREFIX");
    if (installed != nullptr && *installed != '\0') {
        m_prefix = installed;
        // What the tests write stays in the user folders inside Root().
        m_environment.Set("HALVO_COMMON_DATA_DIR", CommonData().string());
        // The prefix counts as installed only if the product folder has a Presets folder.
        if (std::filesystem::is_directory(ProductFolder() / "Presets")) return true;
        log = "HALVO_FACTORY_CONTENT_PREFIX names no install of the factory content: " + Prefix().string();
        return false;
    }
    // 2>&1 sends the install step's errors into log together with its normal output.
    const std::string command = Quoted(HALVO_CMAKE_COMMAND) + " --install " + Quoted(HALVO_BUILD_DIR) +
                                " --prefix " + Quoted(Prefix()) + " --component factory_content 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) log += buffer.data();
    // Succeeds only when the install command exits with status zero.
    return pclose(pipe) == 0;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> ProgramFilesBelow(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    std::error_code code;
    // An error stops the walk and keeps the files found so far. Sorting gives a stable order
    // across platforms.
    for (std::filesystem::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code))
        if (it->is_regular_file() && it->path().extension() == ".fxp") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace halvo::test
