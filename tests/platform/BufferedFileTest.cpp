/*
 * Tests BufferedFile, a file handle opened with numeric flags, and the free helpers beside it:
 * file size lookup, folder creation and the application data path. Each test works inside env.root
 * from ScopedEnvironment. Files are made with MakeFile and checked with ReadAll, so what a
 * BufferedFile leaves behind is judged by the bytes on disk, not by its own answers. A
 * BufferedFile must be opened before it reads, writes or seeks, and the tests expect false or zero
 * from any operation on a closed object.
 */
#include "platform/BufferedFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so a test can compare exactly what a BufferedFile wrote or
// kept.
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class BufferedFileTest : public ::testing::Test {
protected:
    // Turns a name inside the test folder into the text path that Open and the size helpers take.
    std::string PathOf(const char* name) { return (env.root / name).string(); }
    // Creates or overwrites the file with exactly these bytes. The temporary stream is destroyed
    // at the end of the statement, so the content is on disk before the next line runs.
    void MakeFile(const char* name, const std::string& bytes) { std::ofstream(env.root / name, std::ios::binary) << bytes; }
    ScopedEnvironment env;
};

}  // namespace

TEST_F(BufferedFileTest, AccessModesFromFlags)
{
    // flags is passed to Open. existing says whether "f" holds "abcdef" beforehand. opens is the
    // result Open must give. afterWrite is the file content once "XY" was written and the file
    // closed.
    struct Case { int32_t flags; bool existing; bool opens; std::string afterWrite; };
    // Binary and text flags behave alike; access 1 reads, 2 truncates, 3 updates in place.
    const Case cases[] = {
        {9, true, true, "abcdef"},  {1, true, true, "abcdef"},   {10, true, true, "XY"},  {2, true, true, "XY"},
        {11, true, true, "XYcdef"}, {3, true, true, "XYcdef"},   {9, false, false, ""},   {11, false, false, ""},
        {10, false, true, "XY"},    {8, true, false, "abcdef"},  {0, true, false, "abcdef"},
    };
    // Trace of the table: access 2 (flags 10) creates a missing file, while read (9) and update
    // (11) refuse a missing one. Access 0 (flags 8 and 0) refuses even an existing file, which
    // keeps "abcdef".
    for (const Case& c : cases) {
        fs::remove(env.root / "f");
        if (c.existing)
            MakeFile("f", "abcdef");
        BufferedFile file;
        EXPECT_EQ(file.Open(PathOf("f").c_str(), c.flags), c.opens) << c.flags;
        if (c.opens) {
            EXPECT_TRUE(file.IsOpen());
            int32_t written = file.Write("XY", 2);
            // In read-only access ((flags & 3) == 1) the write returns 0, and every writable mode
            // takes both bytes.
            EXPECT_EQ(written, (c.flags & 3) == 1 ? 0 : 2) << c.flags;
            EXPECT_TRUE(file.Close());
        }
        // When the file neither existed nor was created there is nothing on disk to compare, so
        // afterWrite is checked only in the other cases.
        if (c.existing || c.opens) {
            EXPECT_EQ(ReadAll(env.root / "f"), c.afterWrite) << c.flags;
        }
    }
}

TEST_F(BufferedFileTest, SeekOriginsAndPosition)
{
    MakeFile("f", "0123456789");
    BufferedFile file;
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), 9));
    uint32_t position = 99;
    char c = 0;
    // Origins as this test uses them: 2 counts from the beginning, 0 from the current position, 1
    // from the end, and any other value from the beginning. Trace: 3, then still 3, then the end
    // at 10, then 10 − 2 = 8, which reads '8' and moves to 9. Then +1 reaches 10, where Read gives
    // 0 bytes, and 4 reads '4' and moves to 5.
    ASSERT_TRUE(file.Seek(3, 2));  // from the beginning
    ASSERT_TRUE(file.Seek(0, 0));  // stays
    ASSERT_TRUE(file.GetPosition(&position));
    EXPECT_EQ(position, 3u);
    ASSERT_TRUE(file.Seek(0, 1));  // the end
    ASSERT_TRUE(file.GetPosition(&position));
    EXPECT_EQ(position, 10u);
    ASSERT_TRUE(file.Seek(-2, 1));
    ASSERT_EQ(file.Read(&c, 1), 1);
    EXPECT_EQ(c, '8');
    ASSERT_TRUE(file.Seek(1, 0));  // relative to the current position
    ASSERT_EQ(file.Read(&c, 1), 0);
    ASSERT_TRUE(file.Seek(4, 77));  // any other origin is the beginning
    ASSERT_EQ(file.Read(&c, 1), 1);
    EXPECT_EQ(c, '4');
    // A negative offset from the beginning is refused and leaves the position at 5, so the last
    // read returns the final five bytes "56789".
    EXPECT_FALSE(file.Seek(-1, 2));
    char rest[16] = {};
    EXPECT_EQ(file.Read(rest, 16), 5);
    EXPECT_EQ(std::string(rest), "56789");
}

TEST_F(BufferedFileTest, ClosedObjectAnswersFalseOrZero)
{
    BufferedFile file;
    char buffer[4] = {};
    uint32_t position = 7;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Write(buffer, 4), 0);
    EXPECT_FALSE(file.Seek(0, 2));
    EXPECT_FALSE(file.GetPosition(&position));
    // The failed GetPosition does not touch its output, which keeps 7.
    EXPECT_EQ(position, 7u);
    // After a close the object is closed again.
    MakeFile("f", "x");
    ASSERT_TRUE(file.Open(PathOf("f").c_str(), 9));
    // Opening an object that is already open fails, and the first file stays open until Close.
    EXPECT_FALSE(file.Open(PathOf("f").c_str(), 9));
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Read(buffer, 1), 0);
}

TEST_F(BufferedFileTest, DestructorClosesAndFlushesAnOpenFile)
{
    {
        BufferedFile file;
        ASSERT_TRUE(file.Open(PathOf("f").c_str(), 10));
        // The four bytes may still sit in the buffer here. Finding "kept" on disk after the scope
        // ends shows the destructor flushed and closed the file.
        ASSERT_EQ(file.Write("kept", 4), 4);
    }
    EXPECT_EQ(ReadAll(env.root / "f"), "kept");
}

TEST_F(BufferedFileTest, FileSizeOfFilesFoldersAndMissingPaths)
{
    uint64_t size = 42;
    // A folder is refused like a missing path, and neither call writes to size, which keeps 42.
    EXPECT_FALSE(GetFileSizeOf(env.root.c_str(), &size));
    EXPECT_FALSE(GetFileSizeOf(PathOf("missing").c_str(), &size));
    EXPECT_EQ(size, 42u);
    // A sparse file beyond 32 bits keeps its full size.
    {
        std::ofstream big(env.root / "big", std::ios::binary);
        // Seeking to 4,999,999,999 and writing one byte makes a sparse 5,000,000,000-byte file.
        // That size is above 2^32 = 4,294,967,296, so a 32-bit result would read 705,032,704
        // instead.
        big.seekp(5000000000LL - 1);
        big.put('x');
    }
    ASSERT_TRUE(GetFileSizeOf(PathOf("big").c_str(), &size));
    EXPECT_EQ(size, 5000000000ULL);
}

TEST_F(BufferedFileTest, CreateDirectoriesMakesEveryPrefix)
{
    // With a trailing slash, each element a, b and c is created.
    BufferedFile::CreateDirectories((env.root.string() + "/a/b/c/").c_str());
    EXPECT_TRUE(fs::is_directory(env.root / "a/b/c"));
    // The last element without a slash is made a folder too.
    BufferedFile::CreateDirectories((env.root.string() + "/a/x/y").c_str());
    EXPECT_TRUE(fs::is_directory(env.root / "a/x/y"));
    // Existing folders are no failure.
    BufferedFile::CreateDirectories((env.root.string() + "/a/b/c/d").c_str());
    EXPECT_TRUE(fs::is_directory(env.root / "a/b/c/d"));
}

TEST_F(BufferedFileTest, CreateDirectoriesIgnoresEmptyAndOverlongPaths)
{
    BufferedFile::CreateDirectories("");
    BufferedFile::CreateDirectories(nullptr);
    std::string longPath = env.root.string() + "/";
    // Pads the path to PATH_MAX + 1 bytes, one over the limit. A slash is then placed five bytes
    // after the root, so the short prefix root/nnnn could be made on its own; the still-empty root
    // afterwards shows the long path is refused before any folder is made.
    longPath += std::string(PATH_MAX + 1 - longPath.size(), 'n');
    ASSERT_EQ(longPath.size(), static_cast<size_t>(PATH_MAX) + 1);
    longPath[env.root.string().size() + 5] = '/';
    BufferedFile::CreateDirectories(longPath.c_str());
    // Relies on the test folder holding nothing before this test.
    EXPECT_TRUE(fs::is_empty(env.root));
}

TEST_F(BufferedFileTest, AppDataPathJoinsFoldersAndWritesOnlyWhenItFits)
{
    env.Set("XDG_CONFIG_HOME", env.root.string() + "/user");
    env.Set("HALVO_COMMON_DATA_DIR", env.root.string() + "/common");
    const std::string expected = env.root.string() + "/user/PELM/Halvo";
    char text[PATH_MAX] = "unchanged";
    const int32_t full = static_cast<int32_t>(expected.size());

    // The path is the per-user base followed by the two names, each joined with a slash. A size
    // equal to the text length leaves no room for the terminating null, so nothing is written. One
    // byte more writes the full path.
    GetAppDataPath(text, full, "PELM", "Halvo", true);
    EXPECT_STREQ(text, "unchanged");
    GetAppDataPath(text, full + 1, "PELM", "Halvo", true);
    EXPECT_EQ(std::string(text), expected);
    // The per-user base is created; the product folders are not.
    EXPECT_TRUE(fs::is_directory(env.root / "user"));
    EXPECT_FALSE(fs::exists(env.root / "user/PELM"));

    // With the last argument false, the common base is used. A null first name ends the join at
    // the base, dropping the second name too, while a null second name keeps base and first name.
    GetAppDataPath(text, sizeof text, nullptr, "Halvo", false);
    EXPECT_EQ(std::string(text), env.root.string() + "/common");
    GetAppDataPath(text, sizeof text, "PELM", nullptr, false);
    EXPECT_EQ(std::string(text), env.root.string() + "/common/PELM");
}

TEST_F(BufferedFileTest, AppDataPathWithoutRoomLeavesDestination)
{
    env.Set("XDG_CONFIG_HOME", env.root.string());
    char text[64] = "keep";
    // A size of zero or below leaves the destination as it was. The null destination call only has
    // to return without writing.
    GetAppDataPath(text, 0, "PELM", "Halvo", true);
    GetAppDataPath(text, -5, nullptr, nullptr, true);
    EXPECT_STREQ(text, "keep");
    GetAppDataPath(nullptr, 64, "PELM", "Halvo", true);
}
