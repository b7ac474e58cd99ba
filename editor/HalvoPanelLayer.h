#pragma once
// The Halvo edition's back layer; the panel proper derives from it.

#include "editor/PanelLayer.h"

namespace pelm::z4410::halvo {

class HalvoPanelLayer : public PanelLayer {
public:
    HalvoPanelLayer() = default;
};

}  // namespace pelm::z4410::halvo
