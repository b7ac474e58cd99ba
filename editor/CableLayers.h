#pragma once
// The two transparent layers over the main panel that show and edit the
// patch cables. The static layer draws every cable of the plug-in's cable
// list and a plug on every plugged jack, in full and only when marked dirty.
// The active layer takes the mouse over the jacks: hand cursor and jack tool
// tip on hover, a cable drag on a press that plugs and unplugs the dragged
// end as the pointer moves, and the dragged cable drawn with a swinging sag.
// Mouse handlers and ticks both run under the window's UI lock.

#include <array>
#include <cstdint>

#include "editor/CableGeometry.h"
#include "editor/CableInkedArea.h"
#include "gui/GuiWindowLayer.h"

class GuiBitmap;
class GuiWindow;

namespace pelm::synth::halvo {

class HalvoEditor;

// [0] the plug image, [1] the bead the cables are drawn of; [2]..[4] further
// beads no drawing uses.
using CableImageSet = std::array<GuiBitmap*, 5>;

// Shared layer state: the editor, the images, the bead pen and the curve.
class CableLayer : public GuiWindowLayer {
public:
    static constexpr int32_t kWidth = 2048;
    static constexpr int32_t kHeight = 1400;

    CableLayer(HalvoEditor* editor, const CableImageSet& images);
    // The window layer at (x, y), 2048 x 1400, every pixel 0.
    virtual bool Create(int32_t x, int32_t y, GuiWindow* window);
    using GuiWindowLayer::Create;
    // The blocks something was drawn into since the layer was last known
    // to be all 0; the whole range while that is not known.
    bool FindInkedColumns(int32_t top, int32_t bottom, int32_t from, int32_t to, int32_t* left,
                          int32_t* right) const override;

    // Stores the set; the plug size from image [0], the bead cell from image
    // [1] divided by the subdivision.
    void SetImageSet(const CableImageSet& images, int32_t subdivision);
    const CableImageSet& GetImageSet() const { return m_images; }
    int32_t GetSubdivision() const { return m_subdivision; }

protected:
    // The plug image centred on (x, y); the rectangle it covers (marked inked).
    GuiRect PutPlug(int32_t x, int32_t y);

    HalvoEditor* m_pEditor;
    CableImageSet m_images;
    int32_t m_subdivision = 8;
    int32_t m_plugWidth = 0;
    int32_t m_plugHeight = 0;
    // Every drawing into the layer marks its area here (the pen marks its beads).
    CableInkedArea m_inked;
    CableBeadPen m_pen;
    CableCurveWeights m_weights;
};

class StaticCableLayer : public CableLayer {
public:
    StaticCableLayer(HalvoEditor* editor, const CableImageSet& images);

    // If dirty: clears the flag, redraws and recomposes the whole layer.
    virtual void RefreshIfDirty(int32_t elapsedMs);
    // Clears what the last redraw drew, then plugs on every plugged jack
    // (and on the held fixed jack), then each cable in list order (but one
    // with the held fixed jack): first cut out of what lies below, then
    // drawn, so later cables lie over earlier ones.
    virtual void Redraw();

    void MarkDirty() { m_dirty = true; }
    // Dirty; with now, redrawn and recomposed at once.
    void Invalidate(bool now);
    using GuiWindowLayer::Invalidate;
    bool IsDirty() const { return m_dirty; }

private:
    bool m_dirty = false;
};

class ActiveCableLayer : public CableLayer {
public:
    ActiveCableLayer(HalvoEditor* editor, const CableImageSet& images);

    virtual int32_t GetJackHitRadius() const { return kJackHitRadius; }
    // One refresh tick: erases a drag that ended, else follows the drag
    // (Shift steps the style; the sag swings in 32 ms steps).
    virtual void Tick(int32_t elapsedMs);
    virtual void OnRefreshed() {}

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;

    // The drag starts: both jacks stored, the swing restarted from the
    // straight midpoint between the drag point and the fixed jack.
    void BeginDrag(int32_t fixedJack, int32_t movingJack);
    // No drag; the drawn cable is erased on the next tick.
    void EndDrag();
    void SetFixedJack(int32_t jack) { m_fixedJack = jack; }
    void SetTargetJack(int32_t jack) { m_targetJack = jack; }
    // now: cleared to transparent and recomposed in full.
    void Refresh(bool now);

    int32_t GetFixedJack() const { return m_fixedJack; }
    int32_t GetTargetJack() const { return m_targetJack; }
    int32_t GetStyle() const { return m_style; }
    GuiPoint GetDragPoint() const { return m_dragPoint; }
    CablePoint GetControlPoint() const { return m_current; }
    int32_t GetAnimationTime() const { return m_animationMs; }
    const CableSwingTable& GetSwingTable() const { return m_swing; }

private:
    bool HoldsCapture(const GuiMouse* mouse) const;
    bool ReleaseDrag(GuiMouse* mouse);
    CablePoint JackCentre(int32_t jack) const;
    CablePoint StraightMidpoint() const;
    // Clears the plug and the current segment areas (recomposing the plug
    // area when asked) and keeps the segments as the previous ones.
    void ClearDrawnCable(bool recomposePlug);
    void RecomposeSegments();

    CableSwingTable m_swing;
    int32_t m_fixedJack = -1;
    int32_t m_targetJack = -1;
    int32_t m_style = 0;
    GuiPoint m_dragPoint;
    CablePoint m_current;
    CablePoint m_start;
    CablePoint m_target;
    int32_t m_animationMs = 0;
    // The modifier flags of the last mouse event the layer saw (events go
    // straight to the capture holder during a drag), and those of the last tick.
    GuiModifiers m_lastFlags = 0;
    GuiModifiers m_previousFlags = 0;
    CableBeadPen::SegmentRects m_segments{};
    CableBeadPen::SegmentRects m_previousSegments{};
    GuiRect m_plugRect;
    bool m_endOfDrag = false;
};

}  // namespace pelm::synth::halvo
