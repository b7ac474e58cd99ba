// A guarded test program for the stand-in home's own tests: they run it as a
// child and read its verdicts. Some of its tests fail on purpose, so it is no
// test program of CTest's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/TestEnvironment.h"

namespace {

// The number the other program last wrote into the file; -1 while the file
// holds none (it may be half written).
long CounterIn(const std::string& path)
{
    std::ifstream file(path);
    long value = -1;
    return file >> value ? value : -1;
}

// Lasts until another program has rewritten the file the parent named twice,
// so that its writes fall inside this test.
TEST(Probe, OutlastsTwoWritesOfAnotherProgram)
{
    const char* path = std::getenv("HALVO_PROBE_REWRITTEN_FILE");
    ASSERT_NE(path, nullptr) << "HALVO_PROBE_REWRITTEN_FILE names no file";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long first = -1;
    long now = -1;
    while ((first < 0 || now < first + 2) && std::chrono::steady_clock::now() < deadline) {
        now = CounterIn(path);
        if (first < 0)
            first = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(now, first + 2) << path << " was not rewritten twice within 60 s";
}

TEST(Probe, WritesInsideItsOwnSandbox)
{
    ScopedEnvironment environment;
    const std::string home = environment.UseRootAsEveryFolder();
    std::ofstream(home + "/settings") << "mine\n";
    ASSERT_TRUE(std::ifstream(home + "/settings").good());
}

TEST(Probe, LeavesAnEntryInItsHome)
{
    std::ofstream(std::string(std::getenv("HOME")) + "/stray-entry") << "not in a sandbox\n";
}

TEST(Probe, LeavesAFolderVariableChanged) { setenv("XDG_CONFIG_HOME", "/nowhere/config", 1); }

}  // namespace
