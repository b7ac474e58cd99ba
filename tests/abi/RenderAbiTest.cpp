// The built Halvo.so played end to end through the render host: loaded with
// dlopen through VSTPluginMain, a phrase rendered, the WAV file checked.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/AudioMeasure.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WavFile.h"

namespace {

using halvo::test::ReadWav;
using halvo::test::Rms;
using halvo::test::Wav;

namespace fs = std::filesystem;

class RenderAbiTest : public ::testing::Test {
 protected:
  void SetUp() override { environment.UseFoldersInside(dir / "common", dir / "documents"); }
  int Run(const std::string& arguments) {
    const std::string command = std::string("'") + HALVO_RENDER_PATH + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScopedEnvironment environment;
  const fs::path dir = environment.root;
};

TEST_F(RenderAbiTest, BuiltInPhraseIsFiniteSoundingAndEndsInSilence) {
  const fs::path out = dir / "phrase.wav";
  ASSERT_EQ(Run(std::string("--float --tail 1.5 --plugin '") + HALVO_MODULE_PATH + "' '" + out.string() + "'"), 0);
  Wav wav;
  ASSERT_TRUE(ReadWav(out, wav));
  EXPECT_EQ(wav.format, 3);
  EXPECT_EQ(wav.rate, 44100u);
  ASSERT_GT(wav.left.size(), size_t(44100 * 5));
  for (const auto* channel : {&wav.left, &wav.right})
    for (float v : *channel) {
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_LE(std::fabs(v), 1.0f);
    }
  // Notes play from the start to 4.9 s; the last half second is past every release.
  for (double t : {0.1, 1.6, 2.6, 4.1}) {
    SCOPED_TRACE(t);
    const auto a = static_cast<size_t>(t * 44100);
    EXPECT_GT(Rms(wav.left, a, a + 4410) + Rms(wav.right, a, a + 4410), 1e-3);
  }
  const size_t n = wav.left.size();
  EXPECT_LT(Rms(wav.left, n - 22050, n), 1e-5);
  EXPECT_LT(Rms(wav.right, n - 22050, n), 1e-5);
}

TEST_F(RenderAbiTest, SixteenBitAtAnotherRateAndBlockSize) {
  const fs::path out = dir / "short.wav";
  ASSERT_EQ(Run(std::string("--rate 48000 --block 100 --tail 0 --plugin '") + HALVO_MODULE_PATH + "' '" +
                out.string() + "'"),
            0);
  Wav wav;
  ASSERT_TRUE(ReadWav(out, wav));
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.rate, 48000u);
  EXPECT_GT(Rms(wav.left, 0, 48000), 1e-3);
}

TEST_F(RenderAbiTest, AStandardMidiFilePlaysThroughTheSequencePlayer) {
  // Format 0, 96 ticks per quarter, one note of a quarter at 120 bpm.
  const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                         0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  const fs::path midi = dir / "note.mid";
  std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
  const fs::path out = dir / "midi.wav";
  ASSERT_EQ(Run(std::string("--float --tail 1 --midi '") + midi.string() + "' --plugin '" + HALVO_MODULE_PATH +
                "' '" + out.string() + "'"),
            0);
  Wav wav;
  ASSERT_TRUE(ReadWav(out, wav));
  EXPECT_GT(Rms(wav.left, 0, 11025), 1e-3);
  const size_t n = wav.left.size();
  EXPECT_LT(n, size_t(44100 * 2));
  EXPECT_LT(Rms(wav.left, n - 11025, n), 1e-5);
}

TEST_F(RenderAbiTest, FailuresReportAndWriteNothing) {
  const fs::path badMidi = dir / "bad.mid";
  std::ofstream(badMidi) << "not a midi file";
  const fs::path badState = dir / "bad.fxp";
  std::ofstream(badState) << "CcnK";
  const struct {
    const char* name;
    std::string arguments;
  } cases[] = {
      {"missing library", "--plugin '" + (dir / "none.so").string() + "'"},
      {"library without entry", std::string("--plugin '") + HALVO_LIBRARY_WITHOUT_ENTRY + "'"},
      {"malformed MIDI file", "--midi '" + badMidi.string() + "'"},
      {"missing MIDI file", "--midi '" + (dir / "none.mid").string() + "'"},
      {"malformed state file", "--state '" + badState.string() + "'"},
      {"unknown option", "--loud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / "out.wav";
    EXPECT_NE(Run(c.arguments + " '" + out.string() + "'"), 0);
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
