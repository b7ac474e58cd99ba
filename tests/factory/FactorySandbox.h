#pragma once
// A fresh temporary folder per test with every folder the plug-in and its
// library look up (home, per-user settings, common data, documents) inside it,
// and the factory content of this build installed on request: into it, or,
// under ctest, the one install that the whole run shares.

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
    std::filesystem::path Prefix() const { return m_prefix; }
    // The common data folder: the install prefix's data folder.
    std::filesystem::path CommonData() const;
    std::filesystem::path ProductFolder(const std::string& product = "Halvo") const {
        return CommonData() / "PELM" / product;
    }

    // Makes the factory content of this build the common data. When
    // HALVO_FACTORY_CONTENT_PREFIX names a prefix it is already installed into
    // (once for a whole ctest run), that prefix becomes Prefix(); shared by
    // every test of the run, it is read only. Otherwise runs the install step
    // into Prefix(). False with the reason in log when there is no content.
    bool InstallFactoryContent(std::string& log);

private:
    ScopedEnvironment m_environment;
    std::filesystem::path m_prefix;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// The .fxp files of a folder tree, sorted by path.
std::vector<std::filesystem::path> ProgramFilesBelow(const std::filesystem::path& root);

}  // namespace halvo::test
