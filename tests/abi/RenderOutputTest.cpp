// Where the render host puts its WAV file: a file is replaced whole, links
// are followed and stay, a named pipe (standing in for a device) is written
// as it is, and anything else at the path is left alone with a failed exit.
// Standard output is written as the shell opened it: a pipe gets the stream,
// >> appends to a file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/SaveTargets.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using halvo::test::SaveTargetCase;

// A whole WAV file: the RIFF size counts every byte after it.
bool IsWholeWav(const std::string& bytes) {
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
  uint32_t riffSize = 0;
  for (int i = 3; i >= 0; --i) riffSize = (riffSize << 8) | static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
  return riffSize + 8u == bytes.size();
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short render: one brief note from a Standard MIDI File and a short tail.
class ShortRender {
 public:
  ShortRender() { environment.UseFoldersInside(dir / "common", dir / "documents"); }
  // The command that renders to `output`, without redirections.
  std::string Command(const std::string& output) {
    const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                           0x00, 0x90, 60, 100, 0x08, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    const fs::path midi = dir / "in" / "note.mid";
    fs::create_directories(midi.parent_path());
    std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
    return std::string("'") + HALVO_RENDER_PATH + "' --tail 0.1 --midi '" + midi.string() + "' --plugin '" +
           HALVO_MODULE_PATH + "' '" + output + "'";
  }
  static int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScopedEnvironment environment;
  const fs::path dir = environment.root;
};

class RenderOutput : public ::testing::TestWithParam<SaveTargetCase>, public ShortRender {
 protected:
  int Render(const fs::path& out) { return RunShell(Command(out.string()) + " >/dev/null 2>&1"); }
};

TEST_P(RenderOutput, KeepsWhatLiesAtThePath) {
  const SaveTargetCase& c = GetParam();
  const fs::path folder = dir / "out";
  fs::create_directory(folder);
  c.build(folder);
  std::optional<halvo::test::PipeReader> reader;
  if (!c.pipe.empty()) reader.emplace(folder / c.pipe);
  const int exitCode = Render(folder / c.savePath);
  if (c.saved || reader) {
    EXPECT_EQ(exitCode, 0);
  } else {
    EXPECT_NE(exitCode, 0);
  }
  if (reader) {
    EXPECT_TRUE(IsWholeWav(reader->Finish()));
  }
  halvo::test::ExpectSavedEntries(c, folder, IsWholeWav);
}

INSTANTIATE_TEST_SUITE_P(RenderAbi, RenderOutput, ::testing::ValuesIn(halvo::test::SaveTargetCases()),
                         [](const auto& info) { return halvo::test::SaveTargetCaseName(info.param); });

// A refused path says why in the saver's words, not the system's "Operation
// not supported".
TEST(RenderOutputRefused, TheMessageSaysTheTargetIsNotARegularFile) {
  ShortRender render;
  const fs::path socket = render.dir / "out.wav";
  halvo::test::MakeSocket(socket);
  const fs::path messages = render.dir / "messages.txt";
  EXPECT_NE(ShortRender::RunShell(render.Command(socket.string()) + " >/dev/null 2>'" + messages.string() + "'"), 0);
  const std::string text = ReadBytes(messages);
  EXPECT_NE(text.find("cannot write " + socket.string() + ": not a regular file (a socket)"), std::string::npos)
      << text;
}

// The WAV goes to descriptor 1 as it is: a pipe's reader gets all of it, a
// file opened with >> keeps what it held and gets the WAV after it. Nothing
// but the WAV reaches stdout (the progress lines go to stderr).
TEST(RenderToStandardOutput, WritesTheStreamTheShellOpened) {
  const struct {
    const char* name;
    const char* output;
    const char* redirection;  // "|" for a pipe into cat, else how the shell opens the file
    const char* held;         // what the file held before
  } cases[] = {
      {"/dev/stdout into a pipe", "/dev/stdout", "|", ""},
      {"- into a pipe", "-", "|", ""},
      {"/dev/stdout appended to a file", "/dev/stdout", ">>", "kept bytes"},
      {"/dev/fd/1 appended to a file", "/dev/fd/1", ">>", "kept bytes"},
      {"/proc/self/fd/1 over a file", "/proc/self/fd/1", ">", "old bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShortRender render;
    const fs::path file = render.dir / "take.wav", status = render.dir / "status";
    std::ofstream(file, std::ios::binary) << c.held;
    const std::string into = std::string(c.redirection) == "|" ? "| cat >'" + file.string() + "'"
                                                                : std::string(c.redirection) + "'" + file.string() + "'";
    // The group reports the render's own exit status, not the pipe's last command's.
    const std::string command = "{ " + render.Command(c.output) + " 2>/dev/null; echo $? >'" + status.string() +
                                "'; } " + into;
    EXPECT_EQ(ShortRender::RunShell(command), 0);
    EXPECT_EQ(ReadBytes(status), "0\n") << "the render's exit status";
    const std::string bytes = ReadBytes(file);
    const std::string kept = std::string(c.redirection) == ">>" ? c.held : "";
    if (bytes.compare(0, kept.size(), kept) != 0) {
      ADD_FAILURE() << "what the file held is gone";
      continue;
    }
    EXPECT_TRUE(IsWholeWav(bytes.substr(kept.size()))) << bytes.size() << " bytes";
  }
}

}  // namespace
