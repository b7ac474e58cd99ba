/*
 * Points the scoped environment's common-data and documents folders inside the sandbox root, and
 * writes and reads test files there. WriteFile creates parent folders, truncates any existing file
 * and throws when opening or writing fails. ReadText reads in binary and returns an empty string
 * for a file it cannot open.
 */
#include "Sandbox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace halvo::test {

Sandbox::Sandbox() { m_environment.UseFoldersInside(CommonData(), Documents()); }

Sandbox::~Sandbox() = default;

std::filesystem::path Sandbox::WriteFile(const std::filesystem::path& relative, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = Root() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One check after the write catches both a failed open and a failed write.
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
