#include "Sandbox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace halvo::test {

namespace {
const char* const kOverriddenVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HALVO_COMMON_DATA_DIR",
                                            "HALVO_DOCUMENTS_DIR"};
}

Sandbox::Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halvo-library-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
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
    setenv("HALVO_DOCUMENTS_DIR", Documents().c_str(), 1);
}

Sandbox::~Sandbox() {
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str() + 1, 1);
        }
    }
    std::error_code ignored;
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path Sandbox::WriteFile(const std::filesystem::path& relative, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = m_root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

std::filesystem::path Sandbox::WriteText(const std::filesystem::path& relative, const std::string& text) const {
    return WriteFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Sandbox::ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace halvo::test
