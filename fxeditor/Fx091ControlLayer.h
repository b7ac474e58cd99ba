#pragma once
// The Multi Band Limiter panel: Ratio, Threshold, logarithmic Attack and
// Release, the three band offsets, and the Gain Adjust amount knob with the
// ring of modulation slot 0.

#include "fxeditor/FxTableControlLayer.h"

namespace pelm::z4410::fx {

class CFx091ControlLayer : public CFxTableControlLayer {
public:
    CFx091ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

}  // namespace pelm::z4410::fx
