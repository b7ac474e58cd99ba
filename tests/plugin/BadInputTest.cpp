// Outside data of every kind the plug-in reads, malformed on purpose: each
// input gets its fixed answer, a refused one leaves the whole state (the bank
// chunk) byte for byte as it was, and an accepted one feeds the engine only
// finite values in [0, 1]. Run under AddressSanitizer and UBSan in CI.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HostChunksRig.h"

namespace halvo::test {
namespace {

constexpr size_t kBank = 95394;
constexpr size_t kProgram = 2745;
constexpr size_t kFields = 48;
constexpr size_t kCables = 384;

using Bytes = std::vector<uint8_t>;

class BadInputTest : public SandboxedTest {};

Bytes Head(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size())); }

Bytes WithLe32(Bytes bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

Bytes WithFloats(Bytes bytes, std::initializer_list<std::pair<int, float>> fields) {
  for (const auto& [field, value] : fields) std::memcpy(&bytes[kFields + 4 * field], &value, 4);
  return bytes;
}

Bytes WithCables(Bytes bytes, std::initializer_list<uint8_t> entries) {
  size_t at = kCables;
  for (uint8_t b : entries) bytes[at++] = b;
  return bytes;
}

Bytes Filled(Bytes bytes, size_t at, size_t width, char c) {
  std::memset(&bytes[at], c, width);
  return bytes;
}

using Check = std::function<void(StateInstance&)>;

struct Case {
  const char* name;
  Bytes bytes;
  bool isProgram;
  VstIntPtr result;
  Check check = nullptr;
};

void ExpectEngineFedInRange(StateInstance& s) {
  for (VstInt32 i = 0; i < 224; ++i) {
    const float v = s.host.GetParameter(i);
    EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "parameter " << i;
  }
}

void ExpectCables(StateInstance& s, std::vector<std::pair<int32_t, int32_t>> expected) {
  ASSERT_EQ(s.plugin->GetCableCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    int32_t a = -1, b = -1;
    s.plugin->GetCableJacks(static_cast<int32_t>(i), &a, &b);
    EXPECT_EQ(std::make_pair(a, b), expected[i]) << "cable " << i;
  }
}

TEST_F(BadInputTest, EveryChunkGetsItsAnswerAndARefusalChangesNothing) {
  StateInstance source;
  source.host.SetParameter(3, 0.7f);
  source.host.SetParameter(97, 0.4f);
  const Bytes bank = source.Bank();
  const Bytes program = source.Program();
  ASSERT_EQ(bank.size(), kBank);
  ASSERT_EQ(program.size(), kProgram);
  const Bytes packed = Compressed(bank);
  ASSERT_LT(packed.size(), 2048u);  // a small bank is read through the inflation too
  Bytes corrupt = packed;
  for (size_t i = 40; i < corrupt.size(); i += 97) corrupt[i] ^= 0x5A;
  Bytes bomb(10 * 1024 * 1024, 0);
  std::memcpy(bomb.data(), bank.data(), 16);
  Bytes noise(4000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  Bytes noiseBank = Head(bank, 16);
  noiseBank[12] |= 2;
  noiseBank.insert(noiseBank.end(), noise.begin(), noise.end());
  Bytes brokenProgram = Compressed(program);
  brokenProgram.resize(brokenProgram.size() - 8);
  const Bytes globalOnly = Head(bank, 2048);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  const Check sameAsSource = [&](StateInstance& s) { EXPECT_EQ(s.Bank(), bank); };
  const Check migratedProgram = [](StateInstance& s) {
    EXPECT_EQ(pelm::z4410::FieldText(s.plugin->GetEditBuffer().soundName), "Init Program");
  };
  const Check migratedBank = [](StateInstance& s) {
    EXPECT_EQ(s.Bank().size(), kBank);
    EXPECT_EQ(pelm::z4410::FieldText(s.plugin->GetEditBuffer().name), "Init Program");
  };
  const Check sourceProgram = [&](StateInstance& s) { EXPECT_EQ(s.Program(), program); };

  const Case cases[] = {
      // Bank chunks.
      {"bank of 1 byte", {0x62}, false, 0},
      {"bank of 15 bytes", Head(bank, 15), false, 0},
      {"bank of 16 bytes", Head(bank, 16), false, 0},
      {"bank of 2047 bytes", Head(bank, 2047), false, 0},
      {"a valid global block alone", globalOnly, false, 0},
      {"current bank one byte short", Head(bank, kBank - 1), false, 0},
      {"bank with a wrong magic", WithLe32(bank, 0, 0x12345678), false, 1},
      {"bank of version 0 in the first layout", WithLe32(Head(bank, 71696), 8, 0), false, 1, migratedBank},
      {"bank of version 0xFFFFFFFF", WithLe32(bank, 8, 0xFFFFFFFFu), false, 1},
      {"compressed bank below 2048 bytes", packed, false, 1, sameAsSource},
      {"stream inflating to 10 MB", Compressed(bomb), false, 0},
      {"truncated stream", Head(packed, packed.size() / 2), false, 0},
      {"corrupted stream", corrupt, false, 0},
      {"random bytes flagged compressed", noiseBank, false, 0},
      {"stream of an image below the minimum", Compressed(globalOnly), false, 0},
      {"compressed flag on 16 bytes", Head(packed, 16), false, 0},
      // Program chunks.
      {"program of 1 byte", {1}, true, 0},
      {"program of 2047 bytes", Head(program, 2047), true, 0},
      {"program of 2048 bytes", Head(program, 2048), true, 1, migratedProgram},
      {"program of 2640 bytes", Head(program, 2640), true, 1, migratedProgram},
      {"program of 5000 bytes", [&] { Bytes b = program; b.resize(5000, 0xEE); return b; }(), true, 1, sourceProgram},
      {"program with NaN, Inf, -1 and 7",
       WithFloats(program, {{1, nan}, {2, inf}, {3, -1.0f}, {4, 7.0f}, {5, -inf}}), true, 1},
      {"program with bad cables and no end",
       WithCables(program, {50, 3, 0, 0, 3, 3, 0, 0, 0xFE, 1, 0, 0, 4, 9, 1, 0, 5, 6, 0, 0, 1, 2, 0, 0, 7, 8, 0, 0,
                            10, 11, 0, 0, 12, 13, 0, 0, 14, 15, 0, 0, 16, 17, 0, 0, 18, 19, 0, 0, 20, 21, 0, 0,
                            22, 23, 0, 0, 24, 25, 0, 0, 26, 27, 0, 0, 28, 29, 0, 0}),
       true, 1,
       [](StateInstance& s) {
         ExpectCables(s, {{4, 9}, {5, 6}, {1, 2}, {7, 8}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19},
                          {20, 21}, {22, 23}, {24, 25}, {26, 27}, {28, 29}});
       }},
      {"program with unterminated texts",
       Filled(Filled(Filled(Filled(program, 16, 32, 'N'), 2680, 17, 'S'), 2697, 24, 'I'), 2721, 24, 'T'), true, 1,
       [](StateInstance& s) {
         const auto& edit = s.plugin->GetEditBuffer();
         EXPECT_LE(pelm::z4410::FieldText(edit.soundName).size(), 17u);
         EXPECT_LE(pelm::z4410::FieldText(edit.infoName).size(), 24u);
         EXPECT_LE(pelm::z4410::FieldText(edit.infoText).size(), 24u);
         EXPECT_LE(s.host.GetString(effGetProgramName).size(), 24u);
       }},
      {"compressed program", Compressed(program), true, 1, sourceProgram},
      {"compressed program with a broken stream", brokenProgram, true, 0},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateInstance target;
    target.host.SetParameter(10, 0.3f);
    const Bytes before = target.Bank();
    EXPECT_EQ(target.host.SetChunk(c.bytes, c.isProgram), c.result);
    if (c.result == 0) {
      EXPECT_EQ(target.Bank(), before);
    }
    ExpectEngineFedInRange(target);
    if (c.check) c.check(target);
    // The instance stays usable: a good bank still restores afterwards.
    EXPECT_EQ(target.host.SetChunk(bank, false), 1);
  }
}

TEST_F(BadInputTest, ASetChunkOfNoBytesIsRefused) {
  StateInstance target;
  const Bytes bank = target.Bank();
  const Bytes before = target.Bank();
  for (VstIntPtr size : {VstIntPtr{0}, VstIntPtr{-1}, VstIntPtr{-95394}}) {
    SCOPED_TRACE(size);
    for (VstInt32 isProgram : {0, 1}) {
      EXPECT_EQ(target.host.Dispatch(effSetChunk, isProgram, size, const_cast<uint8_t*>(bank.data())), 0);
      EXPECT_EQ(target.Bank(), before);
    }
  }
  EXPECT_EQ(target.host.Dispatch(effSetChunk, 0, kBank, nullptr), 0);
  EXPECT_EQ(target.Bank(), before);
}

}  // namespace
}  // namespace halvo::test
