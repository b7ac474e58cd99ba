// Keeps every test program away from the user's home folder.
//
// Before any static constructor of the program runs, HOME points at an empty
// stand-in home in a temporary folder of this process, the folder variables
// that could lead past it are cleared, and the plug-in's own folder look-ups
// must answer inside it (else the program stops before its first test). After
// each test, anything new or changed in the stand-in home and any folder
// variable the test left changed fail that test. Only this process and its
// children know the stand-in, so no other program can fail a test here. The
// stand-in's new entries go, so the next test starts clean.
//
// HALVO_TEST_WATCH_REAL_HOME=1 also compares the plug-in's folders in the real
// home before and after each test. That watch cannot tell who made a change
// (a host with the plug-in open writes there too), so it is off by default.
//
// Linked into every test program by tests/CMakeLists.txt.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SpecialFolders.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using pelm::platform::SpecialFolder;
using pelm::platform::SpecialFolderKind;

// The variables that decide where the plug-in's per-user files go.
constexpr const char* kFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR",
                                            "HALVO_DOCUMENTS_DIR"};

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool Absolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

bool Inside(const std::string& path, const std::string& folder)
{
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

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

void AddOne(const fs::path& path, Listing& listing)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0)
        listing[path.string()] =
            Stamp{info.st_mode, S_ISDIR(info.st_mode) ? 0 : info.st_size,
                  static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Adds path and, for a folder, everything under it; links are not followed.
void Add(const fs::path& path, Listing& listing)
{
    AddOne(path, listing);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        AddOne(it->path(), listing);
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

// The plug-in's folders in the home the program was started with, found by
// the plug-in's own look-ups before HOME moves.
class RealHomeWatch {
public:
    RealHomeWatch()
    {
        const std::string home = pelm::platform::HomeFolder();
        const std::string config = SpecialFolder(SpecialFolderKind::UserAppData);
        const std::string documents = SpecialFolder(SpecialFolderKind::Documents);
        if (!home.empty())
            m_trees.push_back(home + "/.Halvo");
        if (!config.empty()) {
            m_trees.push_back(config + "/PELM");
            m_trees.push_back(config + "/Application Support/PELM");
            m_configFolder = config;
        }
        if (!documents.empty())
            m_trees.push_back(documents + "/PELM");
    }

    Listing List() const
    {
        Listing listing;
        for (const std::string& tree : m_trees)
            Add(tree, listing);
        if (!m_configFolder.empty())
            AddChildren(m_configFolder, "com.pelm.", "", listing);
        return listing;
    }

private:
    std::vector<std::string> m_trees;
    std::string m_configFolder;
};

class HomeGuard : public ::testing::EmptyTestEventListener {
public:
    HomeGuard()
    {
        if (Variable("HALVO_TEST_WATCH_REAL_HOME") == "1")
            m_realHome.emplace();
        const std::optional<std::string> home = Variable("HOME");
        const std::optional<std::string> cache = Variable("XDG_CACHE_HOME");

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
        else if (Absolute(home))
            setenv("XDG_CACHE_HOME", (*home + "/.cache").c_str(), 1);
        for (const char* name : kFolderVariables)
            m_variables[name] = Variable(name);
        RequireLookupsInsideStandIn();
    }

    const std::string& Root() const { return m_root; }

    // What a test program's main does before the first test (JUCE's set-up,
    // for one) is no test's doing.
    void OnTestProgramStart(const ::testing::UnitTest&) override { m_standInBefore = ListStandIn(); }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (m_realHome)
            m_realBefore = m_realHome->List();
    }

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

        if (m_realHome)
            if (const std::vector<std::string> changed = Changes(m_realBefore, m_realHome->List()); !changed.empty())
                ADD_FAILURE() << "the plug-in's folders in the real home changed during this test (watched because "
                                 "HALVO_TEST_WATCH_REAL_HOME=1; another program using the plug-in at the same time "
                                 "may have changed them)"
                              << Describe(changed);
    }

private:
    // A look-up that leads out of the stand-in (a folder variable this guard
    // does not know) would let every test reach the user's files.
    void RequireLookupsInsideStandIn() const
    {
        const struct {
            const char* what;
            std::string path;
        } answers[] = {
            {"HomeFolder()", pelm::platform::HomeFolder()},
            {"SpecialFolder(UserAppData)", SpecialFolder(SpecialFolderKind::UserAppData)},
            {"SpecialFolder(Documents)", SpecialFolder(SpecialFolderKind::Documents)},
        };
        for (const auto& answer : answers)
            if (!Inside(answer.path, m_standIn)) {
                std::fprintf(stderr,
                             "The tests' stand-in home %s does not hold the plug-in's folders: %s answers \"%s\". "
                             "Clear the variable that leads there in tests/support/HomeGuard.cpp.\n",
                             m_standIn.c_str(), answer.what, answer.path.c_str());
                std::abort();
            }
    }

    Listing ListStandIn() const
    {
        Listing listing;
        AddChildren(m_standIn, "", ".cache", listing);
        return listing;
    }

    std::optional<RealHomeWatch> m_realHome;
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
