// Where the render host puts its WAV file: a file is replaced whole, links
// are followed and stay, a named pipe (standing in for a device) is written
// as it is, and anything else at the path is left alone with a failed exit.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

class RenderOutput : public ::testing::TestWithParam<SaveTargetCase> {
 protected:
  void SetUp() override { environment.UseFoldersInside(dir / "common", dir / "documents"); }
  // A short render: one brief note from a Standard MIDI File and a short tail.
  int Render(const fs::path& out) {
    const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                           0x00, 0x90, 60, 100, 0x08, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    const fs::path midi = dir / "in" / "note.mid";
    fs::create_directories(midi.parent_path());
    std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
    const std::string command = std::string("'") + HALVO_RENDER_PATH + "' --tail 0.1 --midi '" + midi.string() +
                                "' --plugin '" + HALVO_MODULE_PATH + "' '" + out.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScopedEnvironment environment;
  const fs::path dir = environment.root;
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

}  // namespace
