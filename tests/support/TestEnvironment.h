#pragma once
// A temporary folder and environment variables that are restored afterwards,
// so no test touches a real user's files.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

class ScopedEnvironment {
public:
    ScopedEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvo_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        root = pattern;
    }
    ~ScopedEnvironment()
    {
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        // A test may have taken its own rights away from the folder.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(root, ignored);
    }
    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Save(name);
        unsetenv(name.c_str());
    }
    // Home (with its per-user settings and data folders) inside root, and the
    // plug-in's common data and documents folders where the caller says.
    void UseFoldersInside(const std::filesystem::path& commonData, const std::filesystem::path& documents)
    {
        std::filesystem::create_directories(root / "home");
        Set("HOME", (root / "home").string());
        Set("XDG_CONFIG_HOME", (root / "home" / ".config").string());
        Set("XDG_DATA_HOME", (root / "home" / ".local" / "share").string());
        Set("HALVO_COMMON_DATA_DIR", commonData.string());
        Set("HALVO_DOCUMENTS_DIR", documents.string());
    }

    // Every folder the plug-in keeps files in, inside root: root is HOME, and
    // the per-user settings, the common data and the documents are its
    // folders config, common and documents. Returns root.
    std::string UseRootAsEveryFolder()
    {
        const std::string home = root.string();
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", home + "/config");
        Set("HALVO_COMMON_DATA_DIR", home + "/common");
        Set("HALVO_DOCUMENTS_DIR", home + "/documents");
        return home;
    }

    std::filesystem::path root;

private:
    void Save(const std::string& name)
    {
        if (m_saved.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};
