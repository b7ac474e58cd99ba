// The effect-input edition's plug-in object: names, default bank and the id
// of written files under an ordinary host and under "HalvoHost", its settings
// files in the instrument's settings folder, its input switches, and the
// engine variant names of both editions.

#include <cstring>

#include "EditionRig.h"
#include "plugin/Edition.h"

namespace halvo::test {
namespace {

using namespace pelm::synth::halvo;

TEST_F(EditionTest, NamesDefaultBankAndWrittenFileIdFollowTheHost) {
  struct Row {
    const char* hostProduct;
    const char* name;
    const char* bank;
    const char* writtenId;
  };
  const Row rows[] = {
      {"MiniHost", "HalvoFX", "HalvoFX.fxb", "ZWDE"},
      {"HalvoFXVST3", "HalvoFX", "HalvoFX.fxb", "ZWDE"},
      {"HalvoHost", "Halvo", "Halvo.fxb", "ZWDS"},
      {"HalvoHostX", "HalvoFX", "HalvoFX.fxb", "ZWDE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hostProduct);
    auto host = LinkedEffectInput(row.hostProduct);
    HalvoPlugin& plugin = Object(*host);
    EXPECT_STREQ(plugin.GetPluginName(), row.name);
    EXPECT_EQ(plugin.IsOwnHost(), std::string(row.hostProduct) == "HalvoHost");
    EXPECT_EQ(plugin.GetFileId(), pelm::synth::FourCharCode("ZWDE"));
    char bank[64];
    std::memset(bank, 'x', sizeof bank);
    plugin.GetDefaultBankName(bank, sizeof bank);
    EXPECT_STREQ(bank, row.bank);
    // A buffer too short for the name gets a terminated prefix and nothing past it.
    std::memset(bank, 'x', sizeof bank);
    plugin.GetDefaultBankName(bank, 5);
    EXPECT_STREQ(bank, std::string(row.bank, 4).c_str());
    EXPECT_EQ(bank[5], 'x');

    const fs::path file = environment.root / "written.fxp";
    ASSERT_TRUE(plugin.SaveFxFile(file.c_str(), true, -1, false));
    const std::vector<uint8_t> bytes = FileBytes(file);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), row.writtenId);
    // The effect units are told the same name as the host.
    EXPECT_EQ(host->GetString(effGetProductString), row.name);
  }
}

// Default bank, controller map and global file live in the instrument's
// settings folder; presets and lists in the edition's own product folder.
TEST_F(EditionTest, SettingsGoToTheInstrumentsSettingsFolder) {
  auto host = LinkedEffectInput();
  HalvoPlugin& plugin = Object(*host);
  char path[1024] = {};
  plugin.GetSettingsFolder(path, sizeof path, true);
  const fs::path settings = path;
  EXPECT_EQ(settings.filename(), "Halvo");
  EXPECT_EQ(settings.parent_path().filename(), "PELM");
  plugin.GetDefaultBankPath(path, sizeof path, true);
  EXPECT_EQ(fs::path(path), settings / "HalvoFX.fxb");
  plugin.GetDefaultControllerMapPath(path, sizeof path, true);
  EXPECT_EQ(fs::path(path), settings / "Halvo.cmap");
  EXPECT_EQ(fs::path(plugin.GetGlobalFilePath()), settings / "Halvo.global");
  EXPECT_TRUE(plugin.SaveGlobalFile());
  EXPECT_TRUE(plugin.SaveDefaultControllerMap());
  EXPECT_TRUE(fs::is_regular_file(settings / "Halvo.global"));
  EXPECT_TRUE(fs::is_regular_file(settings / "Halvo.cmap"));
  EXPECT_EQ(fs::path(plugin.GetUserPresetFolder()), documents / "PELM" / "HalvoFX" / "Presets");
}

// Rows 80 and 81 are on/off switches here (the instrument stores them off),
// and the engine follows them.
TEST_F(EditionTest, TheInputSwitchesStoreOnAndOff) {
  auto host = LinkedEffectInput();
  HalvoPlugin& plugin = Object(*host);
  struct Case {
    float value;
    float stored;
  };
  for (VstInt32 row : {80, 81}) {
    EXPECT_EQ(host->GetParameter(row), 1.0f) << "init program, row " << row;
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.49f, 0.0f}, Case{0.5f, 1.0f}, Case{0.8f, 1.0f}}) {
      plugin.SetSynthParamLocked(row, c.value);
      EXPECT_EQ(host->GetParameter(row), c.stored) << "row " << row << " value " << c.value;
      const int32_t engine = row == 80 ? plugin.GetEngine()->ExtAudioInOn() : plugin.GetEngine()->EspAudioInOn();
      EXPECT_EQ(engine, c.stored == 1.0f ? 1 : 0) << "row " << row << " value " << c.value;
    }
  }
}

TEST(EditionDspName, BestInstructionSetOfTheMaskNamesTheVariant) {
  const EditionTraits instrument{false, 0, 0, true, kInstrumentIdentity, {"Halvo", "Halvo"}, {}};
  struct Case {
    int32_t mask;
    const char* instrumentName;
    const char* effectInputName;
  };
  const Case cases[] = {
      {64 | 8 | 4, "HalvoDspSSE3", "HalvoFXDspSSE3"},
      {8 | 4, "HalvoDspSSE2", "HalvoFXDspSSE2"},
      {4, "HalvoDspSSE", "HalvoFXDspSSE"},
      {0x200, "HalvoDspAltivec", "HalvoFXDspAltivec"},
      {0x1 | 0x2 | 0x10, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const char* fx = DspVariantName(BuiltEdition(), c.mask);
    const char* synth = DspVariantName(instrument, c.mask);
    EXPECT_EQ(fx ? std::string(fx) : "none", c.effectInputName ? c.effectInputName : "none");
    EXPECT_EQ(synth ? std::string(synth) : "none", c.instrumentName ? c.instrumentName : "none");
  }
}

}  // namespace
}  // namespace halvo::test
