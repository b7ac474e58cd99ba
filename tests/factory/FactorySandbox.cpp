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
const char* const kOverriddenVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HALVO_COMMON_DATA_DIR",
                                            "HALVO_DOCUMENTS_DIR"};

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
}  // namespace

FactorySandbox::FactorySandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halvo-factory-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    m_root = pattern;
    for (const char* name : kOverriddenVariables) {
        const char* old = std::getenv(name);
        m_savedEnvironment.emplace_back(name, old != nullptr ? std::string("=") + old : std::string());
    }
    std::filesystem::create_directories(m_root / "home");
    setenv("HOME", (m_root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_root / "home" / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_root / "home" / ".local" / "share").c_str(), 1);
    setenv("HALVO_COMMON_DATA_DIR", CommonData().c_str(), 1);
    setenv("HALVO_DOCUMENTS_DIR", (m_root / "documents").c_str(), 1);
}

FactorySandbox::~FactorySandbox() {
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str() + 1, 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path FactorySandbox::CommonData() const { return Prefix() / HALVO_INSTALL_DATADIR_NAME; }

bool FactorySandbox::InstallFactoryContent(std::string& log) const {
    const std::string command = Quoted(HALVO_CMAKE_COMMAND) + " --install " + Quoted(HALVO_BUILD_DIR) +
                                " --prefix " + Quoted(Prefix()) + " --component factory_content 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) log += buffer.data();
    return pclose(pipe) == 0;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> ProgramFilesBelow(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    std::error_code code;
    for (std::filesystem::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code))
        if (it->is_regular_file() && it->path().extension() == ".fxp") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace halvo::test
