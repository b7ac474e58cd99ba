#include "platform/AtomicFile.h"
#include "support/SaveTargets.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Every entry of the folder: a file by its size and a hash of its bytes,
// anything else by its kind.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_type type = entry.symlink_status().type();
        const std::string bytes = type == fs::file_type::regular ? ReadAll(entry.path()) : "";
        found[entry.path().lexically_relative(folder).string()] =
            type == fs::file_type::regular
                ? std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string> {}(bytes))
                : "type " + std::to_string(static_cast<int>(type));
    }
    return found;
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

// A failed save changes nothing in the folder (the old file byte for byte,
// no temporary file) and says why.
TEST(AtomicFile, FailureKeepsTheOldFile)
{
    const std::string oldBytes = [] {
        std::string bytes(40000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        return bytes;
    }();
    const std::string big(65536, 'n');
    const struct {
        const char* name;
        const char* savePath;
        const std::string* data;  // null: no data with a size of 5
        size_t sizeLimit;         // 0: none
        int error;
        const char* says;  // in LastSaveError; null: the system's text for error
    } cases[] = {
        {"folder", "folder", &big, 0, EISDIR, nullptr},
        {"missing folder", "missing/f", &big, 0, ENOENT, nullptr},
        {"empty path", "", &big, 0, EINVAL, nullptr},
        {"no data", "map.cmap", nullptr, 0, EINVAL, nullptr},
        // The write stops part way: the disk or the user's quota is full.
        {"write fails part way", "map.cmap", &big, 16384, EFBIG, nullptr},
        {"named pipe", "pipe", &big, 0, ENOTSUP, "not a regular file (a named pipe)"},
        {"socket", "socket", &big, 0, ENOTSUP, "not a regular file (a socket)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment env;
        std::ofstream(env.root / "map.cmap", std::ios::binary) << oldBytes;
        fs::create_directories(env.root / "folder" / "inside");
        ASSERT_EQ(mkfifo((env.root / "pipe").c_str(), 0600), 0);
        halvo::test::MakeSocket(env.root / "socket");
        const auto before = Contents(env.root);
        const std::string path = *c.savePath ? (env.root / c.savePath).string() : "";
        const void* data = c.data ? c.data->data() : nullptr;
        const size_t size = c.data ? c.data->size() : 5;
        auto save = [&] { return pelm::platform::WriteFileAtomically(path, data, size); };
        // A writer that opened the pipe would wait for a reader: one is there,
        // and the pipe tells whether anyone opened it.
        const int reader = open((env.root / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(opens, (env.root / "pipe").c_str(), IN_OPEN), 0);
        if (c.sizeLimit) {
            EXPECT_EQ(halvo::test::SaveUnderFileSizeLimit(c.sizeLimit, save), c.error);
        } else {
            errno = 0;
            EXPECT_FALSE(save());
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(pelm::platform::LastSaveError(),
                      c.says ? c.says : std::error_code(c.error, std::generic_category()).message());
        }
        char event[sizeof(inotify_event) + NAME_MAX + 1];
        EXPECT_LT(read(opens, event, sizeof event), 0) << "the named pipe was opened";
        close(opens);
        close(reader);
        EXPECT_TRUE(ReadAll(env.root / "map.cmap") == oldBytes) << "the old file changed";
        EXPECT_EQ(Contents(env.root), before);
    }
}

// The temporary file holding the new contents of a private file is private
// from the moment it exists, whatever the umask lets new files be.
TEST(AtomicFile, TheNewContentsOfAPrivateFileAreNeverReadableByOthers)
{
    ScopedEnvironment env;
    const fs::path target = env.root / "private.fxb";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    static std::vector<mode_t> created;
    created.clear();
    pelm::platform::SetTemporaryFileHook([](int fd, const char*) {
        struct stat info {};
        created.push_back(fstat(fd, &info) == 0 ? info.st_mode & 07777 : 07777);
        return true;
    });
    const mode_t mask = umask(022);
    const bool saved = pelm::platform::WriteFileAtomically(target.string(), "new", 3);
    umask(mask);
    pelm::platform::SetTemporaryFileHook(nullptr);
    ASSERT_TRUE(saved);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0] & 077, 0u) << std::oct << created[0];
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
}

// A save that fails after its temporary file was made takes it away again.
TEST(AtomicFile, AFailureAfterTheTemporaryFileWasMadeLeavesNothingBehind)
{
    ScopedEnvironment env;
    std::ofstream(env.root / "bank.fxb") << "old";
    pelm::platform::SetTemporaryFileHook([](int, const char*) {
        errno = EIO;
        return false;
    });
    errno = 0;
    const bool saved = pelm::platform::WriteFileAtomically((env.root / "bank.fxb").string(), "new", 3);
    const int error = errno;
    pelm::platform::SetTemporaryFileHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(ReadAll(env.root / "bank.fxb"), "old");
    EXPECT_EQ(Contents(env.root).size(), 1u);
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
    if (c.crossesFileSystems && !halvo::test::OtherFileSystemAvailable())
        GTEST_SKIP() << "no second file system here";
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
