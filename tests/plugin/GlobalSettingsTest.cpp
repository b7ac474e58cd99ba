// Global settings on the plug-in object: tuning into the engine, the
// controller slots shared with the effect units, the controller map, the
// modulation generator's tempo, the external modulation values and the
// panel-scale text command.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "FxHostingRig.h"
#include "engine/ParamQuantise.h"
#include "plugin/GlobalSettingsTables.h"
#include "plugin/PanelScaleText.h"

namespace halvo::test {
namespace {

using pelm::synth::StepToNorm;

// Maps a cents offset in -99..+99 (199 steps starting at -99) to the normalised value the engine's
// tuning receives.
float CentsNorm(int cents) { return StepToNorm(cents, 199, -99); }
// Maps a controller number 0..127 to the normalised value of a slot's global parameter.
float SlotNorm(int controller) { return StepToNorm(controller, 128, 0); }

class GlobalSettingsTest : public HostingTest {
 protected:
  // Stub units record each global setting and menu text sent to them. Clear then drops whatever
  // Open itself produced.
  void OpenWithStubs() {
    g_hostingConfig.stubUnits = true;
    Open();
    Clear();
  }
  // Empties the engine spy, the stub records (only when stubs are in use) and both editor queues,
  // so later checks see only new calls. The Take results are discarded here; they are called only
  // to drain the queues.
  void Clear() {
    plugin->Spy().calls.clear();
    for (int k = 0; k < 2 && g_hostingConfig.stubUnits; ++k) {
      plugin->Stub(k).settings.clear();
      plugin->Stub(k).menuTexts.clear();
    }
    plugin->Editor().Take(plugin->Editor().globals);
    plugin->Editor().Take(plugin->Editor().assignments);
  }
  std::string Text(int index, int maxLen = 32) {
    char text[65];
    // 64 '#' characters mark untouched bytes, so a call that writes nothing reads back as 64 '#'.
    std::memset(text, '#', 64);
    text[64] = '\0';
    plugin->FormatGlobalParam(index, text, maxLen);
    return text;
  }
  // The last value the engine's tuning received for an index; NaN when none.
  float LastTuning(int32_t index) {
    float value = std::nanf("");
    for (const EngineCall& c : plugin->Spy().Calls("SetTuning"))
      if (c.a == index) value = c.value;
    return value;
  }
};

// Out-of-range input is clamped before it is stored: 7.0 becomes 1.0, shown as 460.00. The editor
// receives both stored values in order.
TEST_F(GlobalSettingsTest, MasterTuneIsShownInHertz) {
  OpenWithStubs();
  plugin->SetGlobalParam(0, 0.5f);
  EXPECT_EQ(Text(0), "440.00");
  EXPECT_EQ(LastTuning(0), 0.5f);
  plugin->SetGlobalParam(0, 7.0f);  // clamped
  EXPECT_EQ(Text(0), "460.00");
  EXPECT_EQ(plugin->GetGlobalParam(0), 1.0f);
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().globals),
            (std::vector<std::pair<int32_t, float>>{{0, 0.5f}, {0, 1.0f}}));
}

// Tuning index 2+n is note n counted from C. With the key on D, the Pure Major row is rotated by
// two notes: E (degree 2) gets +4 and F# (degree 4) gets -14.
TEST_F(GlobalSettingsTest, PureScalesAreTunedOnTheKey) {
  OpenWithStubs();
  plugin->SetGlobalParam(1, StepToNorm(1, 16, 0));  // "Pure Major"
  plugin->SetGlobalParam(30, 2.0f / 11.0f);         // D
  EXPECT_EQ(Text(1), "Pure Major");
  EXPECT_EQ(Text(30), "D ");
  EXPECT_FLOAT_EQ(LastTuning(2 + 2), CentsNorm(0));     // D
  EXPECT_FLOAT_EQ(LastTuning(2 + 4), CentsNorm(4));     // E
  EXPECT_FLOAT_EQ(LastTuning(2 + 6), CentsNorm(-14));   // F#
  // The editor hears the notes as they are tuned; the offset texts show the stored row.
  EXPECT_EQ(Text(2 + 4), "-14");
}

// Under a non-user scale an offset write is dropped entirely: the value is unchanged, the engine
// gets no tuning call and the editor gets no notice.
TEST_F(GlobalSettingsTest, OnlyUserScalesTakeOffsets) {
  OpenWithStubs();
  plugin->SetGlobalParam(1, StepToNorm(2, 16, 0));  // "Pure Minor"
  Clear();
  const float before = plugin->GetGlobalParam(7);
  plugin->SetGlobalParam(7, 1.0f);
  EXPECT_EQ(plugin->GetGlobalParam(7), before);
  EXPECT_TRUE(plugin->Spy().Calls("SetTuning").empty());
  EXPECT_TRUE(plugin->Editor().Take(plugin->Editor().globals).empty());

  plugin->SetGlobalParam(1, StepToNorm(3, 16, 0));  // "User 1"
  EXPECT_EQ(Text(1), "User 1");
  plugin->SetGlobalParam(7, 1.0f);
  // Scale step 3 (User 1) owns row 3 of scaleOffsets, and index 7 is note 7-2 = 5. So 1.0 stores
  // +99 and 0.0 stores -99.
  EXPECT_EQ(plugin->GetGlobalBlock().scaleOffsets[3][5], 99);
  EXPECT_EQ(Text(7), "+99");
  EXPECT_EQ(LastTuning(7), 1.0f);
  plugin->SetGlobalParam(7, 0.0f);
  EXPECT_EQ(plugin->GetGlobalBlock().scaleOffsets[3][5], -99);
  EXPECT_EQ(Text(7), "-99");
  EXPECT_EQ(LastTuning(7), 0.0f);
}

TEST_F(GlobalSettingsTest, SwitchesPolarityKeyAndTheUnusedIndex) {
  OpenWithStubs();
  const struct {
    int index;
    float value;
    float stored;
    const char* text;
  } rows[] = {
      {14, 1.0f, 1.0f, "DIS"},  {15, 0.2f, 0.2f, "ENA"},  {21, 0.5f, 0.5f, "DIS"},
      {26, 0.7f, 1.0f, "+-"},   {29, 0.1f, 0.0f, "+ "},   {30, 0.2f, 2.0f / 11.0f, "D "},
  };
  // Polarity values round to 0 or 1 (0.7 gives 1, 0.1 gives 0). The key snaps to twelfths of the
  // range it covers: 0.2 becomes 2/11, which is D.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    plugin->SetGlobalParam(row.index, row.value);
    EXPECT_FLOAT_EQ(plugin->GetGlobalParam(row.index), row.stored);
    EXPECT_EQ(Text(row.index), row.text);
  }
  // Index 31 is counted but unused, while 32 and -1 lie outside the 32 parameters. None of them
  // stores anything, and reads of them return 0.
  plugin->SetGlobalParam(31, 1.0f);
  plugin->SetGlobalParam(32, 1.0f);
  plugin->SetGlobalParam(-1, 1.0f);
  EXPECT_EQ(plugin->GetGlobalParam(31), 0.0f);
  EXPECT_EQ(plugin->GetGlobalParam(40), 0.0f);
  EXPECT_EQ(Text(31), std::string(64, '#'));  // nothing written
  EXPECT_EQ(pelm::synth::SynthPluginBase::GetGlobalParamCount(), 32);
}

// Slot parameters are global indices 22..25. Giving controller 1 to slot 2 first takes it from
// slot 0, which drops to 127 ("No Assign"), so each controller feeds at most one slot.
TEST_F(GlobalSettingsTest, AControllerFeedsOneSlotAndBothUnitsFollow) {
  OpenWithStubs();
  ASSERT_EQ(plugin->GetGlobalBlock().modControllers[0].controller, 1);
  plugin->SetGlobalParam(24, SlotNorm(1));
  EXPECT_EQ(plugin->GetGlobalBlock().modControllers[2].controller, 1);
  EXPECT_EQ(plugin->GetGlobalBlock().modControllers[0].controller, 127);
  EXPECT_EQ(Text(22), "No Assign");
  EXPECT_EQ(Text(24), "CC 1:Modulation");
  // With a limit of 15 characters only the short name is shown.
  EXPECT_EQ(Text(24, 15), "Modulation");
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ResetCountingFxUnit& unit = plugin->Stub(k);
    // Slot 0 gives up controller 1 first; each unit keeps its own polarity bits.
    EXPECT_EQ(unit.settings, (std::vector<std::pair<int32_t, int32_t>>{{0, 127}, {2, 0x80 | 1}}));
    EXPECT_EQ(unit.menuTexts, (std::vector<std::pair<int32_t, std::string>>{{0, "No Assign"}, {2, "CC 1:Modulation"}}));
  }
  // Slot changes never reach the engine's tuning indices.
  for (const EngineCall& c : plugin->Spy().Calls("SetTuning")) EXPECT_FALSE(c.a >= 22 && c.a <= 25) << c.a;

  // Controllers above 95 are stored as 127 and read back as 1.0.
  plugin->SetGlobalParam(23, SlotNorm(100));  // above 95: none
  EXPECT_EQ(plugin->GetGlobalBlock().modControllers[1].controller, 127);
  EXPECT_EQ(plugin->GetGlobalParam(23), 1.0f);
}

TEST_F(GlobalSettingsTest, PolarityReachesTheUnitsWithTheirController) {
  OpenWithStubs();
  plugin->SetGlobalParam(26, 1.0f);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(plugin->Stub(k).GetGlobalSetting(0), 0x80 | 1);
  plugin->SetGlobalParam(28, 0.0f);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(plugin->Stub(k).GetGlobalSetting(2), 16);
  EXPECT_EQ(plugin->GetGlobalBlock().modControllers[0].bipolar, 1);
  EXPECT_EQ(plugin->GetGlobalBlock().modControllers[2].bipolar, 0);
}

// Controller 30 starts on parameter 7 and controller 12 on parameter 9. Moving parameter 7 to
// controller 12 first notifies that parameter 9 lost 12, then that 7 lost 30, then that 7 gained
// 12.
TEST_F(GlobalSettingsTest, ReassigningAControllerNotifiesInOrder) {
  OpenWithStubs();
  plugin->SetParamOfController(30, 7);
  plugin->SetParamOfController(12, 9);
  Clear();
  plugin->AssignController(7, 12);
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().assignments),
            (std::vector<std::pair<int32_t, int32_t>>{{9, 255}, {7, 255}, {7, 12}}));
  EXPECT_EQ(plugin->GetParamOfController(12), 7);
  EXPECT_EQ(plugin->GetParamOfController(30), 255);
  EXPECT_EQ(plugin->FindControllerOfParam(7), 12);
  // -1 is returned when no controller is mapped, including for a negative index.
  EXPECT_EQ(plugin->FindControllerOfParam(224), -1);
  EXPECT_EQ(plugin->FindControllerOfParam(-3), -1);

  // "None" clears the parameter's controllers; other numbers above 95 change nothing.
  plugin->AssignController(7, 100);
  EXPECT_EQ(plugin->GetParamOfController(12), 7);
  EXPECT_TRUE(plugin->Editor().Take(plugin->Editor().assignments).empty());
  plugin->AssignController(7, 255);
  EXPECT_EQ(plugin->GetParamOfController(12), 255);
  EXPECT_EQ(plugin->FindControllerOfParam(7), -1);
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().assignments), (std::vector<std::pair<int32_t, int32_t>>{{7, 255}}));
  plugin->AssignController(7, 255);  // nothing to clear: the editor still shows "--"
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().assignments), (std::vector<std::pair<int32_t, int32_t>>{{7, 255}}));
}

// Parameter 230 is not accepted, so controller 5 is left at 255. Mapping parameter 40 to
// controller 3 clears controller 95. Controller 96 lies outside the map and reads -1.
TEST_F(GlobalSettingsTest, ControllerMapEntries) {
  OpenWithStubs();
  plugin->SetParamOfController(5, 230);
  EXPECT_EQ(plugin->GetParamOfController(5), 255);
  plugin->SetParamOfController(95, 40);
  EXPECT_EQ(plugin->GetParamOfController(95), 40);
  plugin->SetParamOfController(3, 40);  // a parameter has one controller
  EXPECT_EQ(plugin->GetParamOfController(95), 255);
  EXPECT_EQ(plugin->GetParamOfController(3), 40);
  plugin->SetParamOfController(96, 41);
  EXPECT_EQ(plugin->FindControllerOfParam(41), -1);
  EXPECT_EQ(plugin->GetParamOfController(96), -1);
  EXPECT_EQ(plugin->GetParamOfController(-1), -1);
}

TEST_F(GlobalSettingsTest, ControllerNames) {
  OpenWithStubs();
  const struct {
    int controller;
    const char* longName;
    const char* shortName;
  } rows[] = {{7, "CC 7:Volume", "Volume"},
              {64, "CC64:Damper Pedal", "Damper"},
              {31, "CC31", "CC31"},
              {127, "No Assign", "No Assign"},
              {128 + 7, "CC 7:Volume", "Volume"}};
  // Named controllers read "CC n:Name" with a short form of the name alone. Unnamed ones read
  // "CCnn", and 127 reads "No Assign". 128+7 names the same as 7, so the top bit is ignored.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.controller);
    char text[32] = {};
    plugin->GetControlChangeName(row.controller, text, sizeof text);
    EXPECT_STREQ(text, row.longName);
    plugin->GetControlChangeShortName(row.controller, text, sizeof text);
    EXPECT_STREQ(text, row.shortName);
  }
  char scale[32] = "untouched";
  // Scale 16 is out of range and leaves the buffer as it was. Scale 15 counts on from step 3 =
  // User 1, giving User 13.
  plugin->GetScaleName(16, scale, sizeof scale);
  EXPECT_STREQ(scale, "untouched");
  plugin->GetScaleName(15, scale, sizeof scale);
  EXPECT_STREQ(scale, "User 13");
  char id[8];
  EXPECT_EQ(plugin->GetVendorId(id), 1);
  EXPECT_EQ(std::memcmp(id, "PELM\0\0\0\0", 8), 0);
}

// At 48 kHz and 120 bpm a whole note is 4 beats = 2 s = 96000 samples, and the sync rate is its
// reciprocal. 500 bpm is clamped to 400, giving 96000*120/400 = 28800 samples.
TEST_F(GlobalSettingsTest, TempoIsClampedAndSetsTheMgPeriod) {
  g_hostingConfig.stubUnits = true;
  Open(true, 48000.0);
  host->SetParameter(58, 0.0f);  // MG Base Note: the whole note
  host->SetParameter(59, 1.0f);  // MG Times: 1
  plugin->Spy().calls.clear();
  plugin->ApplyTempo(120.0f);
  EXPECT_FLOAT_EQ(plugin->GetMgSyncPeriod(), 96000.0f);
  ASSERT_FALSE(plugin->Spy().Calls("SetMgSyncRate").empty());
  EXPECT_FLOAT_EQ(plugin->Spy().Calls("SetMgSyncRate").back().value, 1.0f / 96000.0f);
  plugin->ApplyTempo(500.0f);  // runs as 400
  EXPECT_FLOAT_EQ(plugin->GetMgSyncPeriod(), 96000.0f * 120.0f / 400.0f);
}

TEST_F(GlobalSettingsTest, ExternalModulationValuesFollowTheirSources) {
  OpenWithStubs();
  // CC1 = 64, channel pressure 100, and pitch bend with LSB 0 and MSB 96.
  host->SendMidi({{{0xB0, 1, 64}, 0}, {{0xD0, 100, 0}, 0}, {{0xE0, 0, 96}, 0}});
  const float wheel = StepToNorm(63, 127, 0);
  const struct {
    int source;
    bool bipolar;
    int slotController;
    float expected;
  } rows[] = {
      {0, false, 1, 0.5f},
      {3, false, 1, StepToNorm(99, 127, 0)},
      {4, false, 1, StepToNorm(96 * 128 - 1, 16383, 0)},
      {5, false, 1, 0.5f * wheel + 0.5f},
      {5, true, 1, wheel},
      {5, false, 7, 0.5f},  // only controller 1 is followed here
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    plugin->SetGlobalParam(22, SlotNorm(row.slotController));
    plugin->SetGlobalParam(26, row.bipolar ? 1.0f : 0.0f);
    plugin->SetSynthParam(42, StepToNorm(row.source, 15, 0), 0);
    plugin->Spy().calls.clear();
    plugin->RefreshExtModValues(0);
    const auto calls = plugin->Spy().Calls("SetExtModValue");
    // Each refresh sends exactly two external modulation values, and index 0 comes first.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].a, 0);
    EXPECT_FLOAT_EQ(calls[0].value, row.expected);
  }
}

// Writes made straight into the global block reach the engine and units only through
// ResendGlobalSettings. Note 4 of User 1 gets +25 while note 0 stays at 0, and slot 1 on bipolar
// controller 7 sends 0x80|7.
TEST_F(GlobalSettingsTest, ALoadedGlobalBlockIsSentAgain) {
  OpenWithStubs();
  pelm::synth::GlobalBlock& global = plugin->GetGlobalBlock();
  global.masterTune = 0.75f;
  global.scale = StepToNorm(3, 16, 0);
  global.scaleOffsets[3][4] = 25;
  global.modControllers[1] = {7, 1, {0, 0}};
  plugin->ResendGlobalSettings();
  EXPECT_EQ(LastTuning(0), 0.75f);
  EXPECT_FLOAT_EQ(LastTuning(2 + 4), CentsNorm(25));
  EXPECT_FLOAT_EQ(LastTuning(2 + 0), CentsNorm(0));
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(plugin->Stub(k).GetGlobalSetting(1), 0x80 | 7);
    // Slot 3's menu text is the last one sent by the resend.
    EXPECT_EQ(plugin->Stub(k).menuTexts.back(), (std::pair<int32_t, std::string>{3, "CC17"}));
  }
}

// Slot 3 (index 25) on controller 74 with polarity 0 reaches both real units as plain 74. After a
// direct write and a resend it becomes 0x80|11.
TEST_F(GlobalSettingsTest, RealUnitsTakeTheSlotsAndTheirPolarity) {
  Open();
  plugin->SetGlobalParam(25, SlotNorm(74));
  plugin->SetGlobalParam(29, 0.0f);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(plugin->GetFxUnit(k)->GetGlobalSetting(3), 74);
  plugin->GetGlobalBlock().modControllers[3] = {11, 1, {0, 0}};
  plugin->ResendGlobalSettings();
  for (int k = 0; k < 2; ++k) EXPECT_EQ(plugin->GetFxUnit(k)->GetGlobalSetting(3), 0x80 | 11);
}

TEST_F(GlobalSettingsTest, ShownNumbersPassTheDisplayHook) {
  g_hostingConfig.doubledDisplay = true;
  OpenWithStubs();
  plugin->SetGlobalParam(0, 0.5f);
  EXPECT_EQ(Text(0), "880.00");
  pelm::synth::ParamTextRecord record{1.0f, 24, {}};
  EXPECT_EQ(plugin->ConvertParamText(3, 5, &record), 1);
  EXPECT_STREQ(record.text, "+24.00");
  char text[32] = {};
  plugin->ParamValueToText(5, 1.0f, text, 24);
  EXPECT_STREQ(text, "+24.00");
}

TEST_F(GlobalSettingsTest, PanelScaleTextCommand) {
  OpenWithStubs();
  const struct {
    int index;
    float value;
    const char* text;
  } rows[] = {{0, 0.5f, "Saw"}, {0, 1.0f, "Noise"}, {5, 0.5f, "  0.00"}, {5, 1.0f, "+12.00"}, {37, 0.5f, "ON"},
              {40, 0.5f, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    pelm::synth::ParamTextRecord record{row.value, 24, {}};
    EXPECT_EQ(plugin->ConvertParamText(3, row.index, &record), 1);
    EXPECT_STREQ(record.text, row.text);
  }
  // Command 4 parses text into a value. Parameter 5 spans -12..+12 (0.5 gives 0.00, 1.0 gives
  // +12.00), so -6 parses to 0.25.
  pelm::synth::ParamTextRecord record{0.0f, 24, "-6"};
  EXPECT_EQ(plugin->ConvertParamText(4, 5, &record), 1);
  EXPECT_FLOAT_EQ(record.value, 0.25f);
  std::strcpy(record.text, "untouched");
  EXPECT_EQ(plugin->ConvertParamText(3, 300, &record), 1);
  EXPECT_STREQ(record.text, "untouched");
  // Commands other than 3 and 4 return 0.
  EXPECT_EQ(plugin->ConvertParamText(5, 0, &record), 0);
  record.value = 0.5f;
  record.maxLen = 1000;  // bounded by the record's own text
  EXPECT_EQ(plugin->ConvertParamText(3, 0, &record), 1);
  EXPECT_STREQ(record.text, "Saw");

  // External modulation sources 5-8 are named by the controller of their slot.
  char text[32] = {};
  // Source 5 is named from slot 0 (index 22), so controller 64's short name appears.
  plugin->SetGlobalParam(22, SlotNorm(64));
  plugin->FormatExtModSource(StepToNorm(5, 15, 0), text);
  EXPECT_STREQ(text, "Damper");
}

}  // namespace
}  // namespace halvo::test
