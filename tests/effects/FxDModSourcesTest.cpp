// MIDI into the unit's dynamic-modulation sources: gates, note values, controllers,
// pressure and bend, the receive switches, the channel-mode controllers and the
// re-send after a change of type.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FxDModFixture.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxRecords.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

using Values = std::vector<float>;

// Binds slots 0 to 3 to the four gate sources, then clears the sent record so each test sees only
// the values its own MIDI produces.
class FxDModGateTest : public FxDModTest {
protected:
    void SetUp() override {
        FxDModTest::SetUp();
        Listen(0, kDModGate1);
        Listen(1, kDModGate1Damper);
        Listen(2, kDModGate2);
        Listen(3, kDModGate2Damper);
        ClearSent();
    }
};

}  // namespace

// Gate 1 opens only on the first held note, but Gate 2 dips to 0.5 and returns to 1.0 on every
// note-on, which is why its record grows by two values per note.
TEST_F(FxDModGateTest, OverlappingNotesRaiseGateOneOnceAndGateTwoOnEveryNote) {
    Midi(0x90, 60, 100);
    EXPECT_EQ(Sent(0), (Values{1.0f}));
    EXPECT_EQ(Sent(2), (Values{0.5f, 1.0f}));
    Midi(0x91, 64, 90);  // the channel is not examined
    EXPECT_EQ(Sent(0), (Values{1.0f}));
    EXPECT_EQ(Sent(2), (Values{0.5f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(Sent(3), (Values{0.5f, 1.0f, 0.5f, 1.0f}));

    // One of the two notes is still held, so neither gate closes yet.
    Midi(0x80, 60, 0);
    EXPECT_EQ(Value(0), 1.0f);
    EXPECT_EQ(Value(2), 1.0f);
    // Velocity 0 is the last release.
    Midi(0x90, 64, 0);
    // Each slot returns to its 0.5 rest, and Gate 1 sends exactly one closing value after its
    // single opening value.
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Value(slot), 0.5f) << "slot " << slot;
    EXPECT_EQ(Sent(0), (Values{1.0f, 0.5f}));
}

// With the damper down, releasing the note closes the plain gates (slots 0 and 2), while the
// damper gates (slots 1 and 3) stay open until the pedal goes up.
TEST_F(FxDModGateTest, DamperHoldsOnlyTheDamperGates) {
    Midi(0xB0, 64, 127);
    Midi(0x90, 60, 100);
    Midi(0x80, 60, 64);
    EXPECT_EQ(Value(0), 0.5f);
    EXPECT_EQ(Value(1), 1.0f);
    EXPECT_EQ(Value(2), 0.5f);
    EXPECT_EQ(Value(3), 1.0f);
    Midi(0xB0, 64, 0);
    EXPECT_EQ(Value(1), 0.5f);
    EXPECT_EQ(Value(3), 0.5f);

    // Lifted while a note is held: the note's release closes them.
    Midi(0xB0, 64, 100);
    Midi(0x90, 62, 100);
    // A pedal value of 10 counts as up, but note 62 is still held, so the damper gate stays at 1.0
    // until that note's release.
    Midi(0xB0, 64, 10);
    EXPECT_EQ(Value(1), 1.0f);
    Midi(0x80, 62, 0);
    EXPECT_EQ(Value(1), 0.5f);
    EXPECT_EQ(Value(3), 0.5f);
}

// Releases of notes that were never held must not count against the held-note tally; otherwise
// note 62 would not open Gate 1, or its release would not close it.
TEST_F(FxDModGateTest, StrayReleasesDoNotSwallowTheNextNote) {
    Midi(0x80, 60, 0);
    Midi(0x80, 61, 0);
    Midi(0x90, 62, 100);
    EXPECT_EQ(Value(0), 1.0f);
    Midi(0x80, 62, 0);
    EXPECT_EQ(Value(0), 0.5f);
}

class FxDModNotesOffTest : public FxDModGateTest, public ::testing::WithParamInterface<uint8_t> {};

// Controllers 120 and 123 empty the held-note list but send nothing, so Gate 1 stays at 1.0 with a
// single value in its record.
TEST_P(FxDModNotesOffTest, ClearsHeldNotesWithoutClosingTheGates) {
    Midi(0x90, 60, 100);
    Midi(0xB0, GetParam(), 0);
    EXPECT_EQ(Value(0), 1.0f);
    EXPECT_EQ(Sent(0), (Values{1.0f}));
    // The held note is forgotten: the next note opens Gate 1 again and its release closes it.
    Midi(0x90, 62, 100);
    EXPECT_EQ(Sent(0), (Values{1.0f, 1.0f}));
    Midi(0x80, 62, 0);
    EXPECT_EQ(Value(0), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(AllSoundAndAllNotesOff, FxDModNotesOffTest, ::testing::Values(120, 123));

// ResetHeldNotes clears the held-note list without sending a value, so Gate 1 stays open until the
// next note's release.
TEST_F(FxDModGateTest, ResetHeldNotesSendsNoGate) {
    Midi(0x90, 60, 100);
    unit->ResetHeldNotes();
    EXPECT_EQ(Value(0), 1.0f);
    Midi(0x90, 61, 100);
    Midi(0x80, 61, 0);
    EXPECT_EQ(Value(0), 0.5f);
}

namespace {

// One source and the MIDI bytes that drive it; cc1Setting is written first so the CC1 rows read
// the intended controller and polarity.
struct ValueCase {
    const char* name;
    int source;
    int cc1Setting;  // global setting 0: controller and bipolar bit
    uint8_t status, data1, data2;
    float expected;
};

class FxDModValueTest : public FxDModTest, public ::testing::WithParamInterface<ValueCase> {};

}  // namespace

// The dry/wet DMod source is set to the same source as slot 0, so both destinations are checked
// against the same expected value.
TEST_P(FxDModValueTest, MidiValueBecomesTheSourceValue) {
    const ValueCase& c = GetParam();
    unit->SetGlobalSetting(0, c.cc1Setting, false);
    Listen(0, c.source);
    unit->SetParameterAt(kFxParamDryWetDModSource, StepToNorm(c.source, 13), 0);
    Midi(c.status, c.data1, c.data2);
    EXPECT_FLOAT_EQ(Value(0), c.expected);
    // The dry/wet slot listens to the same source.
    EXPECT_FLOAT_EQ(unit->GetEditBuffer().param[kFxParamDryWetDModValue], c.expected);
}

// Unipolar controllers and pressure map 0 to 127 onto 0.5 to 1.0, while bipolar ones span 0 to 1
// with 64 at 0.5; bend reads data1 as the low byte and data2 as the high byte, so 0,64 is the
// centre; velocities 1, 64 and 127 fit (v - 1) / 126.
INSTANTIATE_TEST_SUITE_P(
    Sources, FxDModValueTest,
    ::testing::Values(ValueCase{"Velocity127", kDModVelocity, 1, 0x90, 60, 127, 1.0f},
                      ValueCase{"Velocity64", kDModVelocity, 1, 0x90, 60, 64, 0.5f},
                      ValueCase{"Velocity1", kDModVelocity, 1, 0x90, 60, 1, 0.0f},
                      ValueCase{"Note127", kDModNoteNumber, 1, 0x90, 127, 100, 1.0f},
                      ValueCase{"Note0", kDModNoteNumber, 1, 0x90, 0, 100, 0.0f},
                      ValueCase{"Cc1At127Unipolar", kDModCc1, 1, 0xB0, 1, 127, 1.0f},
                      ValueCase{"Cc1At0Unipolar", kDModCc1, 1, 0xB0, 1, 0, 0.5f},
                      ValueCase{"Cc1At127Bipolar", kDModCc1, 0x81, 0xB0, 1, 127, 1.0f},
                      ValueCase{"Cc1At0Bipolar", kDModCc1, 0x81, 0xB0, 1, 0, 0.0f},
                      ValueCase{"Cc1At64Bipolar", kDModCc1, 0x81, 0xB0, 1, 64, 0.5f},
                      ValueCase{"Cc1OnController7", kDModCc1, 7, 0xB0, 7, 127, 1.0f},
                      ValueCase{"BendCentre", kDModJoyStickX, 1, 0xE0, 0, 64, 0.5f},
                      ValueCase{"BendTop", kDModJoyStickX, 1, 0xE0, 127, 127, 1.0f},
                      ValueCase{"BendBottom", kDModJoyStickX, 1, 0xE0, 0, 0, 0.0f},
                      ValueCase{"Pressure0", kDModAfterTouch, 1, 0xD0, 0, 0, 0.5f},
                      ValueCase{"Pressure127", kDModAfterTouch, 1, 0xD0, 127, 0, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Velocity 127 shows in the running DSP's common state as 1.0 in both dmodValue and dmodBipolar,
// and it marks the unit modified.
TEST_F(FxDModTest, ValueReachesTheSlotsOfTheRunningEffect) {
    Listen(1, kDModVelocity);
    Midi(0x90, 60, 127);
    FxCommonState& common = unit->GetCurrentDsp()->Common();
    EXPECT_EQ(common.dmodValue[1], 1.0f);
    EXPECT_EQ(common.dmodBipolar[1], 1.0f);
    // A slot that listens to another source keeps its rest.
    EXPECT_EQ(common.dmodBipolar[0], 0.0f);
    EXPECT_TRUE(unit->IsModified());
}

// Controller 3 is assigned to no source, and controller 6 is taken by data entry, so the editor
// receives no marks.
TEST_F(FxDModTest, ControllerOfNoSourceChangesNothing) {
    Listen(0, kDModCc1);
    Listen(1, kDModCc1 + 1);
    ClearSent();
    Midi(0xB0, 3, 127);
    Midi(0xB0, 6, 127);  // data entry goes to its own handler
    EXPECT_TRUE(editor->marks.empty());
}

namespace {

// Data bytes with the top bit set: the unit reads only their 7 bits.
struct MaskCase {
    const char* name;
    int source;
    uint8_t status, data1, data2;
    float expected;
};

class FxDModMaskTest : public FxDModTest, public ::testing::WithParamInterface<MaskCase> {};

}  // namespace

// Slot 1 listens to Gate 1 alongside slot 0, so note messages also reach a gate source.
TEST_P(FxDModMaskTest, DataBytesAreReadAsSevenBits) {
    const MaskCase& c = GetParam();
    Listen(0, c.source);
    Listen(1, kDModGate1);
    Midi(c.status, c.data1, c.data2);
    EXPECT_FLOAT_EQ(Value(0), c.expected);
}

// Every 0xFF data byte is read as 127, controller 0x81 is read as controller 1, and velocity 0x80
// is read as 0.
INSTANTIATE_TEST_SUITE_P(
    HighBits, FxDModMaskTest,
    ::testing::Values(MaskCase{"Key255", kDModNoteNumber, 0x90, 0xFF, 0xFF, 1.0f},
                      MaskCase{"Velocity255", kDModVelocity, 0x90, 0xBC, 0xFF, 1.0f},
                      // 0x80 is velocity 0: a release, so the gate stays at rest.
                      MaskCase{"Velocity128IsRelease", kDModGate1, 0x90, 60, 0x80, 0.5f},
                      MaskCase{"Controller129", kDModCc1, 0xB0, 0x81, 0xFF, 1.0f},
                      MaskCase{"Pressure255", kDModAfterTouch, 0xD0, 0xFF, 0, 1.0f},
                      MaskCase{"Bend", kDModJoyStickX, 0xE0, 0xFF, 0xFF, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Events delivered through the host's MIDI path reach the sources the same way as direct Midi
// calls.
TEST_F(FxDModTest, HostEventsDriveTheSources) {
    Listen(0, kDModCc1);
    host.SendMidi({{{0xB0, 1, 127}, 0}});
    EXPECT_EQ(Value(0), 1.0f);
}

// Global setting 4 at 0 drops every controller message, including 121 and 123, so CC1 stays at
// rest and note 60 stays held; because of that, note 64's release leaves Gate 1 open.
TEST_F(FxDModTest, ReceiveControlChangeOffIgnoresControllersButNotNotes) {
    unit->SetGlobalSetting(4, 0, false);
    Listen(0, kDModGate1);
    Listen(1, kDModCc1);
    Midi(0x90, 60, 100);
    Midi(0xB0, 123, 0);  // all notes off: ignored, so 60 stays held
    Midi(0xB0, 121, 0);
    Midi(0xB0, 1, 127);
    EXPECT_EQ(Value(1), 0.5f);
    Midi(0x90, 64, 100);
    Midi(0x80, 64, 0);
    EXPECT_EQ(Value(0), 1.0f);
    Midi(0x80, 60, 0);
    EXPECT_EQ(Value(0), 0.5f);

    unit->SetGlobalSetting(4, 1, false);
    Midi(0xB0, 1, 127);
    EXPECT_EQ(Value(1), 1.0f);
}

// Global setting 6 gates channel pressure and setting 5 gates program change; while a switch is
// off, the message leaves the source value or the program unchanged.
TEST_F(FxDModTest, ReceiveSwitchesForPressureAndProgramChange) {
    Listen(0, kDModAfterTouch);
    unit->SetGlobalSetting(6, 0, false);
    Midi(0xD0, 127);
    EXPECT_EQ(Value(0), 0.5f);
    unit->SetGlobalSetting(6, 1, false);
    Midi(0xD0, 127);
    EXPECT_EQ(Value(0), 1.0f);

    unit->SetGlobalSetting(5, 0, false);
    Midi(0xC0, 5);
    EXPECT_EQ(unit->getProgram(), 0);
    unit->SetGlobalSetting(5, 1, false);
    Midi(0xC0, 5);
    EXPECT_EQ(unit->getProgram(), 5);
}

// Every listened source and the dry/wet value are first driven to 1.0: the damper gate stays open
// after the note's release because the pedal is down.
TEST_F(FxDModTest, ResetAllControllersReturnsEverySourceToRest) {
    Listen(0, kDModCc1);
    Listen(1, kDModCc1 + 2);  // controller 16, bipolar
    Listen(2, kDModJoyStickX);
    Listen(3, kDModAfterTouch);
    unit->SetParameterAt(kFxParamDryWetDModSource, StepToNorm(kDModGate1Damper, 13), 0);
    Midi(0xB0, 1, 127);
    Midi(0xB0, 16, 127);
    Midi(0xE0, 127, 127);
    Midi(0xD0, 127);
    Midi(0xB0, 64, 127);
    Midi(0x90, 60, 100);
    Midi(0x80, 60, 0);
    for (int slot = 0; slot < 4; ++slot) ASSERT_EQ(Value(slot), 1.0f) << "slot " << slot;
    ASSERT_EQ(unit->GetEditBuffer().param[kFxParamDryWetDModValue], 1.0f);

    // Controller 121 returns the controllers, bend, pressure and damper to rest, including the
    // bipolar controller 16.
    Midi(0xB0, 121, 0);
    for (int slot = 0; slot < 4; ++slot) EXPECT_FLOAT_EQ(Value(slot), 0.5f) << "slot " << slot;
    // The damper went up with no note held.
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWetDModValue], 0.5f);
}

// A bank whose CC1 source is set to controller 121 still loads and keeps that setting, and
// controller 121 still resets the other controller sources.
TEST_F(FxDModTest, BankWithAResetControllerSourceSurvivesAReset) {
    void* data = nullptr;
    const int32_t size = unit->GetChunkData(&data, false);
    ASSERT_EQ(size, static_cast<int32_t>(sizeof(FxBankChunk)));
    FxBankChunk bank;
    std::memcpy(&bank, data, sizeof(bank));
    bank.global.dmodController[0] = 121;
    ASSERT_TRUE(unit->SetChunk(&bank, size, false));
    ASSERT_EQ(unit->GetGlobalSetting(0), 121);

    Listen(1, kDModCc1 + 1);
    Midi(0xB0, 2, 127);
    ASSERT_EQ(Value(1), 1.0f);
    Midi(0xB0, 121, 0);
    EXPECT_EQ(Value(1), 0.5f);
}

// Values that arrive while no slot listens are remembered, and a change of type passes the
// controller, pressure and bend values on to the new DSP; Gate 1 stays at rest because notes are
// not re-sent.
TEST_F(FxDModTest, ChangeOfTypeResendsControllersPressureAndBendButNotNotes) {
    // Received while no slot listens, so nothing is written yet.
    Midi(0xB0, 1, 127);
    Midi(0xD0, 127);
    Midi(0xE0, 127, 127);
    Midi(0x90, 60, 127);
    Listen(0, kDModCc1);
    Listen(1, kDModAfterTouch);
    Listen(2, kDModJoyStickX);
    Listen(3, kDModGate1);
    for (int slot = 0; slot < 4; ++slot) ASSERT_EQ(Value(slot), 0.5f);

    unit->SetEffectType(EffectIdFromIndex(2), false, false);
    EXPECT_EQ(Value(0), 1.0f);
    EXPECT_EQ(Value(1), 1.0f);
    EXPECT_EQ(Value(2), 1.0f);
    EXPECT_EQ(Value(3), 0.5f);
    EXPECT_EQ(unit->GetCurrentDsp()->Common().dmodValue[0], 1.0f);
}

// Bipolar sources rest at 0.5, so a change of type with no MIDI received leaves slot 0 at the
// centre.
TEST_F(FxDModTest, BipolarControllersRestAtTheCentreFromTheStart) {
    // Controller 16 (source CC3) is bipolar in the initial global block: a change of type
    // before any MIDI must not swing it to its bottom.
    ASSERT_EQ(unit->GetGlobalSetting(2), 0x80 | 16);
    Listen(0, kDModCc1 + 2);
    unit->SetEffectType(EffectIdFromIndex(2), false, false);
    EXPECT_EQ(Value(0), 0.5f);
}
