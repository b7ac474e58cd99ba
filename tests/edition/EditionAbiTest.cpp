// Both modules through their VST 2.4 entry, loaded side by side: identity,
// names, pins and category under an ordinary host and under "HalvoHost";
// programs of one edition loaded by the other; each edition's own preset
// folders; the external input heard through the voices; bad input.

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>

#include "EditionRig.h"
#include "effects/FxCommonParams.h"
#include "support/AudioMeasure.h"

namespace halvo::test {
namespace {

constexpr VstInt32 kZwds = 0x5A574453;
constexpr VstInt32 kZwde = 0x5A574445;

struct Pin {
  bool present;
  std::string label;
};

Pin PinOf(MiniHost& host, VstInt32 opcode, VstInt32 index) {
  VstPinProperties pin{};
  const bool present = host.Dispatch(opcode, index, 0, &pin) == 1;
  if (present) {
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  }
  return {present, present ? std::string(pin.label) : std::string()};
}

TEST_F(EditionTest, IdentityNamesPinsAndCategoryOfBothEditions) {
  struct Row {
    Edition edition;
    const char* hostProduct;
    VstInt32 uniqueId;
    VstInt32 inputs;
    VstInt32 flags;  // without the editor flag
    VstInt32 category;
    const char* name;
    const char* outputLabels[2];
    const char* inputLabels[2];  // null: no input pins
  };
  const Row rows[] = {
      {Edition::Instrument, "MiniHost", kZwds, 0, 0x138, kPlugCategSynth, "Halvo", {"Halvo", "Halvo"}, {}},
      {Edition::Instrument, "HalvoHost", kZwds, 0, 0x138, kPlugCategSynth, "Halvo", {"Halvo", "Halvo"}, {}},
      {Edition::EffectInput, "MiniHost", kZwde, 2, 0x38, kPlugCategUnknown, "HalvoFX", {"HalvoFX", "HalvoFx"},
       {"HalvoFX", "HalvoFx"}},
      {Edition::EffectInput, "HalvoFXVST3", kZwde, 2, 0x38, kPlugCategUnknown, "HalvoFX", {"HalvoFX", "HalvoFx"},
       {"HalvoFX", "HalvoFx"}},
      {Edition::EffectInput, "HalvoHost", kZwde, 2, 0x38, kPlugCategUnknown, "Halvo", {"HalvoFX", "HalvoFx"},
       {"HalvoFX", "HalvoFx"}},
  };
  // Every instance stays open until the end: the two modules share the process.
  std::vector<std::unique_ptr<MiniHost>> hosts;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << ModulePath(row.edition).filename() << " under " << row.hostProduct);
    hosts.push_back(Load(row.edition, row.hostProduct));
    MiniHost& host = *hosts.back();
    ASSERT_TRUE(host.effect());
    const AEffect& effect = *host.effect();
    EXPECT_EQ(effect.uniqueID, row.uniqueId);
    EXPECT_EQ(effect.numInputs, row.inputs);
    EXPECT_EQ(effect.numOutputs, 2);
    EXPECT_EQ(effect.flags & ~effFlagsHasEditor, row.flags);
    EXPECT_EQ(host.Dispatch(effGetPlugCategory), row.category);
    EXPECT_EQ(host.GetString(effGetEffectName), row.name);
    EXPECT_EQ(host.GetString(effGetProductString), row.name);
    for (VstInt32 index : {0, 1}) {
      const Pin out = PinOf(host, effGetOutputProperties, index);
      EXPECT_TRUE(out.present);
      EXPECT_EQ(out.label, row.outputLabels[index]);
      const Pin in = PinOf(host, effGetInputProperties, index);
      EXPECT_EQ(in.present, row.inputLabels[index] != nullptr);
      if (in.present) {
        EXPECT_EQ(in.label, row.inputLabels[index]);
      }
    }
    for (VstInt32 index : {2, -1, 1000}) {
      EXPECT_FALSE(PinOf(host, effGetOutputProperties, index).present) << index;
      EXPECT_FALSE(PinOf(host, effGetInputProperties, index).present) << index;
    }
  }
}

// A program file of either edition loads in the other: the effect-input
// edition saves one into the instrument's user presets, the instrument's
// factory writer's file goes into the edition's.
TEST_F(EditionTest, ProgramFilesOfEitherEditionLoadInTheOther) {
  const fs::path instrumentUser = documents / "PELM" / "Halvo" / "Presets" / "User";
  const fs::path fxUser = documents / "PELM" / "HalvoFX" / "Presets" / "User";
  fs::create_directories(instrumentUser);
  fs::create_directories(fxUser);
  {
    auto fx = LinkedEffectInput();
    fx->SetParameter(3, 0.75f);
    fx->SetParameter(80, 0.0f);
    ASSERT_TRUE(Object(*fx).SaveFxFile((instrumentUser / "From FX.fxp").c_str(), true, -1, false));
  }
  const fs::path factory = InstalledCommonData() / "PELM" / "Halvo" / "Presets";
  fs::path synthFile;
  for (const auto& entry : fs::recursive_directory_iterator(factory))
    if (entry.path().extension() == ".fxp" && synthFile.empty()) synthFile = entry.path();
  ASSERT_FALSE(synthFile.empty()) << factory;
  const std::vector<uint8_t> synthBytes = FileBytes(synthFile);
  ASSERT_EQ(std::string(synthBytes.begin() + 16, synthBytes.begin() + 20), "ZWDS");
  fs::copy_file(synthFile, fxUser / "From Synth.fxp");

  auto synth = Load(Edition::Instrument);
  auto fx = Load(Edition::EffectInput);
  ASSERT_TRUE(synth && synth->effect() && fx && fx->effect());
  const VstInt32 fromFx = ProgramNamed(*synth, "From FX");
  ASSERT_GE(fromFx, 0);
  synth->Dispatch(effSetProgram, 0, fromFx);
  Settle(*synth);
  EXPECT_EQ(synth->GetParameter(3), 0.75f);

  const VstInt32 fromSynth = ProgramNamed(*fx, "From Synth");
  ASSERT_GE(fromSynth, 0);
  fx->Dispatch(effSetProgram, 0, fromSynth);
  Settle(*fx);
  for (VstInt32 param : {0, 12, 16, 17, 80}) {
    float stored;
    std::memcpy(&stored, synthBytes.data() + 60 + 48 + 4 * (param == 80 ? 77 : param), 4);
    EXPECT_EQ(fx->GetParameter(param), stored) << param;
  }
}

// Each edition lists the presets of its own product folder and keeps its
// lists there; two instances of the two editions leave each other's alone.
TEST_F(EditionTest, EachEditionScansAndKeepsItsListsInItsOwnProductFolder) {
  const fs::path source = InstalledCommonData() / "PELM" / "Halvo" / "Presets" / "Template" / "Init Program.fxp";
  ASSERT_TRUE(fs::is_regular_file(source)) << source;
  for (const auto& [product, name] : {std::pair{"Halvo", "Only Synth"}, std::pair{"HalvoFX", "Only FX"}}) {
    const fs::path bank = common / "PELM" / product / "Presets" / "Bank";
    fs::create_directories(bank);
    fs::copy_file(source, bank / (std::string(name) + ".fxp"));
  }
  auto synth = Load(Edition::Instrument);
  auto fx = Load(Edition::EffectInput);
  ASSERT_TRUE(synth && synth->effect() && fx && fx->effect());
  EXPECT_EQ(synth->effect()->numPrograms, 1);
  EXPECT_EQ(fx->effect()->numPrograms, 1);
  EXPECT_EQ(synth->GetString(effGetProgramNameIndexed, 0), "Only Synth");
  EXPECT_EQ(fx->GetString(effGetProgramNameIndexed, 0), "Only FX");
  for (const char* product : {"Halvo", "HalvoFX"}) {
    EXPECT_TRUE(fs::is_directory(documents / "PELM" / product / "Presets" / "User")) << product;
    EXPECT_TRUE(fs::exists(documents / "PELM" / product / "Settings" / "Favorite.json")) << product;
  }
  fx->Close();
  EXPECT_EQ(synth->GetString(effGetProgramNameIndexed, 0), "Only Synth");
}

// Renders with a sine at the inputs; the Goertzel level of the tone in the
// left output over the given frames.
double ToneLevel(MiniHost& host, int64_t& clock, int64_t frames, double hz, float amplitude) {
  std::vector<float> inL, inR, left, right, all;
  for (int64_t done = 0; done < frames; done += host.blockSize) {
    SineBlock(inL, inR, static_cast<size_t>(host.blockSize), clock, hz, amplitude);
    host.ProcessReplacing(host.blockSize, inL, inR, left, right);
    all.insert(all.end(), left.begin(), left.end());
    clock += host.blockSize;
  }
  return Goertzel(all, hz, host.sampleRate, all.size() / 2);
}

// With the installed factory content: the input is heard through a held note
// and is gone once the voice has released; a factory program keeps it on.
TEST_F(EditionTest, TheInputIsHeardThroughTheVoicesAfterAnyProgramLoad) {
  environment.Set("HALVO_COMMON_DATA_DIR", InstalledCommonData().string());
  auto fx = Load(Edition::EffectInput);
  ASSERT_TRUE(fx && fx->effect());
  ASSERT_GT(fx->effect()->numPrograms, 1);
  constexpr double kTone = 1000.0;
  for (VstInt32 program : {-1, 0, fx->effect()->numPrograms / 2}) {
    SCOPED_TRACE(program < 0 ? std::string("init program") : fx->GetString(effGetProgramNameIndexed, program));
    if (program >= 0) fx->Dispatch(effSetProgram, 0, program);
    Settle(*fx);
    EXPECT_EQ(fx->GetParameter(80), 1.0f);
    EXPECT_EQ(fx->GetParameter(81), 1.0f);
    int64_t clock = 0;
    const double idle = ToneLevel(*fx, clock, 22050, kTone, 0.5f);
    fx->SendMidi({{{0x90, 48, 110}, 0}});
    const double held = ToneLevel(*fx, clock, 44100, kTone, 0.5f);
    fx->SendMidi({{{0x80, 48, 0}, 0}, {{0xB0, 123, 0}, 0}});
    ToneLevel(*fx, clock, 6 * 44100, kTone, 0.5f);  // release and effect tails
    const double released = ToneLevel(*fx, clock, 44100, kTone, 0.5f);
    EXPECT_GT(held, 0.002);
    EXPECT_LT(idle, held * 0.01);
    EXPECT_LT(released, held * 0.01);
  }
}

// Renders a different tone at each input; per output, the Goertzel levels of
// both tones over the second half of the frames.
struct RoutedTones {
  double leftOfLeft, rightOfLeft, leftOfRight, rightOfRight;
};
RoutedTones RoutedToneLevels(MiniHost& host, int64_t& clock, int64_t frames, double leftHz, double rightHz) {
  std::vector<float> inL, inR, unused, left, right, allLeft, allRight;
  for (int64_t done = 0; done < frames; done += host.blockSize) {
    const auto n = static_cast<size_t>(host.blockSize);
    SineBlock(inL, unused, n, clock, leftHz, 0.5f);
    SineBlock(unused, inR, n, clock, rightHz, 0.5f);
    host.ProcessReplacing(host.blockSize, inL, inR, left, right);
    allLeft.insert(allLeft.end(), left.begin(), left.end());
    allRight.insert(allRight.end(), right.begin(), right.end());
    clock += host.blockSize;
  }
  const size_t half = allLeft.size() / 2;
  return {Goertzel(allLeft, leftHz, host.sampleRate, half), Goertzel(allLeft, rightHz, host.sampleRate, half),
          Goertzel(allRight, leftHz, host.sampleRate, half), Goertzel(allRight, rightHz, host.sampleRate, half)};
}

// A unison program spreads its voices over the two sides, and each voice takes
// the input of its side. With the oscillators silent, the filter open, the
// spread at full and both effect units off (the overdrive would sum the sides;
// a narrower spread mixes them), the left output carries only the left input's
// tone and the right output only the right's while a note holds, and neither
// is heard before the note or after its release.
TEST_F(EditionTest, EachOutputCarriesTheInputOfItsSideUnderAUnisonProgram) {
  environment.Set("HALVO_COMMON_DATA_DIR", InstalledCommonData().string());
  constexpr VstInt32 kVco1Level = 8, kVco2Level = 9, kLpfCutoff = 16, kLpfPeak = 17, kUnisonSpread = 41;
  constexpr VstInt32 kUnitOff[2] = {96 + pelm::synth::kFxParamOnOff, 160 + pelm::synth::kFxParamOnOff};
  constexpr double kLeftHz = 500.0, kRightHz = 1300.0;
  for (const char* program : {"45 Glide Lead", "43 Big Unison"}) {  // two and eight unison voices
    SCOPED_TRACE(program);
    auto fx = Load(Edition::EffectInput);
    ASSERT_TRUE(fx && fx->effect());
    const VstInt32 index = ProgramNamed(*fx, program);
    ASSERT_GE(index, 0);
    fx->Dispatch(effSetProgram, 0, index);
    Settle(*fx);
    for (const VstInt32 off : {kVco1Level, kVco2Level, kLpfPeak}) fx->SetParameter(off, 0.0f);
    for (const VstInt32 full : {kLpfCutoff, kUnisonSpread}) fx->SetParameter(full, 1.0f);
    for (const VstInt32 unit : kUnitOff) fx->SetParameter(unit, 1.0f);
    Settle(*fx);
    int64_t clock = 0;
    const RoutedTones idle = RoutedToneLevels(*fx, clock, 22050, kLeftHz, kRightHz);
    fx->SendMidi({{{0x90, 60, 110}, 0}});
    const RoutedTones held = RoutedToneLevels(*fx, clock, 44100, kLeftHz, kRightHz);
    fx->SendMidi({{{0x80, 60, 0}, 0}});
    RoutedToneLevels(*fx, clock, 3 * 44100, kLeftHz, kRightHz);  // the release
    const RoutedTones released = RoutedToneLevels(*fx, clock, 22050, kLeftHz, kRightHz);

    EXPECT_GT(held.leftOfLeft, 0.002);
    EXPECT_GT(held.rightOfRight, 0.002);
    const double quietest = std::min(held.leftOfLeft, held.rightOfRight);
    EXPECT_LT(held.rightOfLeft, quietest * 0.01);
    EXPECT_LT(held.leftOfRight, quietest * 0.01);
    for (const RoutedTones& quiet : {idle, released}) {
      EXPECT_LT(std::max({quiet.leftOfLeft, quiet.rightOfLeft, quiet.leftOfRight, quiet.rightOfRight}),
                quietest * 0.01);
    }
  }
}

// Seconds of NaN bursts, infinities, huge values and denormals at the inputs
// with notes held: every output sample is finite, and the voices sound again
// once the input is clean.
TEST_F(EditionTest, BadInputKeepsTheOutputFinite) {
  auto fx = Load(Edition::EffectInput);
  ASSERT_TRUE(fx && fx->effect());
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[] = {nan, inf, -inf, FLT_MAX, -FLT_MAX, 1e-40f, -1e-45f, -nan};
  fx->SendMidi({{{0x90, 48, 100}, 0}, {{0x90, 55, 100}, 0}, {{0x90, 64, 100}, 0}});
  std::vector<float> inL, inR, left, right;
  int64_t clock = 0;
  for (int block = 0; block < 3 * 44100 / fx->blockSize; ++block) {
    SineBlock(inL, inR, static_cast<size_t>(fx->blockSize), clock, 440.0, 0.5f);
    if (block % 2)
      for (size_t i = 0; i < inL.size(); ++i) {
        inL[i] = bad[(i / 3) % std::size(bad)];
        inR[i] = bad[(i / 5) % std::size(bad)];
      }
    fx->ProcessReplacing(fx->blockSize, inL, inR, left, right);
    clock += fx->blockSize;
    for (size_t i = 0; i < left.size(); ++i)
      ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "block " << block << " sample " << i;
  }
  const double after = ToneLevel(*fx, clock, 44100, 440.0, 0.5f);
  EXPECT_GT(after, 0.002);
}

}  // namespace
}  // namespace halvo::test
