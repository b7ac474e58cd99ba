/*
 * Builds the shared table of save-target cases and the helpers their tests use. A test runs a
 * case's build in an empty folder, lets the writer under test save to savePath, then calls
 * ExpectSavedEntries to compare the folder with the case's after list. MakeFolderElsewhere keeps a
 * process-wide list of the folders it made, guarded by a mutex, and removes them when static
 * objects are destroyed. SaveUnderFileSizeLimit forks so that its file-size limit touches only a
 * child process. PipeReader opens the read end before any writer exists and holds a write end of
 * its own until Finish, so its thread sees end of data only after Finish closes that end and the
 * writer under test has closed as well.
 */
#include "support/SaveTargets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace halvo::test {
namespace fs = std::filesystem;

namespace {

using Content = SavedEntry::Content;
using fs::file_type;

// Writes the three bytes "old" that ExpectSavedEntries compares against for Content::Old, then
// sets the exact mode; the temporary ofstream is closed at the end of its statement, before the
// mode changes.
void WriteOld(const fs::path& path, int perms) {
  std::ofstream(path, std::ios::binary) << "old";
  fs::permissions(path, static_cast<fs::perms>(perms));
}

void MakePipe(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make a named pipe");
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. Example: a
// mask of 022 gives 0666 & ~022 = 0644, which is the mode an entry with perms -1 expects.
int NewFilePerms() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<int>(0666 & ~mask);
}

// The memory file system, when it is not where the tests' folders are.
fs::path OtherFileSystemBase() {
  // /dev/shm is chosen only when it is on another device than the temporary folder and is
  // writable.
  struct stat tests {}, memory {};
  if (stat(fs::temp_directory_path().c_str(), &tests) == 0 && stat("/dev/shm", &memory) == 0 &&
      tests.st_dev != memory.st_dev && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  // Without a second file system, the cases that cross file systems only reach another folder on
  // the same one.
  return fs::temp_directory_path();
}

// A new folder on another file system than the tests' folders where there is
// one, removed when the test program ends (the folder the test removes only
// links to it).
fs::path MakeFolderElsewhere() {
  // The static Made's destructor runs when the program ends, after every test, and removes each
  // folder recorded here whatever the tests left inside it; the mutex guards only that list.
  static std::mutex lock;
  static struct Made {
    std::vector<fs::path> folders;
    ~Made() {
      std::error_code ignored;
      for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
    }
  } made;
  // mkdtemp replaces the six X's in place, so pattern must be a writable string; on success it
  // holds the new folder's path.
  std::string pattern = (OtherFileSystemBase() / "halvo_elsewhere_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder elsewhere");
  std::lock_guard<std::mutex> guard(lock);
  made.folders.push_back(pattern);
  return pattern;
}

// 250 bytes is a valid name under the usual 255-byte limit, but it leaves a writer almost no room
// to add a suffix for a temporary file.
const std::string kLongName(250, 'n');

}  // namespace

// The path and its terminating zero must fit in sun_path; otherwise this throws before anything is
// made.
void MakeSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // bind is what creates the socket's file, and closing the descriptor leaves that file in place.
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  if (!bound) throw std::runtime_error("cannot make a socket");
}

// True only when OtherFileSystemBase picked /dev/shm.
bool OtherFileSystemAvailable() { return OtherFileSystemBase() != fs::temp_directory_path(); }

int SaveUnderFileSizeLimit(size_t limit, const std::function<bool()>& save) {
  // Only the child gets the limit and the ignored SIGXFSZ, so the test process keeps its own
  // limits.
  const pid_t child = fork();
  if (child == 0) {
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    // Exit code 255 marks a failed setup and 254 a false save with no usable errno, so a reported
    // errno is always between 1 and 253.
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(255);
    // errno is cleared so that a save which fails without setting it is not reported with an old
    // value.
    errno = 0;
    if (save()) _exit(0);
    // _exit rather than exit, so the forked copy runs no static destructors, which would otherwise
    // remove the folders MakeFolderElsewhere made. Example: a write refused past the limit leaves
    // EFBIG, and the parent returns EFBIG.
    _exit(errno > 0 && errno < 255 ? errno : 254);
  }
  int status = 0;
  // A failed fork, a failed waitpid, a child killed by a signal, and exit codes 254 and 255 all
  // give -1.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) >= 254)
    return -1;
  return WEXITSTATUS(status);
}

const std::vector<SaveTargetCase>& SaveTargetCases() {
  // Each entry holds a name, build, savePath, whether the save succeeds, the pipe at the end of
  // the links, the entries expected afterwards and, for the last case, the file-system flag. An
  // entry without perms expects a new file's mode; an entry with perms expects the old file's mode
  // to be kept.
  static const std::vector<SaveTargetCase> cases = {
      {"NewName", [](const fs::path&) {}, "out", true, "", {{"out", file_type::regular, Content::New}}},
      {"PrivateFileKeepsItsMode", [](const fs::path& d) { WriteOld(d / "out", 0600); }, "out", true, "",
       {{"out", file_type::regular, Content::New, 0600}}},
      {"LinkToFile",
       [](const fs::path& d) {
         WriteOld(d / "real", 0640);
         // A relative target, resolved against d, so the link names d/real.
         fs::create_symlink("real", d / "out");
       },
       "out", true, "",
       {{"out", file_type::symlink}, {"real", file_type::regular, Content::New, 0640}}},
      // Relative to the link's own folder, not to the working folder.
      {"DanglingLinkCreatesItsTarget",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         // sub/real does not exist yet, so a successful save has to create it inside sub.
         fs::create_symlink("sub/real", d / "out");
       },
       "out", true, "",
       {{"out", file_type::symlink}, {"sub/real", file_type::regular, Content::New}}},
      // An absolute link to a relative one in another folder.
      {"ChainOfLinks",
       [](const fs::path& d) {
         fs::create_directory(d / "links");
         WriteOld(d / "real", 0600);
         // ../real is resolved from links/, so it names d/real, while out holds an absolute path
         // to links/mid.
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
         // Here the case's pipe field is "pipe", the fifo behind the link, not the link itself.
         MakePipe(d / "pipe");
         fs::create_symlink("pipe", d / "out");
       },
       "out", false, "pipe", {{"out", file_type::symlink}, {"pipe", file_type::fifo}}},
      {"Socket", [](const fs::path& d) { MakeSocket(d / "out"); }, "out", false, "", {{"out", file_type::socket}}},
      {"Folder",
       [](const fs::path& d) {
         // The file inside must stay untouched with its old content and mode after the refused
         // save.
         fs::create_directory(d / "out");
         WriteOld(d / "out" / "inside", 0644);
       },
       "out", false, "", {{"out", file_type::directory}, {"out/inside", file_type::regular, Content::Old, 0644}}},
      {"MissingFolder", [](const fs::path&) {}, "missing/out", false, "", {}},
      {"PathThroughFile", [](const fs::path& d) { WriteOld(d / "file", 0644); }, "file/out", false, "",
       {{"file", file_type::regular, Content::Old, 0644}}},
      // The longest names leave no room for a temporary name made from them.
      {"LongName", [](const fs::path&) {}, kLongName, true, "", {{kLongName, file_type::regular, Content::New}}},
      {"LongNameReplaced", [](const fs::path& d) { WriteOld(d / kLongName, 0640); }, kLongName, true, "",
       {{kLongName, file_type::regular, Content::New, 0640}}},
      // A file cannot be renamed across file systems: the new file is made
      // beside the file the link names, not beside the link.
      {"LinkIntoOtherFileSystem",
       [](const fs::path& d) {
         // The folder is outside d and is reached through the elsewhere link, so
         // ExpectSavedEntries also searches it for leftover files.
         const fs::path elsewhere = MakeFolderElsewhere();
         WriteOld(elsewhere / "real", 0640);
         fs::create_symlink(elsewhere, d / "elsewhere");
         // The absolute target leads straight to elsewhere/real, not through the elsewhere link.
         fs::create_symlink(elsewhere / "real", d / "out");
       },
       "out", true, "",
       {{"out", file_type::symlink},
        {"elsewhere", file_type::symlink},
        {"elsewhere/real", file_type::regular, Content::New, 0640}},
       true},
  };
  return cases;
}

// Used as the name generator for parameterised suites, so every case name must be made of letters
// and digits only.
std::string SaveTargetCaseName(const SaveTargetCase& c) { return c.name; }

void PrintTo(const SaveTargetCase& c, std::ostream* out) { *out << c.name; }

void ExpectSavedEntries(const SaveTargetCase& c, const fs::path& folder,
                        const std::function<bool(const std::string&)>& isNewData) {
  std::set<std::string> expected;
  for (const SavedEntry& entry : c.after) {
    // Labels every failure below with the entry's path.
    SCOPED_TRACE(entry.path);
    expected.insert(entry.path);
    const fs::path path = folder / entry.path;
    const fs::file_status status = fs::symlink_status(path);
    // symlink_status does not follow links, so a link entry is checked as a link and its target as
    // an entry of its own. ASSERT ends the whole check at the first wrong type.
    ASSERT_EQ(status.type(), entry.type);
    if (entry.type != file_type::regular) continue;
    // Keeps only the permission bits.
    const int perms = static_cast<int>(status.permissions() & fs::perms::mask);
    EXPECT_EQ(perms, entry.perms < 0 ? NewFilePerms() : entry.perms);
    if (entry.content != Content::Any) {
      const std::string bytes = ReadAll(path);
      // Old content must be exactly "old"; new content is judged by the caller's predicate.
      EXPECT_TRUE(entry.content == Content::Old ? bytes == "old" : isNewData(bytes));
    }
  }
  // Nothing else, such as a temporary file, beside any of them; also in a
  // folder reached through a link the case names.
  std::vector<fs::path> folders{folder};
  for (const SavedEntry& entry : c.after) {
    std::error_code error;
    // A link that resolves to a folder adds that folder to the search. The error code makes a
    // dangling or looping link count as not a folder instead of throwing.
    if (entry.type == file_type::symlink && fs::is_directory(folder / entry.path, error))
      folders.push_back(folder / entry.path);
  }
  for (const fs::path& searched : folders) {
    // recursive_directory_iterator does not follow links into folders by default, so each linked
    // folder is walked from its own place in folders.
    for (const auto& found : fs::recursive_directory_iterator(searched)) {
      // Paths under a linked folder keep the link's name, for example elsewhere/real, which is how
      // entries are written.
      const std::string relative = found.path().lexically_relative(folder).string();
      // Folders never count as leftovers; any other unexpected file, link, pipe or socket does.
      if (!expected.count(relative) && found.symlink_status().type() != file_type::directory)
        ADD_FAILURE() << "left in the folder: " << relative;
    }
  }
}

PipeReader::PipeReader(const fs::path& pipe) {
  // Not blocking while the pipe has no writer yet; then a writer of our own
  // keeps the end of data from coming before the writer under test is done.
  m_read = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Opening the write end does not block because a reader already has the pipe open; if the read
  // end failed, no write end is opened.
  m_holdOpen = m_read < 0 ? -1 : open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  if (m_read < 0 || m_holdOpen < 0) throw std::runtime_error("cannot open the named pipe");
  // Back to blocking, so read waits for data instead of failing with EAGAIN.
  fcntl(m_read, F_SETFL, fcntl(m_read, F_GETFL) & ~O_NONBLOCK);
  // The thread starts only after both descriptors are valid; m_bytes is read by Finish only after
  // the join.
  m_thread = std::thread([this] {
    char buffer[65536];
    ssize_t got = 0;
    // read answers 0 only once no writer remains, which cannot happen before Finish closes
    // m_holdOpen. EINTR retries, and any other error ends the loop.
    while ((got = read(m_read, buffer, sizeof buffer)) != 0) {
      if (got > 0) m_bytes.append(buffer, static_cast<size_t>(got));
      else if (errno != EINTR) break;
    }
  });
}

// Finish resets each descriptor to -1 and joins at most once, so calling it again here does
// nothing more.
PipeReader::~PipeReader() { Finish(); }

std::string PipeReader::Finish() {
  if (m_holdOpen >= 0) {
    // Our own writer must close first: until then the thread never sees end of data, and a join
    // before this would wait forever.
    close(m_holdOpen);
    m_holdOpen = -1;
  }
  if (m_thread.joinable()) m_thread.join();
  if (m_read >= 0) {
    // The read end is closed only after the thread that reads it has finished.
    close(m_read);
    m_read = -1;
  }
  return m_bytes;
}

}  // namespace halvo::test
