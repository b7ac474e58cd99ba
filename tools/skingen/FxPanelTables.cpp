// The effect panels' rows as the art reads them: straight from the tables the
// effect editor makes its panels from (plain data headers, nothing linked).

#include "FxPanelFace.h"

#include "fxeditor/EffectSkinNames.h"
#include "fxeditor/tables/FxPanelTables.h"
#include "fxeditor/tables/FxStripTable.h"

#include <algorithm>

namespace skingen {
namespace {

namespace fx = pelm::synth::fx;

// All three switch classes fold into Switch, and every unlisted class becomes Other, whose body
// LayOutFxFace takes to be its rectangle.
FxShape ShapeOf(fx::FxControlClass controlClass)
{
    switch (controlClass) {
    case fx::FxControlClass::Knob: return FxShape::Knob;
    case fx::FxControlClass::AmtKnob: return FxShape::AmountKnob;
    case fx::FxControlClass::Led: return FxShape::Lamp;
    case fx::FxControlClass::SlideSwitch:
    case fx::FxControlClass::HorizontalSlideSwitch:
    case fx::FxControlClass::Switch: return FxShape::Switch;
    case fx::FxControlClass::CharLcd: return FxShape::Display;
    default: return FxShape::Other;
    }
}

// On the strip only amount knobs and lamps keep their shape; a plain Knob or a switch counts as
// Other.
FxShape StripShapeOf(fx::FxControlClass controlClass)
{
    switch (controlClass) {
    case fx::FxControlClass::AmtKnob: return FxShape::AmountKnob;
    case fx::FxControlClass::Led: return FxShape::Lamp;
    default: return FxShape::Other;
    }
}

// Any place other than Above, Left or Right, Below included, yields Below.
FxLabelSide SideOf(fx::FxLabelPlace place)
{
    switch (place) {
    case fx::FxLabelPlace::Above: return FxLabelSide::Above;
    case fx::FxLabelPlace::Left: return FxLabelSide::Left;
    case fx::FxLabelPlace::Right: return FxLabelSide::Right;
    default: return FxLabelSide::Below;
    }
}

// Control rows come first and the panel's areas follow as graph rows, so in the result every graph
// sits after every control.
std::vector<FxFaceRow> RowsOf(const fx::FxPanelFace& panel)
{
    std::vector<FxFaceRow> rows;
    for (int32_t i = 0; i < panel.count; ++i) {
        const fx::FxControlRow& r = panel.controls[i].row;
        FxFaceRow row;
        row.shape = ShapeOf(r.controlClass);
        row.x = r.x, row.y = r.y, row.width = r.width, row.height = r.height;
        row.patchX = r.backgroundX, row.patchY = r.backgroundY;
        // An index outside the skin name table leaves the image empty. ShapeOf never yields Graph,
        // so LayOutFxFace reports such a row as an unknown image.
        row.image = r.image >= 0 && r.image < fx::kEffectSkinCount ? fx::kEffectSkinNames[r.image] : "";
        row.label = r.label ? r.label : "";
        row.side = SideOf(r.labelPlace);
        rows.push_back(row);
    }
    for (int32_t i = 0; i < panel.areaCount; ++i) {
        const fx::FxPanelArea& a = panel.areas[i];
        FxFaceRow row;
        row.shape = FxShape::Graph;
        // A graph's patch is set to its own position; its body ignores the patch either way.
        row.x = row.patchX = a.x, row.y = row.patchY = a.y, row.width = a.width, row.height = a.height;
        row.label = a.label ? a.label : "";
        // An area without tap geometry keeps rings.present false.
        if (a.taps) {
            const fx::FxTapGraphGeometry& g = *a.taps;
            row.rings = FxTapRings{true, g.centreX, g.centreY, g.innerRadius, g.outerRadius, g.horizontalScale,
                                   g.pickedPen, g.otherFill};
        }
        rows.push_back(row);
    }
    return rows;
}

// With four iterators, std::equal returns false when the lengths differ. Rings are not compared,
// so differing tap guides raise no problem.
bool SameRows(const std::vector<FxFaceRow>& a, const std::vector<FxFaceRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FxFaceRow& p, const FxFaceRow& q) {
        return p.shape == q.shape && p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height &&
               p.patchX == q.patchX && p.patchY == q.patchY && p.image == q.image && p.label == q.label &&
               p.side == q.side;
    });
}

}  // namespace

// The first panel drawn on `name` supplies the rows and marks. Each later one is only compared
// with it, and a mismatch adds a problem but keeps the first panel's rows. When nothing matches,
// rows and marks stay as the caller passed them.
bool FxPanelRowsOf(const std::string& name, std::vector<FxFaceRow>& rows, std::vector<FxFaceMark>& marks,
                   std::vector<std::string>& problems)
{
    bool found = false;
    for (const fx::FxPanelFace& panel : fx::kFxPanelFaces) {
        if (name != fx::kEffectSkinNames[panel.skinBase])
            continue;
        std::vector<FxFaceRow> own = RowsOf(panel);
        if (found) {
            if (!SameRows(rows, own))
                problems.push_back(name + ": the panels drawn on it place or name their controls differently");
            continue;
        }
        found = true;
        rows = std::move(own);
        marks.clear();
        for (int32_t i = 0; i < panel.markCount; ++i) {
            const fx::FxPanelMark& m = panel.marks[i];
            marks.push_back(FxFaceMark{m.text, m.left, m.right, m.y});
        }
    }
    return found;
}

std::vector<FxFaceRow> FxStripRows()
{
    std::vector<FxFaceRow> rows;
    for (const fx::FxControlRow& r : fx::strip_table::kRows) {
        // Text rows are dropped except the type text.
        if (r.kind == fx::strip::kText && r.index != fx::strip::kTypeText)
            continue;
        FxFaceRow row;
        row.shape = StripShapeOf(r.controlClass);
        row.x = r.x, row.y = r.y, row.width = r.width, row.height = r.height;
        // A fader is raised to at least the handle's height, so its rectangle covers the handle.
        if (r.kind == fx::strip::kFader)
            row.height = std::max(row.height, fx::strip::kFaderHandleHeight);
        row.patchX = r.backgroundX, row.patchY = r.backgroundY;
        row.image = r.image >= 0 && r.image < fx::kEffectSkinCount ? fx::kEffectSkinNames[r.image] : "";
        row.label = r.label ? r.label : "";
        row.side = SideOf(r.labelPlace);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> FxPanelBackgrounds()
{
    std::vector<std::string> names;
    for (const fx::FxPanelFace& panel : fx::kFxPanelFaces) {
        const std::string name = fx::kEffectSkinNames[panel.skinBase];
        // Keeps the first-seen order and drops empty names, so each background appears once.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

}  // namespace skingen
