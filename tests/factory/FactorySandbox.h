#pragma once
// A fresh temporary folder per test with every folder the plug-in and its
// library look up (home, per-user settings, common data, documents) inside it,
// and the factory content of this build installed into it on request.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/TestEnvironment.h"

namespace halvo::test {

class FactorySandbox {
public:
    FactorySandbox();
    ~FactorySandbox();
    FactorySandbox(const FactorySandbox&) = delete;
    FactorySandbox& operator=(const FactorySandbox&) = delete;

    std::filesystem::path Root() const { return m_environment.root; }
    std::filesystem::path Prefix() const { return Root() / "prefix"; }
    // The common data folder: the install prefix's data folder.
    std::filesystem::path CommonData() const;
    std::filesystem::path ProductFolder(const std::string& product = "Halvo") const {
        return CommonData() / "PELM" / product;
    }

    // Runs the install step of the factory content into Prefix(); false with
    // the command's output in log when it fails.
    bool InstallFactoryContent(std::string& log) const;

private:
    ScopedEnvironment m_environment;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// The .fxp files of a folder tree, sorted by path.
std::vector<std::filesystem::path> ProgramFilesBelow(const std::filesystem::path& root);

}  // namespace halvo::test
