#pragma once
// What a save may find at its path (a new name, a file, links, a named pipe,
// a socket, a folder, a missing folder, long names, another file system),
// each built in an empty folder, and what must lie there afterwards. Shared
// by the tests of every writer that saves to a path the user chose.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace halvo::test {

// What one path holds after the save.
struct SavedEntry {
  enum class Content { Old, New, Any };
  std::string path;  // relative to the case's folder
  std::filesystem::file_type type;
  Content content = Content::Any;  // regular files only
  int perms = -1;                   // regular files only; -1: a new file's (0666 less the umask)
};

struct SaveTargetCase {
  std::string name;
  std::function<void(const std::filesystem::path& folder)> build;
  std::string savePath;  // relative to the folder
  bool saved;            // whether the save succeeds; see pipe
  // A named pipe at the end of savePath's links, relative to the folder:
  // a writer for files refuses it, a writer for devices writes into it.
  std::string pipe;
  std::vector<SavedEntry> after;  // everything the folder holds afterwards, folders aside
  // The path's links lead onto another file system (when the machine has
  // one, see OtherFileSystemAvailable; otherwise into another folder).
  bool crossesFileSystems = false;
};

const std::vector<SaveTargetCase>& SaveTargetCases();

// A socket's file at path, as a server that has stopped leaves it.
void MakeSocket(const std::filesystem::path& path);

// Whether the cases that cross file systems really do here.
bool OtherFileSystemAvailable();

// Runs save in a child process whose files may not grow beyond limit bytes;
// SIGXFSZ is ignored there, so the write that crosses the limit fails with
// EFBIG. Answers 0 when save answered true, else the errno it left; -1 when
// the child did not report.
int SaveUnderFileSizeLimit(size_t limit, const std::function<bool()>& save);

// gtest's name for a case, and how a failure shows it.
std::string SaveTargetCaseName(const SaveTargetCase& c);
void PrintTo(const SaveTargetCase& c, std::ostream* out);

// Checks the folder against the case's entries: types, contents and modes,
// and nothing else there or in a folder an entry links to (no temporary file
// left behind). isNewData tells
// the saved bytes from the old ones ("old" is what build writes).
void ExpectSavedEntries(const SaveTargetCase& c, const std::filesystem::path& folder,
                        const std::function<bool(const std::string& bytes)>& isNewData);

// Reads a named pipe on a thread from before the writer opens it until the
// writer closes it: the writer's open never blocks and the reader never
// takes "no writer yet" for the end.
class PipeReader {
 public:
  explicit PipeReader(const std::filesystem::path& pipe);
  ~PipeReader();
  // Waits for the writer to have closed the pipe; the bytes it wrote.
  std::string Finish();

 private:
  int m_read = -1;
  int m_holdOpen = -1;  // a writer of our own until Finish
  std::string m_bytes;
  std::thread m_thread;
};

}  // namespace halvo::test
