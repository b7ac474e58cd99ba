#include "support/SaveTargets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

namespace halvo::test {
namespace fs = std::filesystem;

namespace {

using Content = SavedEntry::Content;
using fs::file_type;

void WriteOld(const fs::path& path, int perms) {
  std::ofstream(path, std::ios::binary) << "old";
  fs::permissions(path, static_cast<fs::perms>(perms));
}

void MakePipe(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make a named pipe");
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

int NewFilePerms() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<int>(0666 & ~mask);
}

}  // namespace

const std::vector<SaveTargetCase>& SaveTargetCases() {
  static const std::vector<SaveTargetCase> cases = {
      {"NewName", [](const fs::path&) {}, "out", true, "", {{"out", file_type::regular, Content::New}}},
      {"PrivateFileKeepsItsMode", [](const fs::path& d) { WriteOld(d / "out", 0600); }, "out", true, "",
       {{"out", file_type::regular, Content::New, 0600}}},
      {"LinkToFile",
       [](const fs::path& d) {
         WriteOld(d / "real", 0640);
         fs::create_symlink("real", d / "out");
       },
       "out", true, "",
       {{"out", file_type::symlink}, {"real", file_type::regular, Content::New, 0640}}},
      // Relative to the link's own folder, not to the working folder.
      {"DanglingLinkCreatesItsTarget",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         fs::create_symlink("sub/real", d / "out");
       },
       "out", true, "",
       {{"out", file_type::symlink}, {"sub/real", file_type::regular, Content::New}}},
      // An absolute link to a relative one in another folder.
      {"ChainOfLinks",
       [](const fs::path& d) {
         fs::create_directory(d / "links");
         WriteOld(d / "real", 0600);
         fs::create_symlink("../real", d / "links" / "mid");
         fs::create_symlink(d / "links" / "mid", d / "out");
       },
       "out", true, "",
       {{"out", file_type::symlink}, {"links/mid", file_type::symlink}, {"real", file_type::regular, Content::New, 0600}}},
      {"LinkLoop", [](const fs::path& d) { fs::create_symlink("out", d / "out"); }, "out", false, "",
       {{"out", file_type::symlink}}},
      {"NamedPipe", [](const fs::path& d) { MakePipe(d / "out"); }, "out", false, "out",
       {{"out", file_type::fifo}}},
      {"LinkToNamedPipe",
       [](const fs::path& d) {
         MakePipe(d / "pipe");
         fs::create_symlink("pipe", d / "out");
       },
       "out", false, "pipe", {{"out", file_type::symlink}, {"pipe", file_type::fifo}}},
      {"Folder",
       [](const fs::path& d) {
         fs::create_directory(d / "out");
         WriteOld(d / "out" / "inside", 0644);
       },
       "out", false, "", {{"out", file_type::directory}, {"out/inside", file_type::regular, Content::Old, 0644}}},
      {"MissingFolder", [](const fs::path&) {}, "missing/out", false, "", {}},
      {"PathThroughFile", [](const fs::path& d) { WriteOld(d / "file", 0644); }, "file/out", false, "",
       {{"file", file_type::regular, Content::Old, 0644}}},
  };
  return cases;
}

std::string SaveTargetCaseName(const SaveTargetCase& c) { return c.name; }

void PrintTo(const SaveTargetCase& c, std::ostream* out) { *out << c.name; }

void ExpectSavedEntries(const SaveTargetCase& c, const fs::path& folder,
                        const std::function<bool(const std::string&)>& isNewData) {
  std::set<std::string> expected;
  for (const SavedEntry& entry : c.after) {
    SCOPED_TRACE(entry.path);
    expected.insert(entry.path);
    const fs::path path = folder / entry.path;
    const fs::file_status status = fs::symlink_status(path);
    ASSERT_EQ(status.type(), entry.type);
    if (entry.type != file_type::regular) continue;
    const int perms = static_cast<int>(status.permissions() & fs::perms::mask);
    EXPECT_EQ(perms, entry.perms < 0 ? NewFilePerms() : entry.perms);
    if (entry.content != Content::Any) {
      const std::string bytes = ReadAll(path);
      EXPECT_TRUE(entry.content == Content::Old ? bytes == "old" : isNewData(bytes));
    }
  }
  // Nothing else, such as a temporary file, beside any of them.
  for (const auto& found : fs::recursive_directory_iterator(folder)) {
    const std::string relative = found.path().lexically_relative(folder).string();
    if (!expected.count(relative) && found.symlink_status().type() != file_type::directory)
      ADD_FAILURE() << "left in the folder: " << relative;
  }
}

PipeReader::PipeReader(const fs::path& pipe) {
  // Not blocking while the pipe has no writer yet; then a writer of our own
  // keeps the end of data from coming before the writer under test is done.
  m_read = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  m_holdOpen = m_read < 0 ? -1 : open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  if (m_read < 0 || m_holdOpen < 0) throw std::runtime_error("cannot open the named pipe");
  fcntl(m_read, F_SETFL, fcntl(m_read, F_GETFL) & ~O_NONBLOCK);
  m_thread = std::thread([this] {
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(m_read, buffer, sizeof buffer)) != 0) {
      if (got > 0) m_bytes.append(buffer, static_cast<size_t>(got));
      else if (errno != EINTR) break;
    }
  });
}

PipeReader::~PipeReader() { Finish(); }

std::string PipeReader::Finish() {
  if (m_holdOpen >= 0) {
    close(m_holdOpen);
    m_holdOpen = -1;
  }
  if (m_thread.joinable()) m_thread.join();
  if (m_read >= 0) {
    close(m_read);
    m_read = -1;
  }
  return m_bytes;
}

}  // namespace halvo::test
