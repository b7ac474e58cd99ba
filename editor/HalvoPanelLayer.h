#pragma once
// The Halvo edition's back layer; the panel proper derives from it.

#include "editor/PanelLayer.h"

namespace pelm::synth::halvo {

class HalvoPanelLayer : public PanelLayer {
public:
    HalvoPanelLayer() = default;
};

}  // namespace pelm::synth::halvo
