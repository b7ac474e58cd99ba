// The tests' stand-in home seen from outside: a guarded probe program runs as
// a child while another process keeps rewriting the plug-in's settings file
// in the home the probe was started with.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TestEnvironment.h"

// The parent's environment, copied as the base for each child's.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Variables set (or, when empty, removed) on top of this program's own.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Starts a program whose standard output and error go to output; -1 when it
// cannot be started.
pid_t Spawn(const std::vector<std::string>& arguments, const EnvironmentChanges& changes, const fs::path& output)
{
    // Keeps each entry whose name, the text before '=', has no change. For example, "HOME=/x" is
    // dropped when changes holds HOME.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.count(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    // A nullopt value was dropped above and is not added back, so that variable is unset in the
    // child.
    for (const auto& [name, value] : changes)
        if (value)
            entries.push_back(name + "=" + *value);
    // argv and envp point into arguments and entries, which outlive the posix_spawn call.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output file is opened on fd 1 first, then 2 duplicates 1, so standard error goes into
    // the same truncated file.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so arguments[0] must be a path to the program.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// The wait status, or nothing when the program outlasted the limit (it is
// killed then).
std::optional<int> WaitFor(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // With WNOHANG, 0 means the child is still running.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        // A waitpid error returns nothing without killing anything.
        if (ended < 0)
            return std::nullopt;
        // Past the deadline the child is killed and then reaped, so no zombie is left behind.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class HomeGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_realHome = m_scratch.root / "real-home";
        fs::create_directories(m_realHome / ".config" / "PELM" / "Halvo");
        fs::create_directories(m_realHome / "Documents" / "PELM" / "Halvo");
        m_settings = (m_realHome / ".config" / "com.pelm.halvo_vst.settings").string();
        // The counter file starts at 0 before the writer takes over.
        std::ofstream(m_settings) << "0\n";
        // Another program with the plug-in open, saving its settings again and again.
        m_writer = Spawn({"/bin/sh", "-c", "i=0; while :; do i=$((i + 1)); echo $i > \"$1\"; sleep 0.02; done",
                          "writer", m_settings},
                         {}, m_scratch.root / "writer.out");
        ASSERT_GT(m_writer, 0) << "cannot start the writing process";
    }
    void TearDown() override
    {
        // The writer is killed and reaped even when the test failed.
        if (m_writer > 0) {
            kill(m_writer, SIGKILL);
            waitpid(m_writer, nullptr, 0);
        }
    }

    // Runs the probe's tests that filter selects with the folder variables
    // pointing into the real home; its exit status (nothing when it did not
    // end) and what it printed.
    std::pair<std::optional<int>, std::string> RunProbe(const std::string& filter, bool watchRealHome)
    {
        const std::string home = m_realHome.string();
        // HOME and the folder variables point into the real home. HALVO_TEST_STAND_IN_HOME is
        // unset, the watch variable is "1" only on request and otherwise unset, and the probe is
        // told which file the writer rewrites.
        const EnvironmentChanges changes = {
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DOCUMENTS_DIR", home + "/Documents"},
            {"HALVO_DOCUMENTS_DIR", home + "/Documents"},
            {"HALVO_TEST_STAND_IN_HOME", std::nullopt},
            {"HALVO_TEST_WATCH_REAL_HOME", watchRealHome ? std::optional<std::string>("1") : std::nullopt},
            {"HALVO_PROBE_REWRITTEN_FILE", m_settings},
        };
        const fs::path output = m_scratch.root / "probe.out";
        // --gtest_repeat=3 runs the selected probe tests three times in one child.
        const pid_t probe = Spawn({HALVO_HOME_GUARD_PROBE, "--gtest_filter=" + filter, "--gtest_repeat=3"}, changes,
                                  output);
        if (probe < 0)
            return {std::nullopt, "the probe " HALVO_HOME_GUARD_PROBE " could not be started"};
        const std::optional<int> status = WaitFor(probe, std::chrono::seconds(180));
        std::string text = ReadAll(output);
        if (!status)
            text += "\n(the probe did not end within 180 s and was killed)";
        return {status, text};
    }

    ScopedEnvironment m_scratch;
    fs::path m_realHome;
    std::string m_settings;
    pid_t m_writer = -1;
};

TEST_F(HomeGuardTest, FailsATestOnlyForWhatItsOwnProcessDid)
{
    // Each case gives the probe filter, whether the real home is watched, whether the child should
    // exit 0, and text its output must contain.
    const struct {
        const char* what;
        const char* filter;
        bool watchRealHome;
        bool passes;
        std::vector<std::string> says;
    } cases[] = {
        {"another program writes the real home", "Probe.OutlastsTwoWritesOfAnotherProgram:Probe.WritesInsideItsOwnSandbox",
         false, true, {"[  PASSED  ] 2 tests"}},
        {"the real home watched on request", "Probe.OutlastsTwoWritesOfAnotherProgram", true, false,
         {"[  FAILED  ] Probe.OutlastsTwoWritesOfAnotherProgram", "com.pelm.halvo_vst.settings",
          "another program using the plug-in"}},
        {"an entry left in the stand-in home", "Probe.LeavesAnEntryInItsHome", false, false,
         {"[  FAILED  ] Probe.LeavesAnEntryInItsHome", "/home/stray-entry"}},
        {"a folder variable left changed", "Probe.LeavesAFolderVariableChanged", false, false,
         {"[  FAILED  ] Probe.LeavesAFolderVariableChanged", "left XDG_CONFIG_HOME set to \"/nowhere/config\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, output] = RunProbe(c.filter, c.watchRealHome);
        // A probe that timed out or died from a signal stops the loop, since its output has no
        // verdict to check.
        ASSERT_TRUE(status.has_value()) << output;
        ASSERT_TRUE(WIFEXITED(*status)) << "the probe ended by a signal:\n" << output;
        // Exit status 0 must agree with passes; the output is printed on a mismatch.
        EXPECT_EQ(WEXITSTATUS(*status) == 0, c.passes) << output;
        for (const std::string& text : c.says)
            EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << output;
    }
}

}  // namespace
