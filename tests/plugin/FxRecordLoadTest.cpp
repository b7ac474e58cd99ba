// Effect records inside the synthesizer's programs, loaded through every road
// a host or the editor takes: the effect id decides the type (parameter 15
// follows it), the record's own values survive, and a unit that changes its
// type while a program loads never costs the other slot its record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FxHostingRig.h"
#include "FxHostingUnitAccess.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"
#include "support/AudioMeasure.h"

namespace halvo::test {
namespace {

using pelm::synth::AllDataChunk;
using pelm::synth::FxProgramRecord;
using pelm::synth::ProgramRecord;

constexpr uint32_t kUnknownEffectId = 0x7A7A7A7Au;  // "zzzz": no effect of the table

constexpr float kEqType = 6.0f / 21.0f;
constexpr float kDecimatorType = 9.0f / 21.0f;
constexpr float kFlangerType = 10.0f / 21.0f;
constexpr size_t kEditBufferAt = offsetof(AllDataChunk, editBuffer);
constexpr size_t kSavedEditBufferAt = offsetof(AllDataChunk, savedEditBuffer);

class FxRecordLoadTest : public HostingTest {
 protected:
  std::string Text(VstInt32 opcode, VstInt32 index) { return host->GetString(opcode, index); }

  // The roads a stored program takes into the plug-in.
  struct Road {
    const char* name;
    std::function<bool(FxRecordLoadTest&, const ProgramRecord&)> load;
  };
  static std::vector<uint8_t> Bytes(const ProgramRecord& program) {
    const auto* p = reinterpret_cast<const uint8_t*>(&program);
    return std::vector<uint8_t>(p, p + sizeof program);
  }
  std::vector<uint8_t> BankWith(const ProgramRecord& program) {
    std::vector<uint8_t> bank = host->GetChunk(false);
    std::memcpy(bank.data() + kEditBufferAt, &program, sizeof program);
    std::memcpy(bank.data() + kSavedEditBufferAt, &program, sizeof program);
    return bank;
  }
  bool LoadFile(bool isProgram, const std::vector<uint8_t>& chunk) {
    const std::vector<uint8_t> file = pelm::synth::BuildFxFile(
        isProgram, pelm::synth::kHalvoFileId, isProgram ? 64 : 1, "Stored", chunk.data(),
        static_cast<uint32_t>(chunk.size()));
    const std::string path = m_home + (isProgram ? "/stored.fxp" : "/stored.fxb");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
    return plugin->LoadFxFileLocked(path.c_str(), isProgram);
  }
  static std::vector<Road> Roads() {
    return {
        {"program chunk", [](FxRecordLoadTest& t, const ProgramRecord& p) { return t.host->SetChunk(Bytes(p), true) == 1; }},
        {"bank chunk",
         [](FxRecordLoadTest& t, const ProgramRecord& p) { return t.host->SetChunk(t.BankWith(p), false) == 1; }},
        {"program file", [](FxRecordLoadTest& t, const ProgramRecord& p) { return t.LoadFile(true, Bytes(p)); }},
        {"bank file", [](FxRecordLoadTest& t, const ProgramRecord& p) { return t.LoadFile(false, t.BankWith(p)); }},
    };
  }
  ProgramRecord EditBuffer() {
    const std::vector<uint8_t> chunk = host->GetChunk(true);
    ProgramRecord program;
    std::memcpy(&program, chunk.data(), sizeof program);
    return program;
  }
};

TEST_F(FxRecordLoadTest, TheEffectIdDecidesTheTypeAndTheRecordKeepsItsValues) {
  const struct {
    const char* name;
    float type;  // parameter 15 as stored
  } cases[] = {{"parameter 15 agrees", kEqType}, {"parameter 15 names the Decimator", kDecimatorType},
               {"parameter 15 out of range", 7.5f}};
  for (const bool rendered : {false, true}) {
    for (const Road& road : Roads()) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(road.name) + ", " + c.name + (rendered ? ", after rendering" : ", before the first block"));
        host.reset();
        Open(false);
        // Slot 1 on the Decimator, as a stored program would hold it; then the
        // id of the 4 Band EQ and four values of its own.
        plugin->Unit(0).setParameterAutomated(15, kDecimatorType);  // the type menu of the unit's editor
        ProgramRecord program = EditBuffer();
        ASSERT_EQ(program.fx1.effectId, EffectIdOfType(9));
        program.fx1.effectId = EffectIdOfType(6);  // 4 Band EQ
        program.fx1.param[15] = c.type;
        const float own[] = {0.8f, 1.0f, 0.0f, 0.55f};
        for (int i = 0; i < 4; ++i) program.fx1.param[32 + i] = own[i];
        if (rendered) {
          host->Start();
          Render(20);
        }
        ASSERT_TRUE(road.load(*this, program));
        if (!rendered) host->Start();
        Render(4);

        EXPECT_EQ(UnitEffectId(plugin->UnitEffect(0)), EffectIdOfType(6));
        EXPECT_EQ(Text(effGetParamDisplay, 96 + 15), "4 Band EQ");
        EXPECT_EQ(Text(effGetParamName, 96 + 35), "FX1 Param 4 Band 1 Freq");  // not the Resolution
        const ProgramRecord saved = EditBuffer();
        EXPECT_EQ(saved.fx1.effectId, EffectIdOfType(6));
        EXPECT_EQ(saved.fx1.param[15], kEqType);
        for (int i = 0; i < 64; ++i) {
          if (i == 15) continue;
          EXPECT_EQ(saved.fx1.param[i], program.fx1.param[i]) << "parameter " << i;
        }
        EXPECT_NEAR(ToDb(UnitToneSignature(plugin->UnitEffect(0)) / RecordToneSignature(&program.fx1)), 0.0, 0.05);
      }
    }
  }
}

TEST_F(FxRecordLoadTest, TheSecondSlotKeepsItsRecordWhenTheFirstFallsBack) {
  for (const Road& road : Roads()) {
    SCOPED_TRACE(road.name);
    host.reset();
    Open();
    // A distinctive record for slot 2 (the 4 Band EQ lifting 1 kHz), then slot
    // 2 moved on to another type.
    plugin->Unit(1).setParameterAutomated(15, kEqType);
    host->SetParameter(160 + 1, 0.7f);
    host->SetParameter(160 + 40, 0.9f);
    Render(20);
    ProgramRecord program = EditBuffer();
    const FxProgramRecord eq = program.fx2;
    program.fx1.effectId = kUnknownEffectId;  // slot 1 falls back to "No Effect"
    plugin->Unit(1).setParameterAutomated(15, kFlangerType);
    Render(20);

    ASSERT_EQ(UnitEffectId(plugin->UnitEffect(1)), EffectIdOfType(10));
    ASSERT_TRUE(road.load(*this, program));
    Render(4);
    EXPECT_EQ(UnitEffectId(plugin->UnitEffect(0)), EffectIdOfType(0));
    EXPECT_EQ(UnitEffectId(plugin->UnitEffect(1)), EffectIdOfType(6));
    EXPECT_EQ(Text(effGetParamDisplay, 160 + 15), "4 Band EQ");
    const ProgramRecord saved = EditBuffer();
    EXPECT_EQ(std::memcmp(&saved.fx2, &eq, sizeof eq), 0);
    EXPECT_NEAR(ToDb(UnitToneSignature(plugin->UnitEffect(1)) / RecordToneSignature(&eq)), 0.0, 0.05);
  }
}

}  // namespace
}  // namespace halvo::test
