#pragma once
// Draws every element of the manifest at skin resolution.

#include "Canvas.h"
#include "FxPanelFace.h"
#include "Manifest.h"
#include "Rules.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace skingen {

// Knob pointer geometry shared by the art and the tests: the pointer of
// frame k of n points at start + sweep * k / (n - 1) degrees, counter-clockwise
// from the positive x axis with y up.
constexpr double kKnobStartDeg = 246.0, kKnobSweepDeg = -312.0;
constexpr double kSelectStartDeg = 135.0, kSelectSweepDeg = -90.0;
// A knob row may give its own scale (start=, sweep=; the effect knob's runs
// 300 degrees from 240).
double PointerAngleDeg(const Element& element, int frame);
double KnobStartDeg(const Element& element);
double KnobSweepDeg(const Element& element);
double KnobRadius(const Element& element);
// The knob's centre in its frame: the frame's middle unless the row gives
// cx= and cy= (the effect knob sits where the amount ring is drawn around it).
double KnobCentreX(const Element& element);
double KnobCentreY(const Element& element);
// Distance of the pointer's painted tip from the knob centre, skin pixels.
double PointerTipRadius(const Element& element);
// The effect panels' control names are drawn this much narrower than wide.
constexpr double kFxLabelSqueeze = 0.8;

class Art {
public:
    explicit Art(const Manifest& manifest);

    // The whole strip of an element at skin resolution (plain-only elements
    // at their own half size, since that is the image the library carries).
    std::unique_ptr<Canvas> Render(const Element& element);

    // Widths of the proportional list font, in plain pixels (codes 0..127).
    const std::array<int, 128>& ProportionalWidths() const { return m_propWidths; }
    int ProportionalHeight() const { return m_propHeight; }

    // The face of an effect panel background: its controls, their names and
    // its title, as DrawFxPanel draws them.
    FxFace FxPanelFaceOf(const Element& element) const;

    // Labels that collide with each other or with a control, found while drawing.
    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    struct PendingLabel {
        Font font;
        double x, cy;
        Align align;
        std::string text;
    };

    void DrawMainPanel(Canvas& canvas, const Element& element, int page);
    void DrawGlobalPage(Canvas& canvas, const Element& element);
    void DrawHeader(Canvas& canvas, const Element& element);
    void DrawAbout(Canvas& canvas, const Element& element);
    void DrawProgramInfo(Canvas& canvas, const Element& element);
    void DrawFxSlot(Canvas& canvas, const Element& element);
    void DrawFxPanel(Canvas& canvas, const Element& element);
    void DrawFxPanelFace(cairo_t* cr, const Element& element);
    // The common strip's art and names; patched: drawn on a panel background the strip's controls take patches from.
    void DrawFxStrip(cairo_t* cr, const std::string& owner, bool patched);
    void DrawDModLayer(cairo_t* cr, const Element& element, const std::string& title);
    void TapGraphWindow(cairo_t* cr, const Element& element, const FxFaceControl& graph);

    void DrawKnobFrame(cairo_t* cr, const Element& element, int frame);
    void DrawSelectKnobFrame(cairo_t* cr, const Element& element, int frame);
    void DrawLedFrame(cairo_t* cr, const Element& element, int frame);
    void DrawWheelFrame(cairo_t* cr, const Element& element, int frame);
    void DrawPushButton(cairo_t* cr, const Element& element, int value, bool pressed);
    void DrawKeyboardFrame(cairo_t* cr, const Element& element, int frame);
    void DrawIcon(cairo_t* cr, const Element& element, int value, bool pressed);
    void DrawTextButton(cairo_t* cr, const Element& element, int value, bool pressed);
    void DrawScrollArrow(cairo_t* cr, const Element& element, int frame);
    void DrawPlug(cairo_t* cr, const Element& element);
    void DrawBead(cairo_t* cr, const Element& element);
    void DrawGlyphStrip(Canvas& canvas, const Element& element, double scale);
    void DrawProportionalStrip(Canvas& canvas, const Element& element);
    void DrawVuMeter(cairo_t* cr, const Element& element);
    void DrawSlideSwitchFrame(cairo_t* cr, const Element& element, int frame);
    void DrawFaderHandle(cairo_t* cr, const Element& element);

    // Panel furniture.
    void Section(cairo_t* cr, double l, double t, double r, double b, const char* title, bool titleBelow);
    // Ticks from `gap` pixels outside the knob's radius, `tick` long at the ends and the middle.
    void KnobScale(cairo_t* cr, const Element& knob, double x, double y, double gap = 4, double tick = 7);
    void LcdWindow(cairo_t* cr, double x, double y, double w, double h);
    void LedBezel(cairo_t* cr, double x, double y, double size);
    void Socket(cairo_t* cr, double cx, double cy, bool output);
    void Label(cairo_t* cr, double x, double cy, Align align, const std::string& text, double squeeze = 0.9,
               const std::string& owner = "");
    void Title(cairo_t* cr, double x, double cy, Align align, const std::string& text, uint32_t colour);
    void Keep(double l, double t, double r, double b, const std::string& what, const std::string& key = "");
    // Draws the labels held back while the panel's furniture was drawn, then checks the page.
    void DrawHeldLabels(cairo_t* cr);
    void CheckOverlaps();
    void ForgetLayout();

    // The names' size while one element is drawn: its row's label=, else the
    // size the effect panels are laid out for.
    class LabelSize {
    public:
        LabelSize(Art& art, const Element& element) : m_art(art), m_saved(art.m_labelSize)
        {
            art.m_labelSize = element.Number("label", kDefaultLabelSize);
        }
        ~LabelSize() { m_art.m_labelSize = m_saved; }
        LabelSize(const LabelSize&) = delete;
        LabelSize& operator=(const LabelSize&) = delete;

    private:
        Art& m_art;
        double m_saved;
    };
    static constexpr double kDefaultLabelSize = 20;

    uint32_t C(const char* name) const { return m_manifest.Colour(name); }
    const Element& Need(const char* name) const;
    Font LabelFont(double squeeze = 0.9) const;
    Font TitleFont() const;

    const Manifest& m_manifest;
    std::array<int, 128> m_propWidths {};
    int m_propHeight = 10;
    double m_labelSize = kDefaultLabelSize;
    double m_titleSize = 24;
    std::vector<NameBox> m_labels;
    std::vector<NameBox> m_controls;
    std::vector<SectionArea> m_sections;
    // The main panel draws its names last, so no furniture drawn later covers one.
    bool m_holdLabels = false;
    std::vector<PendingLabel> m_heldLabels;
    std::vector<std::string> m_problems;
};

}  // namespace skingen
