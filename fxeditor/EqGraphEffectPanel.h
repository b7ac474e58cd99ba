#pragma once
// The EQ graph of the overdrive and four-band EQ panels: the graph gets the
// unit's sample rate when it is made and at every rate change, its curve
// from the coefficients the running equaliser publishes, its handles from
// the band parameters; hovering a handle shows the band's values in the LCD
// texts (with Alt, its Q), and a handle drag or an Alt-drag raises the
// graph-edit flag and writes the band's parameters. The panels give the
// graph's place and colours and their bands' parameters.

#include "fxeditor/GraphEffectPanel.h"

class GuiEqGraph;
struct GuiEqGraphParam;

namespace pelm::synth::fx {

class EqGraphEffectPanel : public GraphEffectPanel {
public:
    static constexpr int32_t kGraphKind = GuiTag('e', 'q', 'g', 'r');

    // The band parameters of band b: frequency, Q (-1 none) and gain.
    struct BandParams {
        int32_t frequency, q, gain;
    };

    // Where the graph lies on the panel, and the colours of its handles.
    struct GraphLook {
        FxPanelArea area;
        uint32_t highlightFill, highlightPen, normalFill, normalPen;
    };

    EqGraphEffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                           const FxPanelTable& table, int32_t bandCount, const GraphLook& look);

    void GetControlPosition(int32_t kind, int32_t index, GuiPoint* point) override;
    void OnSampleRateChanged() override;
    void SyncAllControls() override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    GuiEqGraph* GetEqGraph() const;
    // The curve from the running equaliser's published coefficients; nothing
    // when another type runs or nothing is published yet.
    void RefreshGraphCurve();
    // Band texts of a hovered handle: none (-1) ends hovering; with alt the
    // band's Q (bands that have one); otherwise its frequency and gain.
    void ShowBandText(int32_t band, bool alt);

protected:
    virtual BandParams GetBandParams(int32_t band) const = 0;
    // After a handle drag wrote band b's frequency and gain, or an Alt-drag
    // its Q (q true; a band without one wrote nothing).
    virtual void OnBandEdited(int32_t band, bool q) = 0;
    // The handle and the curve follow a band parameter that changed; false
    // for any other parameter.
    bool FollowBandParam(int32_t index, float value);

    std::unique_ptr<GuiControl> MakeGraph(int32_t layout) override;
    // SetData of one value (kind 0 Hz, 1 Q parameter, 2 dB, 5 highlighted band).
    void SetGraphBand(int32_t kind, int32_t band, float value, bool redraw);
    void SetGraphSampleRate();
    void ShowQText(int32_t q);

private:
    int32_t m_bandCount;
    GraphLook m_look;
    GuiPoint m_graphPosition{};
};

}  // namespace pelm::synth::fx
