#pragma once
// Every effect panel's table with the skin entry of its background, for the
// skin generator, which draws each background from the rows of the panels
// that use it (each control's place and name, the areas a panel draws
// itself), and for the tests that check those backgrounds.

#include <cstdint>
#include <iterator>

#include "fxeditor/FxPanelRow.h"
#include "fxeditor/tables/Fx002Table.h"
#include "fxeditor/tables/Fx006Table.h"
#include "fxeditor/tables/Fx007Table.h"
#include "fxeditor/tables/Fx011Table.h"
#include "fxeditor/tables/Fx013Table.h"
#include "fxeditor/tables/Fx014Table.h"
#include "fxeditor/tables/Fx018Table.h"
#include "fxeditor/tables/Fx020Table.h"
#include "fxeditor/tables/Fx044Table.h"
#include "fxeditor/tables/Fx049Table.h"
#include "fxeditor/tables/Fx091Table.h"
#include "fxeditor/tables/Fx200Table.h"
#include "fxeditor/tables/Fx201Table.h"
#include "fxeditor/tables/Fx997Table.h"
#include "fxeditor/tables/Fx998Table.h"
#include "fxeditor/tables/Fx999Table.h"
#include "fxeditor/tables/FxReverbTable.h"

namespace pelm::z4410::fx {

struct FxPanelFace {
    int32_t skinBase = 0;  // EffectSkinTable entry of the panel's background (both layouts)
    const FxPanelControl* controls = nullptr;
    int32_t count = 0;
    const FxPanelArea* areas = nullptr;
    int32_t areaCount = 0;
    const FxPanelMark* marks = nullptr;
    int32_t markCount = 0;
};

template <size_t N>
constexpr FxPanelFace MakePanelFace(int32_t skinBase, const FxPanelControl (&controls)[N],
                                    const FxPanelArea* areas = nullptr, size_t areaCount = 0,
                                    const FxPanelMark* marks = nullptr, size_t markCount = 0)
{
    return FxPanelFace{skinBase, controls, static_cast<int32_t>(N), areas, static_cast<int32_t>(areaCount),
                       marks, static_cast<int32_t>(markCount)};
}

inline constexpr FxPanelFace kFxPanelFaces[] = {
    MakePanelFace(fx002::kSkinBase, fx002::kControls),
    MakePanelFace(fx200::kSkinBase, fx200::kControls),
    MakePanelFace(fx091::kSkinBase, fx091::kControls, nullptr, 0, fx091::kMarks, std::size(fx091::kMarks)),
    MakePanelFace(fx201::kSkinBase, fx201::kControls),
    MakePanelFace(fx006::kSkinBase, fx006::kControls, &fx006::kGraph, 1),
    MakePanelFace(fx007::kSkinBase, fx007::kControls, &fx007::kGraph, 1),
    MakePanelFace(fx011::kSkinBase, fx011::kControls),
    MakePanelFace(fx013::kSkinBase, fx013::kControls),
    MakePanelFace(fx014::kSkinBase, fx014::kControls),
    MakePanelFace(fx020::kFlangerSkinBase, fx020::kFlangerControls),
    MakePanelFace(fx020::kPhaserSkinBase, fx020::kPhaserControls),
    MakePanelFace(fx999::kSkinBase, fx999::kControls),
    MakePanelFace(fx018::kSkinBase, fx018::kControls, &fx018::kGraph, 1),
    MakePanelFace(fx044::kSkinBase, fx044::kControls),
    MakePanelFace(fx049::kSkinBase, fx049::kControls),
    // The four reverb types share one table and one background.
    MakePanelFace(reverb::kSkinBase, reverb::kControls),
    MakePanelFace(fx998::kSkinBase, fx998::kControls),
    MakePanelFace(fx997::kSkinBase, fx997::kControls),
};

}  // namespace pelm::z4410::fx
