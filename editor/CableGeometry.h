#pragma once
// Patch cable geometry and drawing: the jack hit tests, the quadratic curve
// a cable hangs on, the swing of a cable being dragged, and the bead stamps
// a cable is drawn of (one bead per pixel step along the major axis).

#include <array>
#include <cstdint>

#include "editor/CableBeadStamps.h"
#include "editor/SynthEditorBase.h"
#include "gui/GuiGeometry.h"

class GuiBitmap;
class GuiOffscreenContext;

namespace pelm::synth::halvo {

class CableInkedArea;

// Half the side of a jack's square, in skin pixels.
constexpr int32_t kJackHitRadius = 34;
// What the hover test answers over no jack.
constexpr int32_t kNoJackAtPoint = 255;
// Panel jacks are 0..34; no other id indexes a table.
inline bool IsPanelJack(int32_t jack) { return jack >= 0 && jack < static_cast<int32_t>(std::tuple_size_v<JackPositionTable>); }
// How far a resting cable hangs below its lower end.
constexpr float kCableSag = 60.0f;

struct CablePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The weights (1 - t)^2, t (1 - t) and t^2 at t = i / 20, i = 0..20.
struct CableCurveWeights {
    static constexpr int32_t kPoints = 21;
    CableCurveWeights();
    std::array<float, kPoints> start{};
    std::array<float, kPoints> middle{};
    std::array<float, kPoints> end{};
    // Point i of the curve from p0 over control point c to p2.
    CablePoint At(int32_t i, CablePoint p0, CablePoint c, CablePoint p2) const;
};

// How far the control point of a dragged cable has gone from its start
// toward its target after each 32 ms step: it closes 30 % of the distance,
// swings past the target and settles over 50 steps.
struct CableSwingTable {
    static constexpr int32_t kSteps = 50;
    static constexpr int32_t kStepMs = 32;
    CableSwingTable();
    std::array<float, kSteps> weight{};
};

// Press and drag: the lowest jack whose closed square holds the point; -1 none.
int32_t FindJackAt(const JackPositionTable& table, int32_t x, int32_t y, int32_t radius = kJackHitRadius);
// Hover: the lowest jack whose half-open square holds the point; kNoJackAtPoint none.
int32_t HoverJackAt(const JackPositionTable& table, int32_t x, int32_t y, int32_t radius = kJackHitRadius);

// The control point of a cable at rest: halfway across, the sag below its lower end.
CablePoint RestingControlPoint(CablePoint p0, CablePoint p2);

// Stamps beads of one image into an offscreen context. With a subdivision n
// above 1 the image is an n x n grid of the bead at sub-pixel offsets. The
// image's pixels are taken when it is set.
class CableBeadPen {
public:
    static constexpr int32_t kSegments = CableCurveWeights::kPoints;
    using SegmentRects = std::array<GuiRect, kSegments>;

    void SetImage(GuiBitmap* bead, int32_t subdivision);
    int32_t GetCellWidth() const { return m_cellWidth; }
    int32_t GetCellHeight() const { return m_cellHeight; }
    // The area of each curve drawn from now on (its segment areas, which
    // hold every bead of the curve) is recorded there; null: none is.
    void SetInkedArea(CableInkedArea* inked) { m_inked = inked; }

    void Bead(GuiOffscreenContext& dc, float x, float y, BeadRule rule) const;
    // Beads from (x0, y0) toward (x1, y1), the end point excluded.
    void Line(GuiOffscreenContext& dc, float x0, float y0, float x1, float y1, BeadRule rule) const;
    // The 21-point curve and a last bead at p2. With segments, each segment's
    // drawn area (its truncated end points grown by a bead cell and a pixel,
    // clamped to the context) is recorded.
    void Curve(GuiOffscreenContext& dc, const CableCurveWeights& weights, CablePoint p0, CablePoint c,
               CablePoint p2, BeadRule rule, SegmentRects* segments = nullptr) const;

private:
    // The bead's cell for (x, y), placed at its truncated point; beads far
    // beyond any picture draw nothing.
    void StampBead(const StampTarget& target, float x, float y, BeadRule rule) const;
    // The same for a point known to be drawable.
    void StampDrawableBead(const StampTarget& target, float x, float y, BeadRule rule) const;
    void StampLine(const StampTarget& target, float x0, float y0, float x1, float y1, BeadRule rule) const;

    GuiBitmap* m_image = nullptr;
    CableBeadStamps m_stamps;
    int32_t m_subdivision = 1;
    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
    CableInkedArea* m_inked = nullptr;
};

}  // namespace pelm::synth::halvo
