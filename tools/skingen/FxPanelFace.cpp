/*
 * Turns panel table rows into measured geometry. Each row becomes a control with the rectangle it
 * paints and a body, which is the part the art shows, and its name is placed beside that body in
 * the label font. Section marks become a text box over a line two units high. Only after every
 * control, name and mark exists does a second pass test each name and mark against the allowed
 * area and against all the others. The title is placed last so that it can avoid them all, and
 * every fault found becomes a sentence in the returned face's problems.
 */
#include "FxPanelFace.h"

#include "Art.h"

#include <algorithm>
#include <cmath>

namespace skingen {
namespace {

// Air between a control's drawing and its name.
constexpr double kLabelGap = 3;
constexpr double kSideGap = 6;
// The amount knob's ring: radius 24 around its cap's centre, 4 wide, inside margins of 2.
constexpr double kRingReach = 26;
// This margin sits on each side of the amount knob's image, so its rectangle grows by 4 in each
// dimension and the cap centre moves 2 right and 2 down.
constexpr double kRingMargin = 2;
// Names keep this much air between each other.
constexpr double kLabelAir = 4;
// A display's window reaches this far around its characters.
constexpr double kWindowX = 4, kWindowY = 3;
// The title keeps this much air around it.
constexpr double kTitleAir = 2;

std::string At(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }

// Measures the text and returns its anchor with its ink box; x is the left edge, centre or right
// edge depending on align, and cy is the middle of the capitals. With width 40 and x 100, Left
// spans 100..140, Centre 80..120 and Right 60..100. With cap height 10 and cy 50, the box runs
// from 44 to 56.
FxFaceText Place(cairo_t* cr, const Font& font, const std::string& text, double x, double cy, Align align)
{
    const double w = TextWidth(cr, font, text);
    const double cap = CapHeight(cr, font);
    const double left = align == Align::Left ? x : (align == Align::Centre ? x - w / 2 : x - w);
    return FxFaceText{text, x, cy, align, FxBox{left, cy - cap / 2 - 1, left + w, cy + cap / 2 + 1}};
}

// The lowest point of a 300-degree scale or ring of radius r whose gap is at the bottom.
double ScaleBottom(double r) { return r * std::sin(60.0 * 3.14159265358979323846 / 180.0); }

}  // namespace

FxFace LayOutFxFace(const Manifest& manifest, double width, double height, const std::vector<FxFaceRow>& rows,
                    const std::vector<FxFaceMark>& marks, const std::string& title, const Font& labelFont,
                    const Font& titleFont, const FxBox* area)
{
    FxFace face;
    face.width = width, face.height = height;
    face.area = area ? *area : FxBox{kFxPanelAreaLeft, 3, width - 3, height - 3};
    // The tiny canvas only supplies a cairo context for measuring text; nothing is drawn on it.
    Canvas probe(4, 4);
    cairo_t* cr = probe.cr();
    const double cap = CapHeight(cr, labelFont);

    for (const FxFaceRow& row : rows) {
        const Element* image = row.image.empty() ? nullptr : manifest.Find(row.image);
        // A missing image is accepted only for a graph with an empty image name. Any other row is
        // reported and gets no control, so control indices can drift from row indices.
        if (!image && (!row.image.empty() || row.shape != FxShape::Graph)) {
            face.problems.push_back("a control" + At(row.x, row.y) + " draws the unknown image " + row.image);
            continue;
        }
        FxFaceControl c;
        c.shape = row.shape;
        c.image = row.image;
        c.rings = row.rings;
        const double margin = row.shape == FxShape::AmountKnob ? kRingMargin : 0;
        // The ternary binds looser than +, so the margin is added only when the size comes from
        // the image: a 48-wide amount knob image with no table width gives 52, while a table width
        // of 50 stays 50.
        const double w = row.width ? row.width : (image ? image->width : 0) + 2 * margin;
        const double h = row.height ? row.height : (image ? image->height : 0) + 2 * margin;
        c.rect = FxBox{double(row.x), double(row.y), row.x + w, row.y + h};
        switch (row.shape) {
        case FxShape::Knob:
        case FxShape::AmountKnob: {
            c.cx = row.x + margin + KnobCentreX(*image);
            c.cy = row.y + margin + KnobCentreY(*image);
            c.radius = KnobRadius(*image);
            // A plain knob's scale reaches radius + 7. A cap of radius 20 gives 27, whose scale
            // bottom of 27·sin 60° ≈ 23.4 loses to the shadow's 20 + 3.5 = 23.5 on the next line.
            const double reach = row.shape == FxShape::Knob ? c.radius + kFxScaleGap + kFxScaleTick : kRingReach;
            // The cap's shadow lies 2 below it.
            const double bottom = std::max(ScaleBottom(reach), c.radius + 3.5);
            c.body = FxBox{c.cx - reach, c.cy - reach, c.cx + reach, c.cy + bottom};
            break;
        }
        // A lamp's body is a square of side h taken from the left edge of the rectangle, so any
        // extra width stays outside the body.
        case FxShape::Lamp: c.body = FxBox{c.rect.left, c.rect.top, c.rect.left + h, c.rect.bottom}; break;
        case FxShape::Graph: c.body = c.rect; break;  // its window is its own area
        case FxShape::Display: {
            // The window also covers the place the display copies its background
            // from, so that the copy shows the window's inside only.
            const double dx = row.patchX - row.x, dy = row.patchY - row.y;
            // Example: a display at x 100 whose patch sits at x 90 gives dx = -10. The window's
            // left edge moves to rect.left - 14, while its right edge gets only the 4 of kWindowX.
            c.body = FxBox{c.rect.left + std::min(0.0, dx) - kWindowX, c.rect.top + std::min(0.0, dy) - kWindowY,
                           c.rect.right + std::max(0.0, dx) + kWindowX, c.rect.bottom + std::max(0.0, dy) + kWindowY};
            break;
        }
        default: c.body = c.rect; break;
        }
        if (!row.label.empty()) {
            const FxBox& b = c.body;
            const double mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
            const double x = row.shape == FxShape::Knob || row.shape == FxShape::AmountKnob ? c.cx : mx;
            FxFaceText t;
            switch (row.side) {
            case FxLabelSide::Below:
                // The name's box top lands exactly 2 below the body's bottom, because Place
                // subtracts cap/2 + 1 again; Above mirrors this.
                t = Place(cr, labelFont, row.label, x, b.bottom + kLabelGap + cap / 2, Align::Centre);
                break;
            case FxLabelSide::Above:
                t = Place(cr, labelFont, row.label, x, b.top - kLabelGap - cap / 2, Align::Centre);
                break;
            case FxLabelSide::Left: t = Place(cr, labelFont, row.label, b.left - kSideGap, my, Align::Right); break;
            case FxLabelSide::Right: t = Place(cr, labelFont, row.label, b.right + kSideGap, my, Align::Left); break;
            }
            // The index is taken before the push, so it equals the name's position in face.labels;
            // a control without a name keeps -1.
            c.label = static_cast<int>(face.labels.size());
            face.labels.push_back(t);
        }
        face.controls.push_back(c);
    }

    for (const FxFaceMark& mark : marks) {
        face.marks.push_back(Place(cr, labelFont, mark.text, (mark.left + mark.right) / 2.0, mark.y, Align::Centre));
        face.markLines.push_back(FxBox{double(mark.left), mark.y - 1.0, double(mark.right), mark.y + 1.0});
    }

    // Everything a name must keep clear of.
    auto freeOf = [&](const FxBox& box, int ownControl, int ownLabel, std::string& what) {
        // Checks controls, then names, then marks, and stops at the first hit, which it describes
        // in `what`, so each box names one neighbour at most. Overlaps is strict, so boxes that
        // only touch pass.
        for (size_t i = 0; i < face.controls.size(); ++i) {
            const FxFaceControl& c = face.controls[i];
            if (static_cast<int>(i) != ownControl && (box.Overlaps(c.rect) || box.Overlaps(c.body))) {
                what = "the control" + At(int(c.rect.left), int(c.rect.top));
                return false;
            }
        }
        const FxBox aired{box.left - kLabelAir, box.top, box.right + kLabelAir, box.bottom};
        for (size_t i = 0; i < face.labels.size(); ++i) {
            if (static_cast<int>(i) != ownLabel && aired.Overlaps(face.labels[i].box)) {
                what = "the name \"" + face.labels[i].text + "\"";
                return false;
            }
        }
        for (size_t i = 0; i < face.marks.size(); ++i) {
            if (box.Overlaps(face.marks[i].box) || box.Overlaps(face.markLines[i])) {
                what = "the mark \"" + face.marks[i].text + "\"";
                return false;
            }
        }
        return true;
    };

    for (size_t i = 0; i < face.controls.size(); ++i) {
        const int l = face.controls[i].label;
        if (l < 0)
            continue;
        const FxFaceText& t = face.labels[l];
        std::string what;
        if (!t.box.Inside(face.area))
            face.problems.push_back("the name \"" + t.text + "\" leaves the panel");
        if (!freeOf(t.box, static_cast<int>(i), l, what))
            face.problems.push_back("the name \"" + t.text + "\" overlaps " + what);
    }
    for (size_t i = 0; i < face.marks.size(); ++i) {
        std::string what;
        // The mark's own text and line are blanked during the check and restored afterwards, so
        // neither collides with itself or with its partner.
        const FxFaceText mark = face.marks[i];
        face.marks[i].box = FxBox{};  // not checked against itself
        const FxBox line = face.markLines[i];
        face.markLines[i] = FxBox{};
        for (const FxBox& box : {mark.box, line})
            if (!box.Inside(face.area) || !freeOf(box, -1, -1, what))
                face.problems.push_back("the mark \"" + mark.text + "\" " +
                                        (box.Inside(face.area) ? "overlaps " + what : "leaves the panel"));
        face.marks[i].box = mark.box;
        face.markLines[i] = line;
    }

    // The title: in the top band of the panel's own area, as far right as it
    // covers nothing and keeps its air from the controls; else in the bottom band.
    if (!title.empty()) {
        const double titleCap = CapHeight(cr, titleFont);
        const double width = TextWidth(cr, titleFont, title);
        // Each band's centre puts the title's box exactly on the area's top edge or its bottom
        // edge, since Place adds cap/2 + 1 on each side.
        const double bands[2] = {face.area.top + 1 + titleCap / 2, face.area.bottom - 1 - titleCap / 2};
        // This text stays in the message only when no position was tried, which happens when the
        // title is wider than the area minus 16; otherwise the last collision found replaces it.
        std::string what = "every place it could take";
        bool placed = false;
        for (int band = 0; band < 2 && !placed; ++band) {
            // With an area from 322 to 998 and a width of 100, the candidate right edges run 990,
            // 988, … down to 430, and the whole top band is tried before the bottom band.
            for (double right = face.area.right - 8; right - width >= face.area.left + 8; right -= 2) {
                const FxFaceText t = Place(cr, titleFont, title, right, bands[band], Align::Right);
                const FxBox aired{t.box.left - kTitleAir, t.box.top - kTitleAir, t.box.right + kTitleAir,
                                  t.box.bottom + kTitleAir};
                // freeOf adds its own 4 sideways against names, so the title keeps 6 horizontally
                // from a name but only 2 from controls and marks.
                if (freeOf(aired, -1, -1, what)) {
                    face.title = t;
                    placed = true;
                    break;
                }
            }
        }
        if (!placed)
            face.problems.push_back("the title \"" + title + "\" finds no free place: it overlaps " + what);
    }
    return face;
}

}  // namespace skingen
