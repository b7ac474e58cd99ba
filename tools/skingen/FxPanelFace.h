#pragma once
// The face of an effect panel background: where the panel's controls sit,
// the names printed beside them, the display windows behind its character
// displays and the place of the panel's title, laid out from the same panel
// tables the effect editor makes its controls from (fxeditor/tables).

#include "Canvas.h"
#include "Manifest.h"

#include <string>
#include <vector>

namespace skingen {

struct FxBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool Overlaps(const FxBox& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Inside(const FxBox& outer) const
    {
        return left >= outer.left && right <= outer.right && top >= outer.top && bottom <= outer.bottom;
    }
};

// What the art draws for a control.
enum class FxShape { Knob, AmountKnob, Lamp, Switch, Display, Graph, Other };

// Where a control's name goes.
enum class FxLabelSide { Below, Above, Left, Right };

// A tap graph's half circle (graph coordinates, before the sideways stretch)
// and the colour of its picked tap, which the window must show up.
struct FxTapRings {
    bool present = false;
    double cx = 0, cy = 0, inner = 0, outer = 0, scale = 1;
    uint32_t picked = 0, other = 0;
};

// One control as the art sees it, from a panel table row.
struct FxFaceRow {
    FxShape shape = FxShape::Other;
    int x = 0, y = 0, width = 0, height = 0;  // 0: the image's
    int patchX = 0, patchY = 0;               // where its background patch comes from
    std::string image;                        // manifest element of the control's strip; empty: a graph
    std::string label;                        // empty: none
    FxLabelSide side = FxLabelSide::Below;
    FxTapRings rings;                         // graphs: the tap graph's guides
};

// A section mark: a name over a line spanning a group of controls.
struct FxFaceMark {
    std::string text;
    int left = 0, right = 0, y = 0;  // y: the line's height
};

struct FxFaceText {
    std::string text;
    double x = 0, cy = 0;
    Align align = Align::Centre;
    FxBox box;  // the ink's bounds, one pixel of air around the capitals
};

struct FxFaceControl {
    FxShape shape = FxShape::Other;
    std::string image;
    FxBox rect;          // the rectangle the control paints, as the panel makes it
    FxBox body;          // what the art shows of it (knob scale, lamp, display window)
    double cx = 0, cy = 0, radius = 0;  // knobs: centre and radius of the cap
    int label = -1;      // index into labels, -1 none
    FxTapRings rings;
};

struct FxFace {
    double width = 0, height = 0;
    FxBox area;          // where the panel's own controls and names may go (right of the strip)
    std::vector<FxFaceControl> controls;
    std::vector<FxFaceText> labels;
    std::vector<FxFaceText> marks;
    std::vector<FxBox> markLines;
    FxFaceText title;
    std::vector<std::string> problems;  // overlaps and names that leave the panel
};

// Lays out a panel of `width` x `height` with its rows and marks: names in
// `labelFont`, the title in `titleFont` at the first free corner of the
// panel's own area (top right, top left, bottom right, bottom left). The
// names must stay inside `area` (null: the panel's own area right of the strip).
FxFace LayOutFxFace(const Manifest& manifest, double width, double height, const std::vector<FxFaceRow>& rows,
                    const std::vector<FxFaceMark>& marks, const std::string& title, const Font& labelFont,
                    const Font& titleFont, const FxBox* area = nullptr);

// The common strip's controls as every panel makes them, with their names:
// the hidden program texts left out, a fader as tall as its handle paints it.
std::vector<FxFaceRow> FxStripRows();

// The rows and marks of the effect panels drawn on background `name`, read
// from the effect editor's panel tables; false when no panel uses it. Panels
// that share a background must have the same rows (problems otherwise).
bool FxPanelRowsOf(const std::string& name, std::vector<FxFaceRow>& rows, std::vector<FxFaceMark>& marks,
                   std::vector<std::string>& problems);

// Every background name the effect panel tables draw on.
std::vector<std::string> FxPanelBackgrounds();

// Left edge of the panels' own area: the common strip lies left of it.
constexpr double kFxPanelAreaLeft = 322;
// Where the strip's names may go: left of its divider, inside the panel.
constexpr FxBox kFxStripArea{3, 3, kFxPanelAreaLeft - 6, 173};
// The strip's names are printed smaller than the panels' own: its controls stand close together.
constexpr double kFxStripLabelSize = 18;
// The scale the art draws around a plain panel knob: ticks from this far
// outside the cap, this long at the ends and the middle (short enough that a
// title fits above a knob at the panels' top row).
constexpr double kFxScaleGap = 2, kFxScaleTick = 5;

}  // namespace skingen
