#include "platform/AtomicFile.h"
#include "support/SaveTargets.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
}  // namespace

TEST(AtomicFile, ReplacesTheTargetAndLeavesNothingElse)
{
    ScopedEnvironment env;
    const fs::path target = env.root / "bank.fxb";
    std::ofstream(target) << "old contents";
    ASSERT_TRUE(pelm::platform::WriteFileAtomically(target.string(), "new", 3));
    EXPECT_EQ(ReadAll(target), "new");
    ASSERT_TRUE(pelm::platform::WriteFileAtomically(target.string(), nullptr, 0));
    EXPECT_EQ(ReadAll(target), "");
    int files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(env.root))
        ++files;
    EXPECT_EQ(files, 1);
    // The usual permissions, not those of a private temporary file.
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(AtomicFile, FailureKeepsTheOldFile)
{
    ScopedEnvironment env;
    const fs::path target = env.root / "map.cmap";
    std::ofstream(target) << "old";
    // The target is a folder: the rename fails after the data was written.
    fs::create_directories(env.root / "folder" / "inside");
    EXPECT_FALSE(pelm::platform::WriteFileAtomically((env.root / "folder").string(), "x", 1));
    EXPECT_FALSE(pelm::platform::WriteFileAtomically((env.root / "missing" / "f").string(), "x", 1));
    EXPECT_FALSE(pelm::platform::WriteFileAtomically("", "x", 1));
    EXPECT_FALSE(pelm::platform::WriteFileAtomically(target.string(), nullptr, 5));
    EXPECT_EQ(ReadAll(target), "old");
    int files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(env.root))
        ++files;
    EXPECT_EQ(files, 2);
}

namespace {

using halvo::test::SaveTargetCase;

struct Writer {
    const char* name;
    bool (*write)(const std::string&, const void*, size_t);
    bool writesPipes;
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

const Writer kWriters[] = {
    {"Atomically", pelm::platform::WriteFileAtomically, false},
    {"OrDevice", pelm::platform::WriteFileOrDevice, true},
};

class SaveTarget : public ::testing::TestWithParam<std::tuple<SaveTargetCase, Writer>> {};

TEST_P(SaveTarget, KeepsWhatLiesAtThePath)
{
    const auto& [c, writer] = GetParam();
    ScopedEnvironment env;
    c.build(env.root);
    const std::string data = "new contents";
    const bool streams = writer.writesPipes && !c.pipe.empty();
    // Only the writer for devices may open a pipe: without a reader, any
    // other writer that opened it would wait here for ever.
    std::optional<halvo::test::PipeReader> reader;
    if (streams)
        reader.emplace(env.root / c.pipe);
    EXPECT_EQ(writer.write((env.root / c.savePath).string(), data.data(), data.size()), c.saved || streams);
    if (reader) {
        EXPECT_EQ(reader->Finish(), data);
    }
    halvo::test::ExpectSavedEntries(c, env.root, [&](const std::string& bytes) { return bytes == data; });
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, SaveTarget,
                         ::testing::Combine(::testing::ValuesIn(halvo::test::SaveTargetCases()),
                                            ::testing::ValuesIn(kWriters)),
                         [](const auto& info) {
                             return std::get<1>(info.param).name + std::string("_") +
                                    halvo::test::SaveTargetCaseName(std::get<0>(info.param));
                         });

// Runs check in a child process that may not change /dev (not root), so a
// faulty writer cannot replace a system device. Answers check's exit code,
// or -1 when the child could not give up root or still could change /dev.
int RunWhereDevicesAreSafe(const std::function<int()>& check)
{
    const pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(255);
        if (access("/dev", W_OK) == 0)
            _exit(255);
        _exit(check());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Devices are written, never replaced: the null device takes everything, the
// full one fails as a full disk does.
TEST(AtomicFile, DevicesAreWrittenInPlace)
{
    const struct {
        const char* path;
        bool written;
        int error;
    } devices[] = {{"/dev/null", true, 0}, {"/dev/full", false, ENOSPC}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.path);
        // 1: the device writer's answer, 2: its errno, 4: the file writer did not refuse, 8: the device was replaced.
        const int failed = RunWhereDevicesAreSafe([&] {
            int result = 0;
            errno = 0;
            if (pelm::platform::WriteFileOrDevice(device.path, "data", 4) != device.written)
                result |= 1;
            if (!device.written && errno != device.error)
                result |= 2;
            if (pelm::platform::WriteFileAtomically(device.path, "data", 4))
                result |= 4;
            if (!fs::is_character_file(device.path))
                result |= 8;
            return result;
        });
        EXPECT_EQ(failed, 0);
    }
}

}  // namespace
