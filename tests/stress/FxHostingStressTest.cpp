// Races of the embedded effect units: a unit editor switches effect types,
// bypasses and turns knobs on one thread while the host renders blocks (and
// automates unit parameters between them) on another.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "../plugin/FxHostingRig.h"
#include "../plugin/FxHostingUnitAccess.h"
#include "StressSupport.h"
#include "UnitSettling.h"

namespace halvo::test {
namespace {

constexpr int kTypes[] = {0, 5, 12, 14, 16, 21};

class FxHostingStressTest : public HostingTest {};

TEST_F(FxHostingStressTest, UnitEditorsAndTheAudioRoadKeepOneConsistentState) {
  Host().timeInfo = VstTimeInfo{};
  Host().timeInfo->tempo = 120.0;
  Host().timeInfo->flags = kVstTempoValid;
  Open();

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    Sequence sequence;
    std::vector<float> l, r;
    while (!stop.load()) {
      host->ProcessReplacing(static_cast<VstInt32>(64 + sequence.Next() % 448), l, r);
      for (size_t i = 0; i < l.size(); ++i)
        if (!std::isfinite(l[i]) || !std::isfinite(r[i])) finite.store(false);
      // Host automation of exposed unit parameters between blocks.
      if (sequence.Next() % 4 == 0) host->SetParameter((sequence.Next() & 1 ? 96 : 160) + 32 + sequence.Next() % 8,
                                                        sequence.Unit());
      blocks.fetch_add(1);
    }
  });

  Sequence sequence;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
  int64_t edits = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const int unit = static_cast<int>(sequence.Next() & 1);
    AudioEffectX& fxUnit = plugin->Unit(unit);
    switch (sequence.Next() % 5) {
      case 0: {  // the effect-type menu
        const int type = kTypes[sequence.Next() % std::size(kTypes)];
        MarkEffectChosenByUser(plugin->UnitEffect(unit));
        fxUnit.setParameterAutomated(15, static_cast<float>(type) / 21.0f);
        break;
      }
      case 1: {  // a type knob gesture
        const int type = kTypes[sequence.Next() % std::size(kTypes)];
        fxUnit.beginEdit(15);
        fxUnit.setParameterAutomated(15, static_cast<float>(type) / 21.0f);
        fxUnit.endEdit(15);
        break;
      }
      case 2:  // the ON/OFF switch
        fxUnit.setParameterAutomated(0, sequence.Next() % 3 == 0 ? 1.0f : 0.0f);
        break;
      default: {  // knobs: the common gains and the type's own parameters
        const int32_t index = sequence.Next() % 3 == 0 ? 1 + sequence.Next() % 3 : 32 + sequence.Next() % 32;
        fxUnit.beginEdit(index);
        fxUnit.setParameterAutomated(index, sequence.Unit());
        fxUnit.endEdit(index);
        break;
      }
    }
    if (++edits % 2048 == 0) {
      host->ClearRecords();
      plugin->Editor().Take(plugin->Editor().shown);
      plugin->Editor().Take(plugin->Editor().modifiedIndicators);
    }
  }
  stop.store(true);
  audio.join();

  EXPECT_TRUE(finite.load());
  EXPECT_GT(blocks.load(), 0);
  EXPECT_GT(edits, 0);

  ExpectUnitsSettleOnTheirRecordedTypes(*plugin, [this](int blocks) { Render(blocks); });
  // Unit knobs still reach the host once, and the record agrees with the unit.
  for (int unit = 0; unit < 2; ++unit) {
    SCOPED_TRACE(unit);
    host->ClearRecords();
    plugin->Unit(unit).setParameterAutomated(33, 0.375f);
    EXPECT_EQ(host->Automations(), (std::vector<std::pair<VstInt32, float>>{{(unit ? 160 : 96) + 33, 0.375f}}));
    // What the unit keeps depends on the type it ended with; the record agrees.
    EXPECT_EQ(host->GetParameter((unit ? 160 : 96) + 33), plugin->Unit(unit).getParameter(33));
  }
  Render(8);
  for (float v : left) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace halvo::test
