#include "platform/AtomicFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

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
