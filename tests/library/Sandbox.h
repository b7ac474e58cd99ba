#pragma once
// A fresh temporary folder per test, with every folder the library looks up
// (home, per-user settings, common data, documents) pointed inside it, so no
// test reads or writes a real user's files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace halvo::test {

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return m_environment.root; }
    std::filesystem::path CommonData() const { return Root() / "common"; }
    std::filesystem::path Documents() const { return Root() / "documents"; }

    // Writes bytes to a file below the sandbox, creating its folders.
    std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::vector<uint8_t>& bytes) const;
    std::filesystem::path WriteText(const std::filesystem::path& relative, const std::string& text) const;
    static std::string ReadText(const std::filesystem::path& path);

private:
    ScopedEnvironment m_environment;
};

}  // namespace halvo::test
