#include "fxeditor/FxPanelFactory.h"

#include <new>

#include "effects/EffectTypeTable.h"
#include "fxeditor/Fx000ControlLayer.h"
#include "fxeditor/Fx002ControlLayer.h"
#include "fxeditor/Fx006ControlLayer.h"
#include "fxeditor/Fx007ControlLayer.h"
#include "fxeditor/Fx011ControlLayer.h"
#include "fxeditor/Fx013ControlLayer.h"
#include "fxeditor/Fx014ControlLayer.h"
#include "fxeditor/Fx018ControlLayer.h"
#include "fxeditor/Fx020ControlLayer.h"
#include "fxeditor/Fx044ControlLayer.h"
#include "fxeditor/Fx049ControlLayer.h"
#include "fxeditor/Fx091ControlLayer.h"
#include "fxeditor/Fx200ControlLayer.h"
#include "fxeditor/Fx201ControlLayer.h"
#include "fxeditor/Fx997ControlLayer.h"
#include "fxeditor/Fx998ControlLayer.h"
#include "fxeditor/Fx999ControlLayer.h"
#include "fxeditor/FxReverbControlLayers.h"

namespace pelm::z4410::fx {

namespace {

using PanelMaker = CZ4410FxControlLayer* (*)(FxUnit&, CZ4410FxVstEditor&, uint32_t);

template <class Panel>
CZ4410FxControlLayer* Make(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t id)
{
    return new (std::nothrow) Panel(unit, editor, id);
}

// One maker per effect number (EffectTypeTable order).
constexpr PanelMaker kPanelMakers[kEffectTypeCount] = {
    &Make<CFx000ControlLayer>,  // 00 No Effect
    &Make<CFx002ControlLayer>,  // 01 Dynamic Compressor
    &Make<CFx200ControlLayer>,  // 02 Compressor
    &Make<CFx091ControlLayer>,  // 03 Multi Band Limiter
    &Make<CFx201ControlLayer>,  // 04 Mastering Limiter
    &Make<CFx006ControlLayer>,  // 05 Overdrive/High Gain + Wah
    &Make<CFx007ControlLayer>,  // 06 4 Band EQ
    &Make<CFx011ControlLayer>,  // 07 Exciter
    &Make<CFx013ControlLayer>,  // 08 Talking Modulator
    &Make<CFx014ControlLayer>,  // 09 Decimator
    &Make<CFx020ControlLayer>,  // 10 Flanger
    &Make<CFx023ControlLayer>,  // 11 Phaser
    &Make<CFx999ControlLayer>,  // 12 Dravik Ensemble
    &Make<CFx018ControlLayer>,  // 13 Multitap Chorus/Delay
    &Make<CFx044ControlLayer>,  // 14 Stereo/Cross Delay
    &Make<CFx049ControlLayer>,  // 15 LCR BPM Delay
    &Make<CFx052ControlLayer>,  // 16 Reverb-Hall
    &Make<CFx053ControlLayer>,  // 17 Reverb-Smooth Hall
    &Make<CFx054ControlLayer>,  // 18 Reverb-Wet Plate
    &Make<CFx055ControlLayer>,  // 19 Reverb-Dry Plate
    &Make<CFx998ControlLayer>,  // 20 Distortion
    &Make<CFx997ControlLayer>,  // 21 Feedback Reverb
};

}  // namespace

std::unique_ptr<CZ4410FxControlLayer> CreateFxPanel(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t id)
{
    const int32_t n = EffectIndexFromId(id);
    // An id outside the table gets the No Effect panel.
    PanelMaker maker = n >= 0 ? kPanelMakers[n] : &Make<CFx000ControlLayer>;
    return std::unique_ptr<CZ4410FxControlLayer>(maker(unit, editor, id));
}

}  // namespace pelm::z4410::fx
