#pragma once
// The end of a race of the effect units: once both are switched on and every
// change of type has settled, each plays the type its record in the edit
// buffer names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "../plugin/FxHostingUnitAccess.h"

namespace halvo::test {

// plugin: a rig plug-in with Unit, UnitEffect and Record; render(blocks) plays blocks.
template <class Plugin, class RenderBlocks>
void ExpectUnitsSettleOnTheirRecordedTypes(Plugin& plugin, RenderBlocks render) {
  // A bypassed unit is not processed, so its change of type waits.
  for (int unit = 0; unit < 2; ++unit) plugin.Unit(unit).setParameterAutomated(0, 0.0f);
  render(40);
  for (int unit = 0; unit < 2; ++unit) {
    SCOPED_TRACE(unit);
    AEffect* effect = plugin.UnitEffect(unit);
    EXPECT_TRUE(IsUnitSettled(effect));
    const uint32_t id = UnitEffectId(effect);
    EXPECT_EQ(plugin.Record(unit).effectId, id);
    const float type = plugin.Unit(unit).getParameter(15);
    EXPECT_EQ(plugin.Record(unit).param[15], type);
    EXPECT_EQ(EffectIdOfType(static_cast<int32_t>(std::lround(type * 21.0f))), id);
    EXPECT_TRUE(plugin.IsFxUnitRunning(unit));
  }
}

}  // namespace halvo::test
