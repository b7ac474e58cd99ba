// The synthesizer as the host of its two effect units: creation with the
// start-up bank, the callback the units call, the road of a unit parameter in
// both directions, the vendor requests, the bypass countdown and the program
// hand-over.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "FxHostingRig.h"
#include "FxHostingUnitAccess.h"

namespace halvo::test {
namespace {

using pelm::synth::SynthPluginBase;

// Short alias for the opcode counted on the host's call record.
constexpr int kAutomate = audioMasterAutomate;

class FxHostingTest : public HostingTest {
 protected:
  // Calls the synthesizer's unit callback exactly as the unit in slot `unit` would, identified by
  // that unit's AEffect.
  VstIntPtr Callback(int unit, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return SynthPluginBase::FxUnitHostCallback(plugin->UnitEffect(unit), opcode, index, value, ptr, opt);
  }
  // Vendor requests carry the command number in the index argument.
  VstIntPtr Vendor(int unit, VstInt32 command, VstIntPtr value = 0, void* ptr = nullptr) {
    return Callback(unit, audioMasterVendorSpecific, command, value, ptr, 0.0f);
  }
  // The folder the units read their start-up bank from at creation, under the sandbox home.
  std::string StartupBankPath() const { return m_home + "/common/PELM/Halvo/Effects/Ostrel.fxb"; }
};

TEST_F(FxHostingTest, TheCallbackAnswersForTheSynthesizer) {
  Host().timeInfo = VstTimeInfo{};
  Open();
  // The fractional rate 48000.7 comes back to the unit as the integer 48000, and block size 333 as
  // given.
  host->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.7f);
  host->Dispatch(effSetBlockSize, 0, 333);
  EXPECT_EQ(Callback(0, audioMasterGetSampleRate), 48000);
  EXPECT_EQ(Callback(1, audioMasterGetBlockSize), 333);
  EXPECT_EQ(Callback(0, audioMasterGetVendorVersion), 0x02030000);
  EXPECT_EQ(Callback(0, audioMasterVersion), 2400);
  EXPECT_EQ(Callback(1, audioMasterCurrentId), 0x5A574453);
  char text[64] = {};
  Callback(0, audioMasterGetVendorString, 0, 0, text);
  EXPECT_STREQ(text, "PELM");
  Callback(1, audioMasterGetProductString, 0, 0, text);
  EXPECT_STREQ(text, "Halvo");

  // The time information is the real host's own answer.
  const VstIntPtr time = Callback(0, audioMasterGetTime, 0, kVstTempoValid);
  EXPECT_NE(time, 0);
  EXPECT_EQ(reinterpret_cast<VstTimeInfo*>(time), plugin->getTimeInfo(kVstTempoValid));

  // The listed opcodes and the unknown opcode 99 all answer 0, whatever arguments they carry.
  for (VstInt32 opcode : std::initializer_list<VstInt32>{audioMasterIdle, audioMasterWantMidi, audioMasterProcessEvents, audioMasterCanDo,
                          audioMasterSizeWindow, audioMasterUpdateDisplay, 99}) {
    SCOPED_TRACE(opcode);
    EXPECT_EQ(Callback(0, opcode, 1, 1, text, 1.0f), 0);
  }
}

TEST_F(FxHostingTest, TheUnitsSeeTheSynthesizerAsTheirHost) {
  Host().productString = "Live";  // the unit would stop its display updates for this host
  Open();
  for (int unit = 0; unit < 2; ++unit) {
    char product[256] = {};
    EXPECT_TRUE(plugin->Unit(unit).getHostProductString(product));
    EXPECT_STREQ(product, "Halvo");
    // resvd1 of each unit carries the synthesizer object itself.
    EXPECT_EQ(plugin->UnitEffect(unit)->resvd1, reinterpret_cast<VstIntPtr>(plugin));
  }
  // Both slots hold real units; the editors reach them, and nothing beyond.
  EXPECT_NE(plugin->GetFxUnitObject(0), nullptr);
  EXPECT_NE(plugin->GetFxUnitObject(1), nullptr);
  // Only slots 0 and 1 exist; any other index throws.
  EXPECT_THROW(plugin->GetFxUnitObject(2), std::out_of_range);
  EXPECT_THROW(plugin->GetFxUnitObject(-1), std::out_of_range);
}

TEST_F(FxHostingTest, AUnitEditorKnobReachesTheHostOnceAsItsHostIndex) {
  Open();
  AudioEffectX& unit2 = plugin->Unit(1);
  // One begin, set and end from unit 2 must reach the host as one automation of 160 + 33 = 193,
  // bracketed by one begin and one end.
  unit2.beginEdit(33);
  unit2.setParameterAutomated(33, 0.25f);
  unit2.endEdit(33);

  EXPECT_EQ(host->Automations(), (std::vector<std::pair<VstInt32, float>>{{193, 0.25f}}));
  EXPECT_EQ(CountHostCalls(audioMasterBeginEdit, 193), 1u);
  EXPECT_EQ(CountHostCalls(audioMasterEndEdit, 193), 1u);
  EXPECT_EQ(unit2.getParameter(33), 0.25f);
  // The value is mirrored into the program record and into the host-visible parameter, and host
  // index 193 is shown in the editor.
  EXPECT_EQ(plugin->Record(1).param[33], 0.25f);
  EXPECT_EQ(host->GetParameter(193), 0.25f);
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().shown), std::vector<int32_t>{193});

  // Unit 1's knob goes to 96 + i; a parameter the host may not automate is
  // still recorded and reported, but its value is not shown.
  plugin->Unit(0).setParameterAutomated(4, 3.0f / 12.0f);
  EXPECT_EQ(host->Automations().back(), (std::pair<VstInt32, float>{100, 3.0f / 12.0f}));
  EXPECT_EQ(plugin->Record(0).param[4], 3.0f / 12.0f);
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().shown), std::vector<int32_t>{-1});
}

TEST_F(FxHostingTest, HostParametersReachTheUnitWithoutComingBack) {
  Open();
  // Host 101 is unit 1 parameter 96 + 5 and host 193 is unit 2 parameter 160 + 33. Setting them
  // must not echo back as automation.
  host->SetParameter(101, 0.75f);  // unit 1, Dry/Wet DMod amount
  host->SetParameter(160 + 33, 0.125f);
  EXPECT_EQ(plugin->Unit(0).getParameter(5), 0.75f);
  EXPECT_EQ(plugin->Unit(1).getParameter(33), 0.125f);
  EXPECT_EQ(host->GetParameter(101), 0.75f);
  EXPECT_EQ(host->GetParameter(193), 0.125f);
  EXPECT_EQ(host->CountCalls(kAutomate), 0u);

  // The gate of the host's setParameter: unit parameter 4 (a DMod source) is not
  // a host parameter, so host index 100 changes nothing.
  const float before = plugin->Unit(0).getParameter(4);
  host->SetParameter(100, 0.5f);
  EXPECT_EQ(plugin->Unit(0).getParameter(4), before);
}

TEST_F(FxHostingTest, AProgramLoadTellsEachUnitItsSlot) {
  // Opening without starting lets the records be set before Start runs the program load.
  Open(false);
  plugin->Record(0).param[13] = 1.0f;  // whatever the record says
  plugin->Record(1).param[13] = 0.0f;
  host->Start();
  // After the load each unit's parameter 13 holds its slot index, 0 and 1, overwriting the 1 and 0
  // written above, and the saved program chunk shows the same.
  EXPECT_EQ(plugin->Record(0).param[13], 0.0f);
  EXPECT_EQ(plugin->Record(1).param[13], 1.0f);
  EXPECT_EQ(plugin->Unit(0).getParameter(13), 0.0f);
  EXPECT_EQ(plugin->Unit(1).getParameter(13), 1.0f);
  const std::vector<uint8_t> chunk = host->GetChunk(true);
  ASSERT_EQ(chunk.size(), pelm::synth::kProgramRecordSize);
  pelm::synth::ProgramRecord program;
  std::memcpy(&program, chunk.data(), sizeof program);
  EXPECT_EQ(program.fx1.param[13], 0.0f);
  EXPECT_EQ(program.fx2.param[13], 1.0f);
}

TEST_F(FxHostingTest, AProgramSwitchesEachUnitOnOrOff) {
  Open();
  plugin->Record(0).param[0] = 1.0f;
  plugin->Record(1).param[0] = 0.0f;
  // The test holds the plug-in's lock while the programs are loaded into the units.
  pelm::synth::PluginLock lock(plugin->GetMutex());
  plugin->LoadFxProgramsIntoUnits();
  // A record value of 1 in parameter 0 leaves unit 0 stopped; 0 leaves unit 2 running.
  EXPECT_FALSE(plugin->IsFxUnitRunning(0));
  EXPECT_TRUE(plugin->IsFxUnitRunning(1));
  EXPECT_EQ(plugin->Unit(0).getParameter(0), 1.0f);
}

TEST_F(FxHostingTest, VendorCommandZeroCapturesOnlyANewEffectType) {
  Open();
  const uint32_t current = plugin->Record(0).effectId;
  ASSERT_EQ(current, UnitEffectId(plugin->UnitEffect(0)));
  // A change the record does not know yet.
  plugin->GetFxUnit(0)->SetParameterAt(33, 0.5f, 0);
  ASSERT_NE(plugin->Record(0).param[33], 0.5f);

  // Reporting the type the record already has returns 0 and captures nothing.
  EXPECT_EQ(Vendor(0, 0, current), 0);
  EXPECT_NE(plugin->Record(0).param[33], 0.5f);

  const uint32_t other = EffectIdOfType(12);
  // A different type is echoed back, and the unit's whole program, including parameter 33, is
  // copied into the record.
  EXPECT_EQ(Vendor(0, 0, other), static_cast<VstIntPtr>(other));
  EXPECT_EQ(plugin->Record(0).effectId, UnitEffectId(plugin->UnitEffect(0)));  // the whole program was captured
  EXPECT_EQ(plugin->Record(0).param[33], 0.5f);
}

TEST_F(FxHostingTest, ATypeChosenInTheUnitEditorIsRecordedAndMarksTheProgramEdited) {
  Open();
  ASSERT_FALSE(plugin->IsModified());
  MarkEffectChosenByUser(plugin->UnitEffect(1));
  // After the user-choice mark, parameter 15 at 12/21 selects type 12; unit 2 reports it to the
  // host as 160 + 15 = 175.
  plugin->Unit(1).setParameterAutomated(15, 12.0f / 21.0f);
  EXPECT_EQ(UnitEffectId(plugin->UnitEffect(1)), EffectIdOfType(12));
  EXPECT_EQ(plugin->Record(1).effectId, EffectIdOfType(12));
  EXPECT_EQ(plugin->Record(1).param[15], 12.0f / 21.0f);
  EXPECT_TRUE(plugin->IsModified());
  // Exactly one modified indication is sent for the edit.
  EXPECT_EQ(plugin->Editor().Take(plugin->Editor().modifiedIndicators), std::vector<bool>{true});
  EXPECT_EQ(host->Automations(), (std::vector<std::pair<VstInt32, float>>{{175, 12.0f / 21.0f}}));
}

TEST_F(FxHostingTest, ATypeChangeLoadsItsOnSwitchAndTheSlotFollows) {
  Open();
  // Host 96 is unit 1 parameter 0; a whole 1 stops the slot.
  host->SetParameter(96, 1.0f);
  ASSERT_FALSE(plugin->IsFxUnitRunning(0));
  // The new type's defaults switch the unit on; the slot must run again.
  plugin->Unit(0).setParameterAutomated(15, 14.0f / 21.0f);
  // Type 14 via parameter 15 loads defaults with parameter 0 at 0, so the slot runs again and its
  // pending reset is cancelled (-1).
  EXPECT_EQ(plugin->Unit(0).getParameter(0), 0.0f);
  EXPECT_EQ(plugin->Record(0).param[0], 0.0f);
  EXPECT_TRUE(plugin->IsFxUnitRunning(0));
  EXPECT_EQ(plugin->GetFxUnitResetCountdown(0), -1);
}

TEST_F(FxHostingTest, VendorCommandOneShowsOrHidesTheValueToolTip) {
  Open();
  HostingEditor& editor = plugin->Editor();
  const pelm::synth::FxSlotRect slot1 = editor.GetFxSlotRect(1);
  // Unit 1 parameters -1, 4 and 9 and unit 2 parameters 13 and 31 show nothing and place no tip.
  // The rest show base + parameter, for example 96 + 63 = 159 and 160 + 18 = 178.
  const struct {
    int unit;
    VstIntPtr param;
    int32_t shown;
    bool placed;
  } rows[] = {
      {0, -1, -1, false}, {0, 4, -1, false},  {0, 9, -1, false},   {1, 13, -1, false},   {1, 31, -1, false},
      {0, 0, 96, true},   {0, 10, 106, true}, {1, 18, 178, true},  {1, 33, 193, true},   {0, 63, 159, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.param);
    int32_t point[2] = {10, 200};
    EXPECT_EQ(Vendor(row.unit, 1, row.param, point), 0);
    EXPECT_EQ(editor.Take(editor.shown), std::vector<int32_t>{row.shown});
    const auto tips = editor.Take(editor.toolTips);
    EXPECT_EQ(tips.size(), row.placed ? 1u : 0u);
    if (row.placed && row.unit == 1) {
      // For unit 2 the tip lands at the given x plus the slot's left edge, and 80 above the given
      // y of 200 relative to the slot's top.
      EXPECT_EQ(tips[0], (std::pair<int32_t, int32_t>{slot1.left + 10, slot1.top + 120}));
    }
  }
}

TEST_F(FxHostingTest, VendorCommandTwoHidesTheDisplayOfUnitAutomationUntilCleared) {
  Open();
  HostingEditor& editor = plugin->Editor();
  // A non-zero value turns suppression on, and a later command 2 with 0 from either unit turns it
  // off.
  EXPECT_EQ(Vendor(1, 2, 1), 0);
  EXPECT_TRUE(plugin->IsFxValueDisplaySuppressed());
  plugin->Unit(1).setParameterAutomated(33, 0.5f);
  EXPECT_EQ(editor.Take(editor.shown), std::vector<int32_t>{-1});
  EXPECT_EQ(host->Automations().size(), 1u);  // the host still hears it

  Vendor(0, 2, 0);
  plugin->Unit(1).setParameterAutomated(33, 0.6f);
  EXPECT_EQ(editor.Take(editor.shown), std::vector<int32_t>{193});
}

TEST_F(FxHostingTest, OtherVendorCommands) {
  Open();
  HostingEditor& editor = plugin->Editor();
  // Commands 3, 5, 6 and -1 all answer 0, and commands 3 and 5 together cause exactly one editor
  // refresh.
  EXPECT_EQ(Vendor(0, 3, 0), 0);
  EXPECT_EQ(Vendor(0, 5), 0);
  EXPECT_EQ(editor.Take(editor.refreshes).size(), 1u);
  EXPECT_EQ(Vendor(0, 6), 0);
  EXPECT_EQ(Vendor(0, -1), 0);

  // Command 4 copies unit 2's current parameters, here the unrecorded 0.3, into the record and
  // marks the program modified.
  plugin->GetFxUnit(1)->SetParameterAt(40, 0.3f, 0);
  EXPECT_EQ(Vendor(1, 4), 0);
  EXPECT_EQ(plugin->Record(1).param[40], 0.3f);
  EXPECT_TRUE(plugin->IsModified());
}

TEST_F(FxHostingTest, UnitsStartFromTheStartupBank) {
  std::filesystem::create_directories(std::filesystem::path(StartupBankPath()).parent_path());
  // The bank sets global setting 0 to 42 and names a program "From Bank"; both units must load it
  // while the plug-in is created.
  ASSERT_TRUE(WriteUnitBankFile(StartupBankPath(), 42, "From Bank"));
  Open();
  for (int unit = 0; unit < 2; ++unit) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(plugin->GetFxUnit(unit)->GetGlobalSetting(0), 42);
    char name[64] = {};
    plugin->Unit(unit).getProgramNameIndexed(0, 5, name);
    EXPECT_STREQ(name, "From Bank");
  }
}

TEST_F(FxHostingTest, ADamagedStartupBankLeavesTheDefaults) {
  std::filesystem::create_directories(std::filesystem::path(StartupBankPath()).parent_path());
  ASSERT_TRUE(WriteUnitBankFile(StartupBankPath(), 42, "From Bank"));
  {
    // Keep the header, cut the chunk short.
    std::filesystem::resize_file(StartupBankPath(), 160 + 1000);
  }
  Open();
  for (int unit = 0; unit < 2; ++unit) {
    EXPECT_EQ(plugin->GetFxUnit(unit)->GetGlobalSetting(0), 1);
    char name[64] = {};
    plugin->Unit(unit).getProgramNameIndexed(0, 5, name);
    EXPECT_STREQ(name, "Init Program");
  }
}

TEST_F(FxHostingTest, SampleRateSuspendAndResumeReachTheUnits) {
  Open();
  host->Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  EXPECT_EQ(plugin->Unit(0).getSampleRate(), 96000.0f);
  EXPECT_EQ(plugin->Unit(1).getSampleRate(), 96000.0f);
  // A request of 4000 reaches the unit as 8000.
  host->Dispatch(effSetSampleRate, 0, 0, nullptr, 4000.0f);
  EXPECT_EQ(plugin->Unit(1).getSampleRate(), 8000.0f);
  host->Stop();
  host->Start();  // the units' resume runs under the plug-in's lock without taking it again
  // Four blocks after the restart must render only finite samples.
  Render(4);
  for (float v : left) EXPECT_TRUE(std::isfinite(v));
}

// --- the bypass switch, with counting stand-ins ---

class FxBypassTest : public HostingTest {
 protected:
  // The config is set before Open because the plug-in reads it in its constructor. Unit 0's count
  // is cleared after Start so only the test's blocks are counted.
  void OpenWithStubs(double rate = 44100.0) {
    g_hostingConfig.stubUnits = true;
    Open(true, rate);
    plugin->Stub(0).processed = 0;
  }
};

TEST_F(FxBypassTest, BypassRunsTheUnitThroughItsFadeThenStopsAndResetsIt) {
  OpenWithStubs();
  ResetCountingFxUnit& unit = plugin->Stub(0);
  host->SetParameter(96, 1.0f);
  EXPECT_FALSE(plugin->IsFxUnitRunning(0));
  EXPECT_EQ(plugin->GetFxUnitResetCountdown(0), 1312);  // 30 ms = 1323 in whole sixteens
  EXPECT_EQ(unit.peakClears, 1);

  // Five 256-frame blocks reach frame 1280, still short of 1312.
  Render(5);  // 1280 samples: the fade still runs
  EXPECT_EQ(unit.processed, 5);
  EXPECT_EQ(unit.resets, 0);
  // The sixth block reaches frame 1536, past 1312, so it is still processed and the reset follows;
  // the next four blocks do not process unit 0.
  Render(1);  // the block that passes 1312 is processed, then the DSP is reset
  EXPECT_EQ(unit.processed, 6);
  EXPECT_EQ(unit.resets, 1);
  EXPECT_EQ(plugin->GetFxUnitResetCountdown(0), -1);
  Render(4);
  EXPECT_EQ(unit.resets, 1);
  EXPECT_EQ(unit.processed, 6);
  EXPECT_GT(plugin->Stub(1).processed, 0);  // the other slot runs on
}

TEST_F(FxBypassTest, SwitchingOnBeforeTheCountdownEndsCancelsTheReset) {
  OpenWithStubs();
  ResetCountingFxUnit& unit = plugin->Stub(0);
  host->SetParameter(96, 1.0f);
  // Two 250-frame blocks stop at frame 500, well inside the 1312-frame countdown.
  Render(2, 250);  // frame 500
  host->SetParameter(96, 0.0f);
  EXPECT_TRUE(plugin->IsFxUnitRunning(0));
  EXPECT_EQ(plugin->GetFxUnitResetCountdown(0), -1);
  Render(8);
  EXPECT_EQ(unit.resets, 0);
  // All ten blocks, two before and eight after switching back on, are processed.
  EXPECT_EQ(unit.processed, 10);  // through the fade and on
}

TEST_F(FxBypassTest, OnlyAWholeOneBypasses) {
  OpenWithStubs(48000.0);
  // 0.99 leaves unit 1 running; host 160 is unit 2's parameter 0.
  host->SetParameter(96, 0.99f);
  EXPECT_TRUE(plugin->IsFxUnitRunning(0));
  host->SetParameter(160, 1.0f);
  EXPECT_FALSE(plugin->IsFxUnitRunning(1));
  // At 48000 Hz, 30 ms is 1440 frames, already a whole number of sixteens.
  EXPECT_EQ(plugin->GetFxUnitResetCountdown(1), 1440);
}

}  // namespace
}  // namespace halvo::test
