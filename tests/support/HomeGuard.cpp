// Keeps every test program away from the user's home folder.
//
// Before any static constructor of the program runs, HOME points at an empty
// stand-in home in a temporary folder of this process, and the folder
// variables that could lead past it are cleared. A test's plug-in must see
// only the sandbox its test sets (support/TestEnvironment.h): after each test,
// anything new in the stand-in home, any change to the plug-in's folders under
// the user's real home, and any folder variable the test left changed fail
// that test. The real home is only ever looked at, never written; the stand-in's
// new entries go, so the next test starts clean.
//
// Linked into every test program by tests/CMakeLists.txt.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace halvo::test {
namespace {

namespace fs = std::filesystem;

// The variables that decide where the plug-in's per-user files go.
constexpr const char* kFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR",
                                            "HALVO_DOCUMENTS_DIR"};

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool Absolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

struct Stamp {
    mode_t mode = 0;
    off_t size = 0;
    int64_t modified = 0;
    bool operator==(const Stamp& other) const
    {
        return mode == other.mode && size == other.size && modified == other.modified;
    }
};
using Listing = std::map<std::string, Stamp>;

// Adds path and, for a folder, everything under it; links are not followed.
void Add(const fs::path& path, Listing& listing)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return;
    listing[path.string()] =
        Stamp{info.st_mode, S_ISDIR(info.st_mode) ? 0 : info.st_size,
              static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    if (!S_ISDIR(info.st_mode))
        return;
    std::error_code error;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (lstat(it->path().c_str(), &info) == 0)
            listing[it->path().string()] =
                Stamp{info.st_mode, S_ISDIR(info.st_mode) ? 0 : info.st_size,
                      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
}

// What a folder holds, each entry whose name starts with prefix with its own
// contents; except is left out.
void AddChildren(const fs::path& folder, const std::string& prefix, const std::string& except, Listing& listing)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && name != except)
            Add(it->path(), listing);
    }
}

// XDG_DOCUMENTS_DIR of a user-dirs file, as the plug-in reads it.
std::string DocumentsOfUserDirs(const std::string& configHome, const std::string& home)
{
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr(1, value.find('"', 1) - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        return value;
    }
    return {};
}

std::string Describe(const std::vector<std::string>& paths)
{
    std::ostringstream text;
    for (size_t i = 0; i < paths.size() && i < 8; ++i)
        text << "\n  " << paths[i];
    if (paths.size() > 8)
        text << "\n  and " << paths.size() - 8 << " more";
    return text.str();
}

// Entries of after that are new or changed since before.
std::vector<std::string> Changes(const Listing& before, const Listing& after)
{
    std::vector<std::string> changed;
    for (const auto& [path, stamp] : after) {
        auto it = before.find(path);
        if (it == before.end() || !(it->second == stamp))
            changed.push_back(path);
    }
    for (const auto& [path, stamp] : before)
        if (!after.count(path))
            changed.push_back(path + " (gone)");
    return changed;
}

class HomeGuard : public ::testing::EmptyTestEventListener {
public:
    HomeGuard()
    {
        std::optional<std::string> home = Variable("HOME");
        if (!Absolute(home)) {
            const passwd* entry = getpwuid(getuid());
            home = entry && entry->pw_dir ? std::optional<std::string>(entry->pw_dir) : std::nullopt;
        }
        m_realHome = Absolute(home) ? *home : std::string();
        const std::optional<std::string> config = Variable("XDG_CONFIG_HOME");
        const std::optional<std::string> cache = Variable("XDG_CACHE_HOME");
        if (!m_realHome.empty()) {
            m_realConfigFolders.push_back(m_realHome + "/.config");
            m_realWatched.push_back(m_realHome + "/.Halvo");
            m_realWatched.push_back(m_realHome + "/Documents/PELM");
        }
        if (Absolute(config))
            m_realConfigFolders.push_back(*config);
        for (const char* name : {"HALVO_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR"})
            if (const std::optional<std::string> documents = Variable(name); Absolute(documents))
                m_realWatched.push_back(*documents + "/PELM");
        for (const std::string& folder : m_realConfigFolders) {
            const std::string documents = DocumentsOfUserDirs(folder, m_realHome);
            if (!documents.empty() && documents.front() == '/')
                m_realWatched.push_back(documents + "/PELM");
        }
        m_realBefore = ListRealHome();

        std::string pattern = (fs::temp_directory_path() / "halvo_home_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("no stand-in home folder");
            std::abort();
        }
        m_root = pattern;
        m_standIn = m_root + "/home";
        fs::create_directories(m_standIn);
        setenv("HOME", m_standIn.c_str(), 1);
        for (const char* name : kFolderVariables)
            if (std::string(name) != "HOME")
                unsetenv(name);
        // Font and shader caches may stay where they were: they are no files
        // of ours and each program would build them again.
        if (Absolute(cache))
            setenv("XDG_CACHE_HOME", cache->c_str(), 1);
        else if (!m_realHome.empty())
            setenv("XDG_CACHE_HOME", (m_realHome + "/.cache").c_str(), 1);
        for (const char* name : kFolderVariables)
            m_variables[name] = Variable(name);
    }

    const std::string& Root() const { return m_root; }

    // What a test program's main does before the first test (JUCE's set-up,
    // for one) is no test's doing.
    void OnTestProgramStart(const ::testing::UnitTest&) override { m_standInBefore = ListStandIn(); }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const auto& [name, value] : m_variables) {
            const std::optional<std::string> now = Variable(name.c_str());
            if (now == value)
                continue;
            ADD_FAILURE() << "the test left " << name << " set to " << (now ? "\"" + *now + "\"" : "nothing")
                          << " (restore it, e.g. with ScopedEnvironment of support/TestEnvironment.h)";
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }

        const Listing standIn = ListStandIn();
        if (const std::vector<std::string> changed = Changes(m_standInBefore, standIn); !changed.empty()) {
            ADD_FAILURE() << "files appeared in the home folder outside the test's sandbox: something ran "
                             "before the test set HOME and the folder variables, or without them"
                          << Describe(changed);
            for (const auto& [path, stamp] : standIn)
                if (!m_standInBefore.count(path)) {
                    std::error_code error;
                    fs::remove_all(path, error);
                }
        }

        Listing real = ListRealHome();
        if (const std::vector<std::string> changed = Changes(m_realBefore, real); !changed.empty()) {
            ADD_FAILURE() << "the plug-in's folders in the real home changed during this test" << Describe(changed);
            m_realBefore = std::move(real);
        }
    }

private:
    Listing ListStandIn() const
    {
        Listing listing;
        AddChildren(m_standIn, "", ".cache", listing);
        return listing;
    }

    Listing ListRealHome() const
    {
        Listing listing;
        for (const std::string& path : m_realWatched)
            Add(path, listing);
        for (const std::string& folder : m_realConfigFolders) {
            Add(folder + "/PELM", listing);
            Add(folder + "/Application Support/PELM", listing);
            AddChildren(folder, "com.pelm.", "", listing);
        }
        return listing;
    }

    std::string m_realHome;
    std::vector<std::string> m_realConfigFolders;
    std::vector<std::string> m_realWatched;
    Listing m_realBefore;
    std::string m_root;
    std::string m_standIn;
    Listing m_standInBefore;
    std::map<std::string, std::optional<std::string>> m_variables;
};

HomeGuard* g_guard = nullptr;
// Outlives GoogleTest, which deletes its listeners when the program ends.
const std::string* g_standInRoot = nullptr;
pid_t g_owner = 0;

// When the process ends; a forked child leaves the folder alone.
void RemoveStandIn()
{
    if (g_standInRoot && getpid() == g_owner) {
        std::error_code error;
        fs::remove_all(*g_standInRoot, error);
    }
}

// Where a guarded program's children learn that HOME is its stand-in.
constexpr const char* kStandInVariable = "HALVO_TEST_STAND_IN_HOME";

// Ahead of every constructor of default priority in the program, so nothing
// of a test or the plug-in can read the real HOME first.
__attribute__((constructor(101))) void MoveHomeAway()
{
    // A child of a guarded program that kept its HOME (a death test run
    // again, a helper) shares the parent's stand-in, which the parent checks
    // after each test and removes; a child killed by a signal leaves nothing.
    const std::optional<std::string> inherited = Variable(kStandInVariable);
    if (inherited && inherited == Variable("HOME") && fs::is_directory(*inherited))
        return;
    g_guard = new HomeGuard;
    setenv(kStandInVariable, (g_guard->Root() + "/home").c_str(), 1);
    g_standInRoot = new std::string(g_guard->Root());
    g_owner = getpid();
    std::atexit(&RemoveStandIn);
}

// GoogleTest owns its listeners from here on.
[[maybe_unused]] const bool g_listening = [] {
    if (g_guard)
        ::testing::UnitTest::GetInstance()->listeners().Append(g_guard);
    return true;
}();

}  // namespace
}  // namespace halvo::test
