// halvo_render: a small VST 2.4 host that renders a plug-in to a WAV file.
// It loads the plug-in library through its VSTPluginMain entry, optionally
// restores a program or bank file through effSetChunk, plays a built-in
// phrase or a Standard MIDI File, and writes 16-bit or float samples.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "library/QelSeqPlayer.h"
#include "support/MiniHost.h"

namespace {

using halvo::test::MidiMessage;
using halvo::test::MiniHost;

enum ExitCode { kOk = 0, kUsage = 1, kLoadFailed = 2, kBadInput = 3, kWriteFailed = 4 };

struct Options {
  std::string plugin = HALVO_DEFAULT_PLUGIN;
  std::string output;
  std::string midiFile;
  std::string stateFile;
  double sampleRate = 44100.0;
  int blockSize = 256;
  double tailSeconds = 2.0;
  bool floatSamples = false;
};

struct TimedMessage {
  int64_t frame;
  uint8_t bytes[3];
};

void Usage() {
  std::fprintf(stderr,
               "usage: halvo_render [options] OUTPUT.wav\n"
               "  --plugin PATH   VST 2.4 plug-in library (default %s)\n"
               "  --midi FILE     play a Standard MIDI File instead of the built-in phrase\n"
               "  --state FILE    program (.fxp) or bank (.fxb) file restored before playing\n"
               "  --rate HZ       sample rate (default 44100)\n"
               "  --block N       block size in frames (default 256)\n"
               "  --tail SECONDS  rendering after the last event (default 2)\n"
               "  --float         32-bit float samples instead of 16-bit\n",
               HALVO_DEFAULT_PLUGIN);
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
    if (arg == "--plugin" || arg == "--midi" || arg == "--state" || arg == "--rate" || arg == "--block" ||
        arg == "--tail") {
      const char* v = value(arg.c_str());
      if (!v) return false;
      if (arg == "--plugin") o.plugin = v;
      if (arg == "--midi") o.midiFile = v;
      if (arg == "--state") o.stateFile = v;
      if (arg == "--rate") o.sampleRate = std::atof(v);
      if (arg == "--block") o.blockSize = std::atoi(v);
      if (arg == "--tail") o.tailSeconds = std::atof(v);
    } else if (arg == "--float") {
      o.floatSamples = true;
    } else if (arg == "--help" || arg == "-h") {
      return false;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "halvo_render: unknown option %s\n", arg.c_str());
      return false;
    } else if (o.output.empty()) {
      o.output = arg;
    } else {
      std::fprintf(stderr, "halvo_render: more than one output file given\n");
      return false;
    }
  }
  if (o.output.empty()) return false;
  if (!(o.sampleRate >= 8000.0 && o.sampleRate <= 384000.0) || o.blockSize < 1 || o.blockSize > 8192 ||
      !(o.tailSeconds >= 0.0 && o.tailSeconds <= 60.0)) {
    std::fprintf(stderr, "halvo_render: rate must be 8000..384000, block 1..8192, tail 0..60\n");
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

// Collects what the sequence player sends, stamped with the frame it was due at.
class SequenceCollector : public CQelSeqPlayerListener {
 public:
  void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t) override {
    if (length < 2) return;
    TimedMessage t{frame, {bytes[0], bytes[1], static_cast<uint8_t>(length > 2 ? bytes[2] : 0)}};
    messages.push_back(t);
  }
  int64_t frame = 0;
  std::vector<TimedMessage> messages;
};

bool ReadFile(const std::string& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > (64 << 20)) return false;
  data.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(data.data()), size));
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
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage();
    return kUsage;
  }

  // Read every input before anything is rendered or written.
  std::vector<uint8_t> chunk;
  bool chunkIsProgram = false;
  if (!o.stateFile.empty()) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadFile(o.stateFile, file)) {
      std::fprintf(stderr, "halvo_render: cannot read %s\n", o.stateFile.c_str());
      return kBadInput;
    }
    if (!ChunkOfStateFile(file, chunk, chunkIsProgram, error)) {
      std::fprintf(stderr, "halvo_render: %s: %s\n", o.stateFile.c_str(), error.c_str());
      return kBadInput;
    }
  }
  SequenceCollector collector;  // outlives the player, which still reports while unloading
  CQelSeqPlayer sequence;
  if (!o.midiFile.empty()) {
    if (!sequence.Load(o.midiFile)) {
      std::fprintf(stderr, "halvo_render: %s is not a readable Standard MIDI File\n", o.midiFile.c_str());
      return kBadInput;
    }
    sequence.SetListener(&collector);
    sequence.SetSampleRate(static_cast<float>(o.sampleRate));
  }

  std::string error;
  std::unique_ptr<MiniHost> host = MiniHost::Load(o.plugin, &error);
  if (!host) {
    std::fprintf(stderr, "halvo_render: %s\n", error.c_str());
    return kLoadFailed;
  }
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
    std::fprintf(stderr, "halvo_render: %s refused to create a plug-in instance\n", o.plugin.c_str());
    return kLoadFailed;
  }
  if (!chunk.empty() && host->SetChunk(chunk, chunkIsProgram) == 0)
    std::fprintf(stderr, "halvo_render: the plug-in refused %s; rendering its own state\n", o.stateFile.c_str());
  host->Start();

  int64_t endFrame = 0;
  std::vector<TimedMessage> phrase;
  if (o.midiFile.empty()) phrase = BuiltInPhrase(o.sampleRate, endFrame);
  else sequence.Start();

  const auto tailFrames = static_cast<int64_t>(o.tailSeconds * o.sampleRate);
  const auto limitFrames = static_cast<int64_t>(600.0 * o.sampleRate);  // ten minutes at most
  std::vector<float> left, right, blockLeft, blockRight;
  size_t next = 0;
  int64_t frame = 0;
  bool playing = true;
  while (frame < limitFrames) {
    const int64_t blockEnd = frame + o.blockSize;
    std::vector<MidiMessage> due;
    if (o.midiFile.empty()) {
      while (next < phrase.size() && phrase[next].frame < blockEnd) {
        const TimedMessage& t = phrase[next++];
        due.push_back({{t.bytes[0], t.bytes[1], t.bytes[2]}, static_cast<VstInt32>(t.frame - frame)});
      }
      playing = next < phrase.size() || frame < endFrame;
    } else if (sequence.IsPlaying()) {
      // Advance in small steps so that events keep their place in the block.
      collector.messages.clear();
      constexpr int kStep = 32;
      for (int offset = 0; offset < o.blockSize; offset += kStep) {
        collector.frame = offset;
        sequence.Advance(static_cast<uint32_t>(std::min(kStep, o.blockSize - offset)));
      }
      for (const TimedMessage& t : collector.messages)
        due.push_back({{t.bytes[0], t.bytes[1], t.bytes[2]}, static_cast<VstInt32>(t.frame)});
      playing = sequence.IsPlaying();
      if (!playing) endFrame = blockEnd;
    } else {
      playing = false;
    }
    if (!playing && frame >= endFrame + tailFrames) break;
    if (!due.empty()) host->SendMidi(due);
    host->ProcessReplacing(o.blockSize, blockLeft, blockRight);
    left.insert(left.end(), blockLeft.begin(), blockLeft.end());
    right.insert(right.end(), blockRight.begin(), blockRight.end());
    frame = blockEnd;
  }
  host->Stop();
  host->Close();

  if (!WriteWav(o.output, left, right, static_cast<uint32_t>(o.sampleRate), o.floatSamples)) {
    std::fprintf(stderr, "halvo_render: cannot write %s\n", o.output.c_str());
    return kWriteFailed;
  }
  std::printf("Rendered %.2f s at %.0f Hz through %s to %s\n", static_cast<double>(left.size()) / o.sampleRate,
              o.sampleRate, o.plugin.c_str(), o.output.c_str());
  return kOk;
}
