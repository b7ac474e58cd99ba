#include "fxeditor/FxPanelFactory.h"

#include <new>

#include "effects/EffectTypeTable.h"
#include "fxeditor/Fx000ControlLayer.h"
#include "fxeditor/Fx002ControlLayer.h"
#include "fxeditor/Fx006ControlLayer.h"
#include "fxeditor/Fx007ControlLayer.h"
#include "fxeditor/Fx013ControlLayer.h"
#include "fxeditor/Fx018ControlLayer.h"
#include "fxeditor/Fx020ControlLayer.h"
#include "fxeditor/Fx044ControlLayer.h"
#include "fxeditor/Fx049ControlLayer.h"
#include "fxeditor/Fx997ControlLayer.h"
#include "fxeditor/Fx999ControlLayer.h"

namespace pelm::z4410::fx {

namespace {

using PanelMaker = CZ4410FxControlLayer* (*)(CZ4410FxVst&, CZ4410FxVstEditor&, uint32_t);

template <class Panel>
CZ4410FxControlLayer* Make(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t id)
{
    return new (std::nothrow) Panel(unit, editor, id);
}

// One maker per effect number (EffectTypeTable order); null: no panel of its own yet.
constexpr PanelMaker kPanelMakers[kEffectTypeCount] = {
    &Make<CFx000ControlLayer>,  // 00 No Effect
    &Make<CFx002ControlLayer>,  // 01 Dynamic Compressor
    nullptr,                    // 02 Compressor
    nullptr,                    // 03 Multi Band Limiter
    nullptr,                    // 04 Mastering Limiter
    &Make<CFx006ControlLayer>,  // 05 Overdrive/High Gain + Wah
    &Make<CFx007ControlLayer>,  // 06 4 Band EQ
    nullptr,                    // 07 Exciter
    &Make<CFx013ControlLayer>,  // 08 Talking Modulator
    nullptr,                    // 09 Decimator
    &Make<CFx020ControlLayer>,  // 10 Flanger
    &Make<CFx023ControlLayer>,  // 11 Phaser
    &Make<CFx999ControlLayer>,  // 12 Dravik Ensemble
    &Make<CFx018ControlLayer>,  // 13 Multitap Chorus/Delay
    &Make<CFx044ControlLayer>,  // 14 Stereo/Cross Delay
    &Make<CFx049ControlLayer>,  // 15 LCR BPM Delay
    nullptr,                    // 16 Reverb-Hall
    nullptr,                    // 17 Reverb-Smooth Hall
    nullptr,                    // 18 Reverb-Wet Plate
    nullptr,                    // 19 Reverb-Dry Plate
    nullptr,                    // 20 Distortion
    &Make<CFx997ControlLayer>,  // 21 Feedback Reverb
};

}  // namespace

std::unique_ptr<CZ4410FxControlLayer> CreateFxPanel(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t id)
{
    const int32_t n = EffectIndexFromId(id);
    PanelMaker maker = n >= 0 && kPanelMakers[n] ? kPanelMakers[n] : &Make<CFx000ControlLayer>;
    return std::unique_ptr<CZ4410FxControlLayer>(maker(unit, editor, id));
}

}  // namespace pelm::z4410::fx
