// halvo_render: a small VST 2.4 host that renders a plug-in to a WAV file.
// It loads the plug-in library through its VSTPluginMain entry, optionally
// restores a program or bank file through effSetChunk, plays a built-in
// phrase or a Standard MIDI File, optionally feeds a WAV file to the
// plug-in's two inputs, and writes 16-bit or float samples. A render that
// could not use its input (a refused state, an unplayable MIDI file) or that
// is silent from start to end fails and writes nothing. Inputs are read whole
// before they are parsed and the WAV is built whole before it is written, so
// pipes serve on both sides.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/MidiFilePlayer.h"
#include "platform/AtomicFile.h"
#include "render/MidiFileCheck.h"
#include "render/StandardOutput.h"
#include "render/WholeFile.h"
#include "support/MiniHost.h"

namespace {

using halvo::test::MidiMessage;
using halvo::test::MiniHost;

enum ExitCode { kOk = 0, kUsage = 1, kLoadFailed = 2, kBadInput = 3, kWriteFailed = 4, kSilent = 5 };

// A plain render plays on after its last event until the sound has died away,
// at most --tail seconds.
constexpr double kDefaultTailSeconds = 30.0;
constexpr double kMaxTailSeconds = 600.0;
// A demo part plays this long after its last note before it rings out.
constexpr double kDemoTailSeconds = 2.0;
// Below this peak (-120 dBFS) from start to end a render counts as silent.
constexpr float kSilentPeak = 1e-6f;

struct Options {
  std::string plugin = HALVO_DEFAULT_PLUGIN;
  std::string output;
  std::string midiFile;
  std::string stateFile;
  std::string inputFile;
  double sampleRate = 44100.0;
  bool rateGiven = false;
  int blockSize = 256;
  double tailSeconds = kDefaultTailSeconds;
  bool tailGiven = false;
  bool floatSamples = false;
  bool demo = false;
  bool help = false;
  std::string presetsFolder = HALVO_DEFAULT_PRESETS;
  // Where the progress lines go: stderr when the WAV goes to stdout.
  std::FILE* report = stdout;
};

struct TimedMessage {
  int64_t frame;
  uint8_t bytes[3];
};

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: halvo_render [options] OUTPUT.wav\n"
               "  --plugin PATH   VST 2.4 plug-in library (default %s)\n"
               "  --midi FILE     play a Standard MIDI File instead of the built-in phrase\n"
               "  --state FILE    program (.fxp) or bank (.fxb) file restored before playing\n"
               "  --input FILE    WAV file (PCM 16/24/32-bit or float, mono or stereo) fed to the\n"
               "                  plug-in's inputs; its rate is the render rate unless --rate is given\n"
               "  --rate HZ       sample rate (default 44100)\n"
               "  --block N       block size in frames (default 256)\n"
               "  --tail SECONDS  at most this long after the last event (and the input's end),\n"
               "                  fading to 0 over its last 5 ms; the render stops earlier once\n"
               "                  the sound has died away: 0.1 s of digital silence, or 0.5 s\n"
               "                  below -70 dBFS, which then fades to 0 (default %.0f, at most %.0f)\n"
               "  --float         32-bit float samples instead of 16-bit\n"
               "  --demo          play a short arrangement of factory sounds (pad, bass, lead),\n"
               "                  each in its own instance, mixed and normalised to -1 dBFS;\n"
               "                  each part plays --tail (default 2) seconds after its last note,\n"
               "                  then on until it has died away\n"
               "  --presets DIR   factory sound folder the demo reads (default %s)\n"
               "  -h, --help      this text\n"
               "OUTPUT - or /dev/stdout is standard output as the shell opened it (a pipe, a\n"
               "terminal, a file appended to with >>); the progress lines then go to stderr.\n"
               "Inputs may be pipes (/dev/stdin, <(command)): each is read to its end first.\n"
               "Only the first track of a MIDI file is played. Nothing is written when the\n"
               "render fails. Exit status: 0 written; 1 usage error; 2 the plug-in did not\n"
               "load; 3 an input (MIDI, state or WAV file) could not be used: unreadable,\n"
               "refused by the plug-in, or a MIDI file with a division of 0 or no notes in\n"
               "its first track; 4 the output could not be written; 5 the render was silent\n"
               "from start to end.\n",
               HALVO_DEFAULT_PLUGIN, kDefaultTailSeconds, kMaxTailSeconds, HALVO_DEFAULT_PRESETS);
}

// A finite number making up the whole text, or false.
bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return *text && !*end && std::isfinite(out);
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "halvo_render: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--plugin" || arg == "--midi" || arg == "--state" || arg == "--input" || arg == "--rate" ||
        arg == "--block" || arg == "--tail" || arg == "--presets") {
      const char* v = value(arg.c_str());
      if (!v) return false;
      if (arg == "--plugin") o.plugin = v;
      if (arg == "--midi") o.midiFile = v;
      if (arg == "--state") o.stateFile = v;
      if (arg == "--input") o.inputFile = v;
      if (arg == "--presets") o.presetsFolder = v;
      double number = 0.0;
      const bool numeric = arg == "--rate" || arg == "--block" || arg == "--tail";
      if (numeric && !ParseNumber(v, number)) {
        std::fprintf(stderr, "halvo_render: %s needs a number, got \"%s\"\n", arg.c_str(), v);
        return false;
      }
      if (arg == "--rate") {
        o.sampleRate = number;
        o.rateGiven = true;
      }
      if (arg == "--block") o.blockSize = number == std::trunc(number) && std::fabs(number) < 1e9 ? int(number) : 0;
      if (arg == "--tail") {
        o.tailSeconds = number;
        o.tailGiven = true;
      }
    } else if (arg == "--demo") {
      o.demo = true;
    } else if (arg == "--float") {
      o.floatSamples = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
      return true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "halvo_render: unknown option %s\n", arg.c_str());
      return false;
    } else if (o.output.empty()) {
      o.output = arg;
    } else {
      std::fprintf(stderr, "halvo_render: more than one output file given\n");
      return false;
    }
  }
  if (o.output.empty()) {
    std::fprintf(stderr, "halvo_render: no output file given\n");
    return false;
  }
  if (halvo::render::NamesStandardOutput(o.output)) o.report = stderr;
  if (o.demo && (!o.midiFile.empty() || !o.stateFile.empty() || !o.inputFile.empty())) {
    std::fprintf(stderr,
                 "halvo_render: --demo plays its own sounds and notes; leave out --midi, --state and --input\n");
    return false;
  }
  if (!o.tailGiven && o.demo) o.tailSeconds = kDemoTailSeconds;
  if (!(o.sampleRate >= 8000.0 && o.sampleRate <= 384000.0)) {
    std::fprintf(stderr, "halvo_render: --rate must be 8000..384000, got %g\n", o.sampleRate);
    return false;
  }
  if (o.blockSize < 1 || o.blockSize > 8192) {
    std::fprintf(stderr, "halvo_render: --block must be a whole number 1..8192\n");
    return false;
  }
  if (!(o.tailSeconds >= 0.0 && o.tailSeconds <= kMaxTailSeconds)) {
    std::fprintf(stderr, "halvo_render: --tail must be 0..%.0f, got %g\n", kMaxTailSeconds, o.tailSeconds);
    return false;
  }
  return true;
}

// A few notes and chords with a modulation-wheel sweep, 120 beats per minute.
std::vector<TimedMessage> BuiltInPhrase(double rate, int64_t& endFrame) {
  std::vector<TimedMessage> m;
  auto at = [&](double seconds, uint8_t s, uint8_t d1, uint8_t d2) {
    m.push_back({static_cast<int64_t>(seconds * rate), {s, d1, d2}});
  };
  auto note = [&](double start, double length, uint8_t key) {
    at(start, 0x90, key, 100);
    at(start + length, 0x80, key, 0);
  };
  at(0.0, 0xB0, 1, 0);
  const uint8_t arpeggio[] = {60, 64, 67, 72, 67, 64};
  for (int i = 0; i < 6; ++i) note(0.25 * i, 0.22, arpeggio[i]);
  for (uint8_t key : {60, 64, 67}) note(1.5, 0.9, key);
  for (uint8_t key : {53, 57, 60, 65}) note(2.5, 1.4, key);
  for (int i = 0; i <= 28; ++i) at(2.5 + 0.05 * i, 0xB0, 1, static_cast<uint8_t>(i * 127 / 28));
  at(3.95, 0xB0, 1, 0);
  for (uint8_t key : {55, 59, 62, 67}) note(4.0, 0.9, key);
  endFrame = static_cast<int64_t>(4.9 * rate);
  return m;
}

// The demo: three factory sounds, each with its own part of one arrangement
// (eight beats per chord at 120 beats per minute, A minor, F, C, G), rendered
// in separate instances and mixed.
struct DemoPart {
  const char* sound;  // "Bank/NN Name.fxp" below the factory sound folder
  float gain;         // mix level before the mix is normalised
  std::vector<TimedMessage> notes;
};

std::vector<DemoPart> DemoArrangement(double rate, int64_t& endFrame) {
  auto note = [rate](std::vector<TimedMessage>& m, double beat, double beats, uint8_t key, uint8_t velocity) {
    const double secondsPerBeat = 0.5;
    m.push_back({static_cast<int64_t>(beat * secondsPerBeat * rate), {0x90, key, velocity}});
    m.push_back({static_cast<int64_t>((beat + beats) * secondsPerBeat * rate) - 1, {0x80, key, 0}});
  };
  const uint8_t chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const uint8_t roots[4] = {33, 29, 36, 31};
  DemoPart pad{"Analog Essentials/13 Warm Pad.fxp", 0.66f, {}};
  DemoPart bass{"Analog Essentials/01 Round Bass.fxp", 0.8f, {}};
  DemoPart lead{"Spaces and Motion/45 Glide Lead.fxp", 0.95f, {}};
  for (int bar = 0; bar < 4; ++bar) {
    const double start = 4.0 * bar;
    for (uint8_t key : chords[bar]) note(pad.notes, start, 3.9, key, 90);
    for (int eighth = 0; eighth < 8; ++eighth)
      note(bass.notes, start + 0.5 * eighth, 0.4, static_cast<uint8_t>(roots[bar] + (eighth % 4 == 3 ? 12 : 0)), 110);
  }
  // The lead enters in the second bar.
  const struct { double beat, beats; uint8_t key; } melody[] = {
      {4.0, 1.5, 72}, {5.5, 0.5, 69}, {6.0, 2.0, 72}, {8.0, 1.0, 76}, {9.0, 1.0, 74}, {10.0, 2.0, 72},
      {12.0, 1.0, 71}, {13.0, 1.0, 74}, {14.0, 2.0, 79}};
  for (const auto& m : melody) note(lead.notes, m.beat, m.beats, m.key, 100);
  for (DemoPart* part : {&pad, &bass, &lead}) {
    std::sort(part->notes.begin(), part->notes.end(),
              [](const TimedMessage& a, const TimedMessage& b) { return a.frame < b.frame; });
  }
  endFrame = static_cast<int64_t>(16.0 * 0.5 * rate);
  return {pad, bass, lead};
}

// Collects what the sequence player sends, stamped with the frame it was due at.
class SequenceCollector : public MidiFilePlayerListener {
 public:
  void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t) override {
    if (length < 2) return;
    TimedMessage t{frame, {bytes[0], bytes[1], static_cast<uint8_t>(length > 2 ? bytes[2] : 0)}};
    messages.push_back(t);
  }
  int64_t frame = 0;
  std::vector<TimedMessage> messages;
};

constexpr size_t kMaxStateFileBytes = size_t(64) << 20;
constexpr size_t kMaxInputFileBytes = size_t(512) << 20;  // about 25 minutes of 16-bit stereo
constexpr size_t kMaxMidiFileBytes = size_t(64) << 20;

// An input file read whole (a pipe too); false with a message on stderr.
bool ReadInput(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data) {
  std::string why;
  if (halvo::render::ReadWholeFile(path, maxBytes, data, why)) return true;
  std::fprintf(stderr, "halvo_render: cannot read %s: %s\n", path.c_str(), why.c_str());
  return false;
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The opaque chunk of a "CcnK" program (FPCh) or bank (FBCh) file.
bool ChunkOfStateFile(const std::vector<uint8_t>& file, std::vector<uint8_t>& chunk, bool& isProgram,
                      std::string& error) {
  if (file.size() < 60 || std::memcmp(file.data(), "CcnK", 4) != 0) {
    error = "not a program or bank file";
    return false;
  }
  size_t sizeOffset;
  if (std::memcmp(file.data() + 8, "FPCh", 4) == 0) {
    isProgram = true;
    sizeOffset = 56;
  } else if (std::memcmp(file.data() + 8, "FBCh", 4) == 0) {
    isProgram = false;
    sizeOffset = 156;
  } else {
    error = "only files holding a plug-in chunk (FPCh, FBCh) can be restored";
    return false;
  }
  if (file.size() < sizeOffset + 4) {
    error = "file is truncated";
    return false;
  }
  const uint32_t size = BigEndian32(file.data() + sizeOffset);
  if (size == 0 || size > file.size() - sizeOffset - 4) {
    error = "chunk size does not match the file";
    return false;
  }
  chunk.assign(file.begin() + static_cast<std::ptrdiff_t>(sizeOffset + 4),
               file.begin() + static_cast<std::ptrdiff_t>(sizeOffset + 4 + size));
  return true;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
              uint32_t rate, bool floatSamples) {
  const uint32_t bytesPerSample = floatSamples ? 4 : 2;
  const auto frames = static_cast<uint32_t>(left.size());
  const uint32_t dataBytes = frames * 2 * bytesPerSample;
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, floatSamples ? 3 : 1);
  Put16(out, 2);
  Put32(out, rate);
  Put32(out, rate * 2 * bytesPerSample);
  Put16(out, 2 * bytesPerSample);
  Put16(out, bytesPerSample * 8);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    for (float s : {left[i], right[i]}) {
      if (floatSamples) {
        uint32_t bits;
        std::memcpy(&bits, &s, 4);
        Put32(out, bits);
      } else {
        const float c = std::isfinite(s) ? std::fmax(-1.0f, std::fmin(1.0f, s)) : 0.0f;
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
      }
    }
  }
  // Standard output is written as the shell opened it. A file is replaced
  // whole (through links, keeping its mode); a device or a named pipe is
  // written as it is.
  if (halvo::render::NamesStandardOutput(path)) return halvo::render::WriteStandardOutput(out.data(), out.size());
  return pelm::platform::WriteFileOrDevice(path, out.data(), out.size());
}

// Why WriteWav failed: the saver's own words for a file ("not a regular file
// (a socket)"), the system's for standard output.
std::string WriteFailure(const std::string& path) {
  if (halvo::render::NamesStandardOutput(path)) return std::strerror(errno);
  return pelm::platform::LastSaveError();
}

// A started instance of the plug-in with the host's settings, or null (error says why).
std::unique_ptr<MiniHost> OpenHost(const Options& o, std::string& error) {
  std::unique_ptr<MiniHost> host = MiniHost::Load(o.plugin, &error);
  if (!host) return nullptr;
  host->productString = "halvo_render";
  host->sampleRate = o.sampleRate;
  host->blockSize = o.blockSize;
  VstTimeInfo time{};
  time.sampleRate = o.sampleRate;
  time.tempo = 120.0;
  time.timeSigNumerator = 4;
  time.timeSigDenominator = 4;
  time.flags = kVstTempoValid | kVstTransportPlaying | kVstTimeSigValid;
  host->timeInfo = time;
  if (!host->Open()) {
    error = o.plugin + " refused to create a plug-in instance";
    return nullptr;
  }
  return host;
}

// A program or bank file's chunk; false with a message on stderr.
bool ReadStateFile(const std::string& path, std::vector<uint8_t>& chunk, bool& isProgram) {
  std::vector<uint8_t> file;
  std::string error;
  if (!ReadInput(path, kMaxStateFileBytes, file)) return false;
  if (!ChunkOfStateFile(file, chunk, isProgram, error)) {
    std::fprintf(stderr, "halvo_render: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Loads the MIDI file into the player when it plays a note; false with a
// message on stderr. Nothing is rendered for a file that can only give
// silence or never end.
bool LoadMidiFile(const std::string& path, MidiFilePlayer& player) {
  std::vector<uint8_t> file;
  if (!ReadInput(path, kMaxMidiFileBytes, file)) return false;
  player.LoadFromMemory(file.data(), file.size());
  std::string why;
  if (halvo::render::MidiFileIsPlayable(player, why)) return true;
  std::fprintf(stderr, "halvo_render: %s: %s\n", path.c_str(), why.c_str());
  return false;
}

// True when no sample of the render reaches kSilentPeak.
bool IsSilent(const std::vector<float>& left, const std::vector<float>& right) {
  for (size_t i = 0; i < left.size(); ++i)
    if (std::fabs(left[i]) >= kSilentPeak || std::fabs(right[i]) >= kSilentPeak) return false;
  return true;
}

// Says what was played when nothing sounded.
void ReportSilence(const Options& o, const MidiFileInfo& midi) {
  std::string played = o.midiFile.empty() ? "the built-in phrase" : o.midiFile;
  if (!o.stateFile.empty()) played += " with the state " + o.stateFile;
  if (!o.inputFile.empty()) played += " and the input " + o.inputFile;
  std::string tracks;
  if (midi.trackCount > 1)
    tracks = " (only the first of its " + std::to_string(midi.trackCount) + " tracks was played)";
  std::fprintf(stderr, "halvo_render: %s through %s was silent from start to end%s; %s not written\n",
               played.c_str(), o.plugin.c_str(), tracks.c_str(), o.output.c_str());
}

// The two input channels of a WAV file (a mono file feeds both).
struct InputSignal {
  uint32_t rate = 0;
  std::vector<float> left, right;
};

uint32_t LittleEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads a RIFF/WAVE file: PCM of 16, 24 or 32 bits or 32-bit float, plain or
// in the extensible format, any channel count (the first two are used). Every
// chunk is bounded by the file; false with a reason otherwise.
bool ParseWav(const std::vector<uint8_t>& file, InputSignal& signal, std::string& error) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint8_t* chunk = file.data() + at;
    const size_t size = std::min<size_t>(LittleEndian(chunk + 4, 4), file.size() - at - 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk too short";
        return false;
      }
      format = static_cast<uint16_t>(LittleEndian(chunk + 8, 2));
      channels = static_cast<uint16_t>(LittleEndian(chunk + 10, 2));
      signal.rate = LittleEndian(chunk + 12, 4);
      blockAlign = static_cast<uint16_t>(LittleEndian(chunk + 20, 2));
      bits = static_cast<uint16_t>(LittleEndian(chunk + 22, 2));
      if (format == 0xFFFE && size >= 26) format = static_cast<uint16_t>(LittleEndian(chunk + 32, 2));
    } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
      data = chunk + 8;
      dataSize = size;
    }
    at += 8 + size + (size & 1);
  }
  const bool pcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
  const bool floating = format == 3 && bits == 32;
  if (!pcm && !floating) {
    error = "only PCM of 16, 24 or 32 bits and 32-bit float samples can be read";
    return false;
  }
  const size_t width = bits / 8;
  if (channels < 1 || blockAlign != channels * width || !data) {
    error = "format and data chunks do not agree";
    return false;
  }
  const size_t frames = dataSize / blockAlign;
  signal.left.resize(frames);
  signal.right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + i * blockAlign;
    for (size_t c = 0; c < 2; ++c) {
      const uint8_t* p = frame + std::min<size_t>(c, channels - 1u) * width;
      const uint32_t raw = LittleEndian(p, static_cast<int>(width));
      float v;
      if (floating) {
        std::memcpy(&v, &raw, sizeof v);
      } else {
        // Sign-extend from the sample's width, then scale to -1..1.
        const int shift = 32 - static_cast<int>(bits);
        v = static_cast<float>(static_cast<double>(static_cast<int32_t>(raw << shift)) / 2147483648.0);
      }
      (c == 0 ? signal.left : signal.right)[i] = v;
    }
  }
  return true;
}

// The input file's signal at the render rate; false with a message on stderr.
bool ReadInputFile(Options& o, InputSignal& signal) {
  std::vector<uint8_t> file;
  std::string error;
  if (!ReadInput(o.inputFile, kMaxInputFileBytes, file)) return false;
  if (!ParseWav(file, signal, error)) {
    std::fprintf(stderr, "halvo_render: %s: %s\n", o.inputFile.c_str(), error.c_str());
    return false;
  }
  if (!o.rateGiven && signal.rate >= 8000 && signal.rate <= 384000) o.sampleRate = signal.rate;
  if (signal.rate != static_cast<uint32_t>(o.sampleRate)) {
    std::fprintf(stderr, "halvo_render: %s is at %u Hz, the render at %.0f Hz; it is not resampled\n",
                 o.inputFile.c_str(), signal.rate, o.sampleRate);
    return false;
  }
  return true;
}

// The input's samples of one block (silence past its end).
void InputBlock(const InputSignal& input, int64_t frame, int blockSize, std::vector<float>& left,
                std::vector<float>& right) {
  left.assign(static_cast<size_t>(blockSize), 0.0f);
  right.assign(static_cast<size_t>(blockSize), 0.0f);
  const auto length = static_cast<int64_t>(input.left.size());
  if (frame >= length) return;
  const auto count = static_cast<std::ptrdiff_t>(std::min<int64_t>(blockSize, length - frame));
  std::copy_n(input.left.begin() + frame, count, left.begin());
  std::copy_n(input.right.begin() + frame, count, right.begin());
}

// Plays timed messages (sorted by frame) until endFrame plus the tail.
// With an input signal, the render lasts at least as long as the input.
void RenderMessages(MiniHost& host, const std::vector<TimedMessage>& phrase, int64_t endFrame, int64_t tailFrames,
                    int blockSize, const InputSignal& input, std::vector<float>& left, std::vector<float>& right) {
  std::vector<float> blockLeft, blockRight, inLeft, inRight;
  size_t next = 0;
  const int64_t last = std::max(endFrame + tailFrames, static_cast<int64_t>(input.left.size()));
  for (int64_t frame = 0; frame < last; frame += blockSize) {
    std::vector<MidiMessage> due;
    while (next < phrase.size() && phrase[next].frame < frame + blockSize) {
      const TimedMessage& t = phrase[next++];
      due.push_back({{t.bytes[0], t.bytes[1], t.bytes[2]}, static_cast<VstInt32>(t.frame - frame)});
    }
    if (!due.empty()) host.SendMidi(due);
    InputBlock(input, frame, blockSize, inLeft, inRight);
    host.ProcessReplacing(blockSize, inLeft, inRight, blockLeft, blockRight);
    left.insert(left.end(), blockLeft.begin(), blockLeft.end());
    right.insert(right.end(), blockRight.begin(), blockRight.end());
  }
}

// A render plays its tail out, so that it ends in silence and not inside an
// echo. It renders on until its output has been exactly 0 for kSilentSeconds,
// or until it has stayed below kQuietPeak (-70 dBFS) for kFadeSeconds: that
// stretch then fades to 0 and is followed by kSilentSeconds of silence. At
// maxFrames of ringing a demo part ends the same way (AtCap::kFadeOut); a plain
// render stops there (AtCap::kStop), so that --tail bounds its length, with its
// last kCapFadeSeconds faded to 0 so that the cut does not click.
constexpr double kSilentSeconds = 0.1;
constexpr double kFadeSeconds = 0.5;
constexpr double kCapFadeSeconds = 0.005;
constexpr double kDemoMaxRingSeconds = 20.0;
constexpr float kQuietPeak = 3.1622776e-4f;

enum class AtCap { kFadeOut, kStop };

void RenderUntilSilent(MiniHost& host, int blockSize, double rate, size_t maxFrames, AtCap atCap,
                       std::vector<float>& left, std::vector<float>& right) {
  const auto silentFrames = static_cast<size_t>(kSilentSeconds * rate);
  const auto fadeFrames = static_cast<size_t>(kFadeSeconds * rate);
  const size_t capEnd = left.size() + maxFrames;
  const std::vector<float> silence(static_cast<size_t>(blockSize), 0.0f);
  std::vector<float> blockLeft, blockRight;
  auto renderBlock = [&] {
    host.ProcessReplacing(blockSize, silence, silence, blockLeft, blockRight);
    left.insert(left.end(), blockLeft.begin(), blockLeft.end());
    right.insert(right.end(), blockRight.begin(), blockRight.end());
  };
  // The peak of both channels over the last `frames` samples.
  auto recentPeak = [&](size_t frames) {
    float peak = 0.0f;
    for (size_t i = left.size() - std::min(frames, left.size()); i < left.size(); ++i)
      peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
  };
  // A stop at the cap cuts the last block to it and fades the cut out: the
  // last sample is 0.
  auto stopAtCap = [&] {
    left.resize(std::min(left.size(), capEnd));
    right.resize(std::min(right.size(), capEnd));
    const size_t fade = std::min(left.size(), std::max<size_t>(1, static_cast<size_t>(kCapFadeSeconds * rate)));
    const size_t from = left.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
      const float gain = static_cast<float>(fade - 1 - i) / static_cast<float>(fade);
      left[from + i] *= gain;
      right[from + i] *= gain;
    }
  };
  for (;;) {
    if (left.size() >= silentFrames && recentPeak(silentFrames) == 0.0f) return;
    if (left.size() >= capEnd && atCap == AtCap::kStop) return stopAtCap();
    if (left.size() >= fadeFrames && (recentPeak(fadeFrames) < kQuietPeak || left.size() >= capEnd)) break;
    renderBlock();
  }
  const size_t fadeEnd = left.size();
  while (left.size() < fadeEnd + silentFrames) renderBlock();
  for (size_t i = 0; i < fadeFrames; ++i) {
    const float gain = static_cast<float>(fadeFrames - 1 - i) / static_cast<float>(fadeFrames);
    left[fadeEnd - fadeFrames + i] *= gain;
    right[fadeEnd - fadeFrames + i] *= gain;
  }
  std::fill(left.begin() + static_cast<std::ptrdiff_t>(fadeEnd), left.end(), 0.0f);
  std::fill(right.begin() + static_cast<std::ptrdiff_t>(fadeEnd), right.end(), 0.0f);
  if (atCap == AtCap::kStop) stopAtCap();
}

// The demo: each part in its own instance, mixed, normalised to a -1 dBFS peak.
int RenderDemo(const Options& o, std::vector<float>& left, std::vector<float>& right) {
  int64_t endFrame = 0;
  const std::vector<DemoPart> parts = DemoArrangement(o.sampleRate, endFrame);
  const auto tailFrames = static_cast<int64_t>(o.tailSeconds * o.sampleRate);
  std::fprintf(o.report, "Demo arrangement, 120 beats per minute, from %s:\n", o.presetsFolder.c_str());
  for (const DemoPart& part : parts) {
    std::vector<uint8_t> chunk;
    bool isProgram = false;
    if (!ReadStateFile(o.presetsFolder + "/" + part.sound, chunk, isProgram)) return kBadInput;
    std::string error;
    std::unique_ptr<MiniHost> host = OpenHost(o, error);
    if (!host) {
      std::fprintf(stderr, "halvo_render: %s\n", error.c_str());
      return kLoadFailed;
    }
    if (host->SetChunk(chunk, isProgram) == 0) {
      std::fprintf(stderr, "halvo_render: the plug-in refused %s\n", part.sound);
      return kBadInput;
    }
    host->Start();
    std::vector<float> l, r;
    RenderMessages(*host, part.notes, endFrame, tailFrames, o.blockSize, InputSignal{}, l, r);
    RenderUntilSilent(*host, o.blockSize, o.sampleRate, static_cast<size_t>(kDemoMaxRingSeconds * o.sampleRate),
                      AtCap::kFadeOut, l, r);
    host->Stop();
    host->Close();
    left.resize(std::max(left.size(), l.size()), 0.0f);
    right.resize(std::max(right.size(), r.size()), 0.0f);
    for (size_t i = 0; i < l.size(); ++i) {
      left[i] += part.gain * l[i];
      right[i] += part.gain * r[i];
    }
    std::fprintf(o.report, "  %s (%zu notes)\n", part.sound, part.notes.size() / 2);
  }
  float peak = 0.0f;
  for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  if (peak <= 0.0f || !std::isfinite(peak)) {
    std::fprintf(stderr, "halvo_render: the demo rendered silence\n");
    return kSilent;
  }
  const float scale = 0.8912509f / peak;  // -1 dBFS
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] *= scale;
    right[i] *= scale;
  }
  std::fprintf(o.report, "Mixed and normalised to a -1 dBFS peak\n");
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage(stderr);
    return kUsage;
  }
  if (o.help) {
    Usage(stdout);
    return kOk;
  }

  if (o.demo) {
    std::vector<float> left, right;
    if (const int result = RenderDemo(o, left, right); result != kOk) return result;
    if (!WriteWav(o.output, left, right, static_cast<uint32_t>(o.sampleRate), o.floatSamples)) {
      std::fprintf(stderr, "halvo_render: cannot write %s: %s\n", o.output.c_str(), WriteFailure(o.output).c_str());
      return kWriteFailed;
    }
    std::fprintf(o.report, "Rendered %.2f s at %.0f Hz through %s to %s\n", static_cast<double>(left.size()) / o.sampleRate,
                o.sampleRate, o.plugin.c_str(), o.output.c_str());
    return kOk;
  }

  // Read every input before anything is rendered or written.
  std::vector<uint8_t> chunk;
  bool chunkIsProgram = false;
  if (!o.stateFile.empty() && !ReadStateFile(o.stateFile, chunk, chunkIsProgram)) return kBadInput;
  InputSignal input;
  if (!o.inputFile.empty() && !ReadInputFile(o, input)) return kBadInput;
  SequenceCollector collector;  // outlives the player, which still reports while unloading
  MidiFilePlayer sequence;
  if (!o.midiFile.empty()) {
    if (!LoadMidiFile(o.midiFile, sequence)) return kBadInput;
    sequence.SetListener(&collector);
    sequence.SetSampleRate(static_cast<float>(o.sampleRate));
  }

  std::string error;
  std::unique_ptr<MiniHost> host = OpenHost(o, error);
  if (!host) {
    std::fprintf(stderr, "halvo_render: %s\n", error.c_str());
    return kLoadFailed;
  }
  if (!chunk.empty() && host->SetChunk(chunk, chunkIsProgram) == 0) {
    std::fprintf(stderr, "halvo_render: the plug-in refused %s (another plug-in's or a damaged %s)\n",
                 o.stateFile.c_str(), chunkIsProgram ? "program" : "bank");
    return kBadInput;
  }
  host->Start();

  std::vector<float> left, right;
  if (o.midiFile.empty()) {
    int64_t endFrame = 0;
    const std::vector<TimedMessage> phrase = BuiltInPhrase(o.sampleRate, endFrame);
    RenderMessages(*host, phrase, endFrame, 0, o.blockSize, input, left, right);
  } else {
    sequence.Start();
    const auto limitFrames = static_cast<int64_t>(600.0 * o.sampleRate);  // ten minutes at most
    std::vector<float> blockLeft, blockRight, inLeft, inRight;
    const auto inputFrames = static_cast<int64_t>(input.left.size());
    for (int64_t frame = 0; frame < limitFrames; frame += o.blockSize) {
      std::vector<MidiMessage> due;
      if (sequence.IsPlaying()) {
        // Advance in small steps so that events keep their place in the block.
        collector.messages.clear();
        constexpr int kStep = 32;
        for (int offset = 0; offset < o.blockSize; offset += kStep) {
          collector.frame = offset;
          sequence.Advance(static_cast<uint32_t>(std::min(kStep, o.blockSize - offset)));
        }
        for (const TimedMessage& t : collector.messages)
          due.push_back({{t.bytes[0], t.bytes[1], t.bytes[2]}, static_cast<VstInt32>(t.frame)});
      } else if (frame >= inputFrames) {
        break;
      }
      if (!due.empty()) host->SendMidi(due);
      InputBlock(input, frame, o.blockSize, inLeft, inRight);
      host->ProcessReplacing(o.blockSize, inLeft, inRight, blockLeft, blockRight);
      left.insert(left.end(), blockLeft.begin(), blockLeft.end());
      right.insert(right.end(), blockRight.begin(), blockRight.end());
    }
  }
  RenderUntilSilent(*host, o.blockSize, o.sampleRate, static_cast<size_t>(o.tailSeconds * o.sampleRate),
                    AtCap::kStop, left, right);
  host->Stop();
  host->Close();

  if (IsSilent(left, right)) {
    ReportSilence(o, sequence.GetFileInfo());
    return kSilent;
  }
  if (!WriteWav(o.output, left, right, static_cast<uint32_t>(o.sampleRate), o.floatSamples)) {
    std::fprintf(stderr, "halvo_render: cannot write %s: %s\n", o.output.c_str(), WriteFailure(o.output).c_str());
    return kWriteFailed;
  }
  std::fprintf(o.report, "Rendered %.2f s at %.0f Hz through %s to %s\n", static_cast<double>(left.size()) / o.sampleRate,
              o.sampleRate, o.plugin.c_str(), o.output.c_str());
  return kOk;
}
