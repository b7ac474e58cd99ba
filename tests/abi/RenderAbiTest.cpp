// The built Halvo.so and HalvoFX.so played end to end through the render host:
// loaded with dlopen through VSTPluginMain, a phrase rendered (with an input
// file for the edition), the WAV file checked.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/AudioMeasure.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WavFile.h"

namespace {

using halvo::test::Goertzel;
using halvo::test::ReadWav;
using halvo::test::Rms;
using halvo::test::Wav;

namespace fs = std::filesystem;

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A WAV file of a 440 Hz sine at half scale in every channel. Format 1 is PCM,
// 3 float, 0xFFFE the extensible header around PCM.
void WriteSineWav(const fs::path& path, uint16_t format, uint16_t bits, uint16_t channels, uint32_t rate,
                  double seconds) {
  const uint32_t width = bits / 8u;
  const auto frames = static_cast<uint32_t>(seconds * rate);
  std::string fmt;
  PutLe(fmt, format, 2);
  PutLe(fmt, channels, 2);
  PutLe(fmt, rate, 4);
  PutLe(fmt, rate * channels * width, 4);
  PutLe(fmt, channels * width, 2);
  PutLe(fmt, bits, 2);
  if (format == 0xFFFE) {
    PutLe(fmt, 22, 2);
    PutLe(fmt, bits, 2);
    PutLe(fmt, channels == 1 ? 4u : 3u, 4);
    PutLe(fmt, 1, 2);  // PCM, then the rest of the format's identifier
    fmt.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string data;
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = 0.5 * std::sin(2.0 * M_PI * 440.0 * i / rate);
    for (uint16_t c = 0; c < channels; ++c) {
      if (format == 3) {
        const float f = static_cast<float>(v);
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        PutLe(data, raw, 4);
      } else {
        const auto scaled = static_cast<int32_t>(std::lrint(v * ((1 << (bits - 1)) - 1)));
        PutLe(data, static_cast<uint32_t>(scaled), static_cast<int>(width));
      }
    }
  }
  std::string file = "RIFF";
  PutLe(file, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
  file += "WAVEfmt ";
  PutLe(file, static_cast<uint32_t>(fmt.size()), 4);
  file += fmt;
  file += "LIST";  // a chunk a reader must step over
  PutLe(file, 3, 4);
  file.append("abc\0", 4);
  file += "data";
  PutLe(file, static_cast<uint32_t>(data.size()), 4);
  file += data;
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program file ("CcnK" holding an opaque chunk) around the given chunk.
std::vector<uint8_t> ProgramFileAround(const std::vector<uint8_t>& chunk) {
  auto big32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  std::vector<uint8_t> body = {'F', 'P', 'C', 'h'};
  big32(body, 1);           // format version
  big32(body, 0x48616C76);  // plug-in identifier
  big32(body, 1);           // plug-in version
  big32(body, 1);           // programs
  body.resize(body.size() + 28, 0);  // name
  big32(body, static_cast<uint32_t>(chunk.size()));
  body.insert(body.end(), chunk.begin(), chunk.end());
  std::vector<uint8_t> file = {'C', 'c', 'n', 'K'};
  big32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

class RenderAbiTest : public ::testing::Test {
 protected:
  void SetUp() override { environment.UseFoldersInside(dir / "common", dir / "documents"); }
  int Run(const std::string& arguments) {
    const std::string command = std::string("'") + HALVO_RENDER_PATH + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the render host, keeping what it printed; with pipedIn, that file
  // reaches its standard input through a pipe.
  int RunSaying(const std::string& arguments, std::string& out, std::string& err, const fs::path& pipedIn = {}) {
    const fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    const std::string feed = pipedIn.empty() ? std::string() : "cat '" + pipedIn.string() + "' | ";
    const std::string command = feed + "'" + HALVO_RENDER_PATH + "' " + arguments + " >'" + outFile.string() +
                                "' 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    out = ReadText(outFile);
    err = ReadText(errFile);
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
  // Notes play from the start to 4.9 s; the render stops once the release has
  // died away, inside the tail: its last 100 ms are exactly 0.
  for (double t : {0.1, 1.6, 2.6, 4.1}) {
    SCOPED_TRACE(t);
    const auto a = static_cast<size_t>(t * 44100);
    EXPECT_GT(Rms(wav.left, a, a + 4410) + Rms(wav.right, a, a + 4410), 1e-3);
  }
  const size_t n = wav.left.size();
  EXPECT_LE(n, size_t(44100 * (4.9 + 1.5)));
  EXPECT_EQ(Rms(wav.left, n - 4410, n), 0.0);
  EXPECT_EQ(Rms(wav.right, n - 4410, n), 0.0);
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
  EXPECT_EQ(Rms(wav.left, n - 4410, n), 0.0);
}

// The edition hears the file at its inputs while a voice sounds; once the
// note has released, the input is gone with it.
TEST_F(RenderAbiTest, TheEditionPlaysAnInputFileThroughItsVoices) {
  // One note of two quarters (1 s at 120 bpm), 96 ticks per quarter.
  const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                         0x00, 0x90, 48, 100, 0x81, 0x40, 0x80, 48, 0, 0x00, 0xFF, 0x2F, 0x00};
  const fs::path midi = dir / "hold.mid";
  std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
  const struct {
    const char* name;
    uint16_t format, bits, channels;
    bool piped;  // read from standard input through a pipe
  } files[] = {
      {"mono 16-bit PCM", 1, 16, 1, false},
      {"stereo 24-bit PCM, extensible header", 0xFFFE, 24, 2, false},
      {"stereo float", 3, 32, 2, false},
      {"stereo 16-bit PCM through a pipe", 1, 16, 2, true},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const fs::path input = dir / "input.wav";
    WriteSineWav(input, f.format, f.bits, f.channels, 48000, 3.0);
    const fs::path out = dir / "edition.wav";
    std::string said, complained;
    ASSERT_EQ(RunSaying(std::string("--float --tail 0.5 --input '") + (f.piped ? "/dev/stdin" : input.string()) +
                            "' --midi '" + midi.string() + "' --plugin '" + HALVO_FX_MODULE_PATH + "' '" +
                            out.string() + "'",
                        said, complained, f.piped ? input : fs::path()),
              0)
        << complained;
    Wav wav;
    ASSERT_TRUE(ReadWav(out, wav));
    EXPECT_EQ(wav.rate, 48000u);  // the input's rate
    ASSERT_GE(wav.left.size(), size_t(3 * 48000));  // as long as the input at least
    const double held = Goertzel(wav.left, 440.0, 48000.0, 24000, 43200);
    const double released = Goertzel(wav.left, 440.0, 48000.0, 110400, 144000);
    EXPECT_GT(held, 0.02);
    EXPECT_LT(released, held * 1e-3);
  }
}

TEST_F(RenderAbiTest, FailuresReportAndWriteNothing) {
  const fs::path badMidi = dir / "bad.mid";
  std::ofstream(badMidi) << "not a midi file";
  const fs::path badState = dir / "bad.fxp";
  std::ofstream(badState) << "CcnK";
  const fs::path notWav = dir / "text.wav";
  std::ofstream(notWav) << "RIFF, but not a WAVE";
  const fs::path eightBit = dir / "eight.wav";
  WriteSineWav(eightBit, 1, 8, 1, 44100, 0.1);
  const fs::path otherRate = dir / "22k.wav";
  WriteSineWav(otherRate, 1, 16, 2, 22050, 0.1);
  const fs::path headerOnly = dir / "header.wav";
  {
    std::string bytes;
    std::ifstream in(otherRate, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes.resize(30);  // ends inside the format chunk
    std::ofstream(headerOnly, std::ios::binary) << bytes;
  }
  const struct {
    const char* name;
    std::string arguments;
  } cases[] = {
      {"missing library", "--plugin '" + (dir / "none.so").string() + "'"},
      {"library without entry", std::string("--plugin '") + HALVO_LIBRARY_WITHOUT_ENTRY + "'"},
      {"malformed MIDI file", "--midi '" + badMidi.string() + "'"},
      {"missing MIDI file", "--midi '" + (dir / "none.mid").string() + "'"},
      {"malformed state file", "--state '" + badState.string() + "'"},
      {"missing input file", "--input '" + (dir / "none.wav").string() + "'"},
      {"input not a WAV file", "--input '" + notWav.string() + "'"},
      {"8-bit input", "--input '" + eightBit.string() + "'"},
      {"input at another rate than --rate", "--rate 44100 --input '" + otherRate.string() + "'"},
      {"input cut inside its format chunk", "--input '" + headerOnly.string() + "'"},
      {"unknown option", "--loud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / "out.wav";
    EXPECT_NE(Run(c.arguments + " '" + out.string() + "'"), 0);
    EXPECT_FALSE(fs::exists(out));
  }
}

// A render that could not use its input fails, says which file and why, and
// writes nothing: a state the plug-in refuses, a MIDI file the player cannot
// time or whose first track holds no note, a render silent from start to end.
TEST_F(RenderAbiTest, InputsThatCannotBePlayedFailNamingTheFile) {
  // Format 0, 96 ticks per quarter, one note of a quarter.
  const std::vector<uint8_t> oneNote = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                        'M', 'T', 'r', 'k', 0, 0, 0, 12, 0x00, 0x90, 60, 100,
                                        0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> divisionZero = oneNote;
  divisionZero[12] = divisionZero[13] = 0;
  std::vector<uint8_t> headerThenNoise(oneNote.begin(), oneNote.begin() + 14);
  for (uint8_t b : {0x3A, 0xC7, 0x11, 0x9E, 0x52, 0x08, 0xF3, 0x6D, 0xB4, 0x27, 0x90, 0x81, 0x5C, 0xE2, 0x1F, 0x43})
    headerThenNoise.push_back(b);
  // A track chunk of data bytes with no status before them.
  std::vector<uint8_t> trackOfNoise(oneNote.begin(), oneNote.begin() + 18);
  for (uint8_t b : {0, 0, 0, 8, 0x12, 0x34, 0x56, 0x07, 0x11, 0x22, 0x33, 0x44}) trackOfNoise.push_back(b);
  // Format 1 as hosts export it: the tempo in the first track, the notes in the second.
  std::vector<uint8_t> tempoThenNotes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
                                         'M', 'T', 'r', 'k', 0, 0, 0, 11, 0x00, 0xFF, 0x51, 0x03,
                                         0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
  tempoThenNotes.insert(tempoThenNotes.end(), oneNote.begin() + 14, oneNote.end());
  // A note released in the tick it starts in: nothing sounds.
  std::vector<uint8_t> noteOfNoLength = oneNote;
  noteOfNoLength[26] = 0x00;
  const std::vector<uint8_t> noise = {0x9C, 0x27, 0xE1, 0x04, 0x6B, 0xD0, 0x38, 0x5F, 0xA2, 0x11, 0xC4,
                                      0x7E, 0x03, 0x96, 0x4D, 0xF8, 0x2A, 0xB1, 0x60, 0x1D, 0xEE, 0x73,
                                      0x09, 0x85, 0x3C, 0xD7, 0x42, 0x9B, 0x16, 0xCA, 0x58, 0x01};
  // The header chunk may be longer than its six bytes of fields.
  std::vector<uint8_t> eightByteHeader(oneNote.begin(), oneNote.begin() + 14);
  eightByteHeader[7] = 8;
  eightByteHeader.insert(eightByteHeader.end(), {0xAB, 0xCD});
  eightByteHeader.insert(eightByteHeader.end(), oneNote.begin() + 14, oneNote.end());
  // A data byte with no status before it, then a note: the track's events stop
  // at the stray byte, for the player as for the check.
  std::vector<uint8_t> strayByteFirst(oneNote.begin(), oneNote.begin() + 22);
  strayByteFirst[21] = 14;
  strayByteFirst.insert(strayByteFirst.end(), {0x00, 0x3C});
  strayByteFirst.insert(strayByteFirst.end(), oneNote.begin() + 22, oneNote.end());
  const fs::path startupBank = fs::path(HALVO_BUILD_DATA_DIR) / "PELM/Halvo/Effects/Ostrel.fxb";
  ASSERT_TRUE(fs::exists(startupBank));
  const fs::path bass = fs::path(HALVO_BUILD_DATA_DIR) / "PELM/Halvo/Presets/Analog Essentials/01 Round Bass.fxp";
  ASSERT_TRUE(fs::exists(bass));

  const struct {
    const char* name;
    const char* option;
    fs::path file;
    std::vector<uint8_t> bytes;  // written to file unless empty
    int exitCode;
    const char* alsoSays;  // a word of the complaint
    bool piped = false;    // the file reaches the tool as /dev/stdin through a pipe
  } cases[] = {
      {"bytes that are no state file", "--state", dir / "noise.fxp", noise, 3, "not a program or bank file"},
      {"a program chunk the plug-in refuses", "--state", dir / "refused.fxp", ProgramFileAround(noise), 3,
       "refused"},
      {"the effect units' start-up bank", "--state", startupBank, {}, 3, "refused"},
      {"MIDI division 0", "--midi", dir / "division0.mid", divisionZero, 3, "division 0"},
      {"a MIDI header, then noise", "--midi", dir / "noise.mid", headerThenNoise, 3, "no track chunk"},
      {"a MIDI track of noise", "--midi", dir / "noisetrack.mid", trackOfNoise, 3, "no notes"},
      {"format 1, notes in the second track", "--midi", dir / "format1.mid", tempoThenNotes, 3,
       "1 more track was not played"},
      {"a render silent from start to end", "--midi", dir / "silent.mid", noteOfNoLength, 5, "silent"},
      {"a stray data byte before the note", "--midi", dir / "stray.mid", strayByteFirst, 3,
       "offset 1 of the track on are not MIDI events"},
      {"a format 0 file", "--midi", dir / "good.mid", oneNote, 0, ""},
      {"a format 0 file with an 8-byte header chunk", "--midi", dir / "header8.mid", eightByteHeader, 0, ""},
      {"a MIDI file through a pipe", "--midi", dir / "piped.mid", oneNote, 0, "", true},
      {"noise through a pipe", "--midi", dir / "pipednoise.mid", noise, 3, "not a Standard MIDI File", true},
      {"a program file through a pipe", "--state", bass, {}, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) WriteBytes(c.file, c.bytes);
    const fs::path out = dir / "out.wav";
    const std::string given = c.piped ? "/dev/stdin" : c.file.string();
    std::string said, complained;
    const int exitCode = RunSaying(std::string("--float --tail 0.5 --plugin '") + HALVO_MODULE_PATH + "' " +
                                       c.option + " '" + given + "' '" + out.string() + "'",
                                   said, complained, c.piped ? c.file : fs::path());
    EXPECT_EQ(exitCode, c.exitCode) << complained;
    if (c.exitCode == 0) {
      EXPECT_EQ(complained, "");
      Wav wav;
      EXPECT_TRUE(ReadWav(out, wav)) << "no WAV written";
      EXPECT_GT(Rms(wav.left, 0, 11025), 1e-3);
      fs::remove(out);
      continue;
    }
    ASSERT_STRNE(c.alsoSays, "") << "a failing row names a word of its message";
    EXPECT_EQ(complained.rfind("halvo_render: ", 0), 0u) << complained;
    EXPECT_NE(complained.find(given), std::string::npos) << complained;
    EXPECT_NE(complained.find(c.alsoSays), std::string::npos) << complained;
    EXPECT_FALSE(fs::exists(out));
  }
}

// A chord of two quarters (1 s at 120 beats per minute).
const std::vector<uint8_t> kChord = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                     'M', 'T', 'r', 'k', 0, 0, 0, 25, 0x00, 0x90, 60, 100,
                                     0x00, 64, 100, 0x00, 67, 100, 0x81, 0x40, 0x80, 60, 0,
                                     0x00, 64, 0, 0x00, 67, 0, 0x00, 0xFF, 0x2F, 0x00};
const fs::path kWarmPad = fs::path(HALVO_BUILD_DATA_DIR) / "PELM/Halvo/Presets/Analog Essentials/13 Warm Pad.fxp";

// A plain render plays a pad's long release out (further than a fixed two
// seconds would reach) and stops once it has died away, long before the cap.
TEST_F(RenderAbiTest, TheTailPlaysALongReleaseOutAndStopsOnceItHasDiedAway) {
  const fs::path midi = dir / "chord.mid";
  WriteBytes(midi, kChord);
  const fs::path out = dir / "pad.wav";
  ASSERT_EQ(Run(std::string("--float --midi '") + midi.string() + "' --state '" + kWarmPad.string() +
                "' --plugin '" + HALVO_MODULE_PATH + "' '" + out.string() + "'"),
            0);
  Wav wav;
  ASSERT_TRUE(ReadWav(out, wav));
  const size_t n = wav.left.size();
  const size_t twoSecondsAfterTheChord = 44100 * 3;
  ASSERT_GT(n, twoSecondsAfterTheChord + 4410);
  EXPECT_LT(n, size_t(44100 * 10));
  // Still sounding where a two-second tail would have cut it.
  EXPECT_GT(Rms(wav.left, twoSecondsAfterTheChord - 4410, twoSecondsAfterTheChord), 1e-5);
  // The last 100 ms are exactly 0; the half second before them is below -60 dBFS.
  const size_t silent = 4410;
  EXPECT_EQ(Rms(wav.left, n - silent, n) + Rms(wav.right, n - silent, n), 0.0);
  float before = 0.0f;
  for (size_t i = n - silent - 22050; i < n - silent; ++i)
    before = std::max({before, std::fabs(wav.left[i]), std::fabs(wav.right[i])});
  EXPECT_LT(before, 1e-3f);
}

// A render that --tail cuts while the pad still sounds ends in a short fade to
// 0, not on a sample of the waveform (a click).
TEST_F(RenderAbiTest, ARenderCutByItsTailCapFadesToZero) {
  const fs::path midi = dir / "chord.mid";
  WriteBytes(midi, kChord);
  const fs::path out = dir / "cut.wav";
  ASSERT_EQ(Run(std::string("--float --tail 0.3 --midi '") + midi.string() + "' --state '" + kWarmPad.string() +
                "' --plugin '" + HALVO_MODULE_PATH + "' '" + out.string() + "'"),
            0);
  Wav wav;
  ASSERT_TRUE(ReadWav(out, wav));
  const size_t n = wav.left.size();
  // The chord's second and the 0.3 s cap, give or take the blocks of 256
  // frames the sequence ends in.
  ASSERT_LE(n, size_t(1.3 * 44100) + 512);
  ASSERT_GT(n, size_t(1.3 * 44100) - 512);
  // Still sounding before the cut...
  EXPECT_GT(Rms(wav.left, n - 4410, n - 2205), 1e-3);
  // ...then it fades to exactly 0 over at least 2 ms: the k-th sample from
  // the end stays within k/88 of the render's peak.
  float peak = 0.0f;
  for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(wav.left[i]), std::fabs(wav.right[i])});
  const size_t shortestFade = 88;
  for (size_t k = 0; k < shortestFade; ++k) {
    SCOPED_TRACE(k);
    const float limit = peak * static_cast<float>(k) / static_cast<float>(shortestFade);
    ASSERT_LE(std::fabs(wav.left[n - 1 - k]), limit);
    ASSERT_LE(std::fabs(wav.right[n - 1 - k]), limit);
  }
}

// --help is an answer, not an error: on stdout, exit 0. A usage error still
// goes to stderr.
TEST_F(RenderAbiTest, HelpGoesToStdoutAndUsageErrorsToStderr) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    std::string said, complained;
    EXPECT_EQ(RunSaying(option, said, complained), 0);
    EXPECT_EQ(said.rfind("usage: halvo_render", 0), 0u) << said;
    EXPECT_NE(said.find("--tail"), std::string::npos);
    EXPECT_EQ(complained, "");
  }
  std::string said, complained;
  EXPECT_EQ(RunSaying("--tail soon '" + (dir / "out.wav").string() + "'", said, complained), 1);
  EXPECT_EQ(said, "");
  EXPECT_NE(complained.find("--tail needs a number, got \"soon\""), std::string::npos) << complained;
  EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

}  // namespace
