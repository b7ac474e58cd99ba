/*
 * Turns each element of a skin manifest into a cairo Canvas image. Render picks the drawing by the
 * element's style: glyph strips, the main panel, crops of it, whole pictures through a table of
 * member functions, and strips of frames, one cell per frame. While a panel page is drawn, its
 * names, controls and sections are recorded in m_labels, m_controls and m_sections. CheckOverlaps
 * then passes them to CheckPanelNames, adds what it reports to m_problems and clears them, so each
 * page is checked on its own. The main panel holds back its names until the rest is drawn, so they
 * lie on top.
 */
#include "Art.h"

#include "FxPanelFace.h"
#include "PanelLayout.h"
#include "Rules.h"
#include "fxeditor/tables/DModLayerTable.h"
#include "fxeditor/tables/FxStripTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace skingen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Rad(double deg) { return deg * kPi / 180.0; }

// Screen direction of an angle measured counter-clockwise with y up.
void Direction(double deg, double& dx, double& dy)
{
    // The y component is negated because screen y grows downward: 90 degrees gives (0, -1),
    // straight up on the canvas, and 0 degrees points right.
    dx = std::cos(Rad(deg));
    dy = -std::sin(Rad(deg));
}

// Blends every channel, alpha included, linearly from a (t = 0) to b (t = 1) and rounds each one.
// Mix(0xFF000000, 0xFFFFFFFF, 0.5) gives 127.5 per colour channel, rounded to 128, so 0xFF808080;
// the alpha stays 255.
uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    auto ch = [&](int shift) {
        double va = (a >> shift) & 255, vb = (b >> shift) & 255;
        return static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

// Keeps the low 24 colour bits and puts the alpha in the top byte: alpha 0.5 becomes lround(127.5)
// = 128, so 0x80 over the same colour.
uint32_t WithAlpha(uint32_t argb, double alpha)
{
    return (static_cast<uint32_t>(std::lround(alpha * 255)) << 24) | (argb & 0xFFFFFF);
}

void Circle(cairo_t* cr, double cx, double cy, double r)
{
    // A new sub-path keeps cairo from drawing a line from the current point to the arc's start, so
    // several circles can share one path and stay apart.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

void RadialFill(cairo_t* cr, double cx, double cy, double r, uint32_t inner, uint32_t outer, double fx = 0,
                double fy = 0)
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx + fx, cy + fy, 0, cx, cy, r);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgba(pattern, at, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                                          (c & 255) / 255.0, (c >> 24) / 255.0);
    };
    stop(0, inner);
    stop(1, outer);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // cairo_set_source took its own reference, so the pattern can be released here, right after
    // the fill.
    cairo_pattern_destroy(pattern);
}

// The gradient runs down the y axis from y0 to y1 whatever the path's x extent. With preserve the
// path outlives the fill, so a stroke can follow on it.
void LinearFill(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, bool preserve = false)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgba(pattern, at, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                                          (c & 255) / 255.0, (c >> 24) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_set_source(cr, pattern);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Sets colour and width and strokes, which uses up the current path; callers build a new path
// after each Stroke.
void Stroke(cairo_t* cr, uint32_t colour, double width)
{
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

}  // namespace

// Frames are spread evenly over the sweep: with 128 frames, frame 127 gives t = 1 and the end
// angle, frame 0 the start. A strip of one frame always shows the start angle. A select knob
// ignores the element's start and sweep for the fixed select constants.
double PointerAngleDeg(const Element& element, int frame)
{
    const int n = element.frames;
    const double t = n > 1 ? static_cast<double>(frame) / (n - 1) : 0.0;
    if (element.style == "selknob")
        return kSelectStartDeg + kSelectSweepDeg * t;
    return KnobStartDeg(element) + KnobSweepDeg(element) * t;
}

// Used by KnobScale as well as the pointer, so the ticks and the pointer share one start angle.
double KnobStartDeg(const Element& element)
{
    return element.style == "selknob" ? kSelectStartDeg : element.Number("start", kKnobStartDeg);
}

double KnobSweepDeg(const Element& element)
{
    return element.style == "selknob" ? kSelectSweepDeg : element.Number("sweep", kKnobSweepDeg);
}

// A select knob's radius is fixed at 0.30 of its width, ignoring a radius parameter; a plain knob
// defaults to 0.40. For a 100-pixel cell that is 30 against 40.
double KnobRadius(const Element& element)
{
    return element.style == "selknob" ? element.width * 0.30 : element.Number("radius", element.width * 0.40);
}

// The centre defaults to the middle of one frame cell; cx and cy can move it, and KnobScale adds
// the knob's panel position to the same values.
double KnobCentreX(const Element& element)
{
    return element.Number("cx", element.width / 2.0);
}

double KnobCentreY(const Element& element)
{
    return element.Number("cy", element.height / 2.0);
}

double PointerTipRadius(const Element& element)
{
    // The pointer ends short of the rim, at 0.86 of the radius, leaving the grip notches' outer
    // part clear.
    return KnobRadius(element) * 0.86;
}

// The title size is the largest "title" number any element gives; when none gives one above 0,
// m_titleSize keeps its initial value. m_propHeight comes from the FontGeneva9 element, at half
// its height, when the manifest has it.
Art::Art(const Manifest& manifest) : m_manifest(manifest)
{
    // One title size for all the art: the largest the manifest asks of any
    // element. Names are printed at the size the element's row asks (label=).
    double title = 0;
    for (const Element& element : manifest.elements)
        title = std::max(title, element.Number("title", 0));
    if (title > 0)
        m_titleSize = title;
    if (const Element* prop = manifest.Find("FontGeneva9"))
        m_propHeight = prop->height / 2;
}

// Throws with the element's name, so a manifest lacking an element the art depends on stops the
// run with a readable message.
const Element& Art::Need(const char* name) const
{
    const Element* element = m_manifest.Find(name);
    if (!element)
        throw std::runtime_error(std::string("the art needs the element ") + name);
    return *element;
}

// The size is m_labelSize at the moment of the call; only the squeeze comes from the caller.
Font Art::LabelFont(double squeeze) const
{
    Font font;
    font.size = m_labelSize;
    font.squeeze = squeeze;
    return font;
}

Font Art::TitleFont() const
{
    Font font;
    font.size = m_titleSize;
    return font;
}

// A Plain element gets a canvas half the strip's size, cut down by the integer cast: a strip 101
// pixels wide gives 50.
std::unique_ptr<Canvas> Art::Render(const Element& element)
{
    const bool plainOnly = element.res == Resolution::Plain;
    const double scale = plainOnly ? 0.5 : 1.0;
    auto canvas = std::make_unique<Canvas>(static_cast<int>(element.StripWidth() * scale),
                                           static_cast<int>(element.StripHeight() * scale));
    cairo_t* cr = canvas->cr();
    const std::string& style = element.style;
    const int images = element.Images();
    const LabelSize labelSize(*this, element);

    // The glyph strip is the only style that gets the scale passed in; it scales its cell size
    // itself.
    if (style == "lcdfont") {
        DrawGlyphStrip(*canvas, element, scale);
        return canvas;
    }
    if (style == "mainpanel") {
        DrawMainPanel(*canvas, element, 1);
        return canvas;
    }
    // The background named by "of" is drawn whole on a temporary canvas at the given page (2 by
    // default), then the piece at (x, y) is copied into this canvas.
    if (style == "crop") {
        // A piece of another background, drawn with that background's other
        // labels, so it sits on it without a seam.
        const Element& of = Need(element.Param("of").c_str());
        Canvas full(of.width, of.height);
        DrawMainPanel(full, of, static_cast<int>(element.Number("page", 2)));
        canvas->CopyFrom(full, static_cast<int>(element.Number("x", 0)), static_cast<int>(element.Number("y", 0)));
        return canvas;
    }
    // Styles that draw one whole image.
    using WholeImage = void (Art::*)(Canvas&, const Element&);
    // Built once on the first call; each entry is a member function called on this object through
    // ->*.
    static const std::map<std::string, WholeImage> wholeImages = {
        {"propfont", &Art::DrawProportionalStrip}, {"globalpage", &Art::DrawGlobalPage},
        {"header", &Art::DrawHeader},              {"about", &Art::DrawAbout},
        {"proginfo", &Art::DrawProgramInfo},       {"fxslot", &Art::DrawFxSlot},
        {"fxpanel", &Art::DrawFxPanel},
    };
    if (auto found = wholeImages.find(style); found != wholeImages.end()) {
        (this->*found->second)(*canvas, element);
        return canvas;
    }

    // The scale is set before the cells, so every cell coordinate below is in full-resolution
    // units and a Plain strip comes out at half size.
    cairo_scale(cr, scale, scale);
    // Row strips lay their images side by side, other strips stack them: in a row 60 wide, image 3
    // starts at x = 180. The clip keeps each frame inside its cell, and the save and restore undo
    // the clip and translation before the next one.
    for (int image = 0; image < images; ++image) {
        cairo_save(cr);
        const bool row = element.layout == Layout::Row;
        const double cellX = row ? image * element.width : 0, cellY = row ? 0 : image * element.height;
        cairo_rectangle(cr, cellX, cellY, element.width, element.height);
        cairo_clip(cr);
        cairo_translate(cr, cellX, cellY);
        // Images come in pairs per value, unpressed then pressed: image 5 is value 2, pressed.
        const int value = image / 2;
        const bool pressed = image % 2 == 1;
        if (style == "knob")
            DrawKnobFrame(cr, element, image);
        else if (style == "selknob")
            DrawSelectKnobFrame(cr, element, image);
        else if (style == "led")
            DrawLedFrame(cr, element, image);
        else if (style == "wheel")
            DrawWheelFrame(cr, element, image);
        else if (style == "pushbutton")
            DrawPushButton(cr, element, value, pressed);
        else if (style == "keyboard")
            DrawKeyboardFrame(cr, element, image);
        else if (style == "icon")
            DrawIcon(cr, element, value, pressed);
        else if (style == "textbutton" || style == "glyphbutton")
            DrawTextButton(cr, element, value, pressed);
        else if (style == "scrollarrows")
            DrawScrollArrow(cr, element, image);
        else if (style == "plug")
            DrawPlug(cr, element);
        else if (style == "bead")
            DrawBead(cr, element);
        else if (style == "vumeter")
            DrawVuMeter(cr, element);
        else if (style == "slideswitch")
            DrawSlideSwitchFrame(cr, element, image);
        else if (style == "faderhandle")
            DrawFaderHandle(cr, element);
        else
            throw std::runtime_error("line " + std::to_string(element.line) + ": unknown style " + style);
        cairo_restore(cr);
    }
    return canvas;
}

// ---------------------------------------------------------------- controls

void Art::DrawKnobFrame(cairo_t* cr, const Element& element, int frame)
{
    // A black shadow at alpha 0x70, 2 pixels lower and 1.5 wider, goes first, then the lit skirt,
    // the notches and the cap over it.
    const double cx = KnobCentreX(element), cy = KnobCentreY(element), r = KnobRadius(element);
    // Shadow, skirt, cap.
    Circle(cr, cx, cy + 2, r + 1.5);
    SetColour(cr, 0x70000000);
    cairo_fill(cr);
    Circle(cr, cx, cy, r);
    RadialFill(cr, cx, cy, r, C("knobBody"), C("knobRim"), 0, -r * 0.3);
    // Grip notches turn with the knob.
    const double turn = PointerAngleDeg(element, frame);
    // 24 notches 15 degrees apart go once around the skirt, offset by the pointer angle so they
    // turn with the knob from frame to frame.
    for (int i = 0; i < 24; ++i) {
        double dx, dy;
        Direction(turn + i * 15.0, dx, dy);
        cairo_move_to(cr, cx + dx * r * 0.80, cy + dy * r * 0.80);
        cairo_line_to(cr, cx + dx * r * 0.97, cy + dy * r * 0.97);
    }
    Stroke(cr, C("knobGrip"), 2.0);
    Circle(cr, cx, cy, r * 0.74);
    RadialFill(cr, cx, cy, r * 0.74, C("knobCapLight"), C("knobCap"), -r * 0.2, -r * 0.35);
    Circle(cr, cx, cy, r * 0.74);
    Stroke(cr, C("knobRim"), 2.0);
    // Pointer.
    double dx, dy;
    Direction(turn, dx, dy);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + dx * r * 0.22, cy + dy * r * 0.22);
    cairo_line_to(cr, cx + dx * PointerTipRadius(element), cy + dy * PointerTipRadius(element));
    // The pointer is at least 4 pixels wide and grows with the knob above a radius of about 31.
    Stroke(cr, C("pointer"), std::max(4.0, r * 0.13));
}

void Art::DrawSelectKnobFrame(cairo_t* cr, const Element& element, int frame)
{
    // Unlike the plain knob, the centre is always the middle of the cell; cx and cy are not read
    // here.
    const double w = element.width, h = element.height;
    const double cx = w / 2, cy = h / 2, r = KnobRadius(element);
    Circle(cr, cx, cy + 2, r + 1.5);
    SetColour(cr, 0x70000000);
    cairo_fill(cr);
    Circle(cr, cx, cy, r);
    RadialFill(cr, cx, cy, r, C("knobBody"), C("knobRim"), 0, -r * 0.3);
    // A bar knob: a raised ridge across the cap, the pointer end marked.
    const double turn = PointerAngleDeg(element, frame);
    double dx, dy;
    Direction(turn, dx, dy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // atan2 of the screen direction, whose dy is already negated, turns the bar to the pointer's
    // angle on the canvas. The bar is 1.9 radii long and 0.52 radii thick, centred on the knob.
    cairo_rotate(cr, std::atan2(dy, dx));
    RoundedRect(cr, -r * 0.95, -r * 0.26, r * 1.9, r * 0.52, r * 0.2);
    LinearFill(cr, -r * 0.26, r * 0.26, C("knobCapLight"), C("knobCap"));
    RoundedRect(cr, -r * 0.95, -r * 0.26, r * 1.9, r * 0.52, r * 0.2);
    Stroke(cr, C("knobRim"), 2.0);
    cairo_restore(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + dx * r * 0.30, cy + dy * r * 0.30);
    cairo_line_to(cr, cx + dx * PointerTipRadius(element), cy + dy * PointerTipRadius(element));
    Stroke(cr, C("pointer"), std::max(4.0, r * 0.14));
}

// Frames come in banks of `steps`: bank 0 uses the ledOn colours, every later bank the ledSync
// ones. With 8 steps, frame 11 is bank 1 at level 3/7. With one step every frame is fully lit.
void Art::DrawLedFrame(cairo_t* cr, const Element& element, int frame)
{
    const int steps = static_cast<int>(element.Number("steps", 8));
    const int bank = frame / steps;
    double level = steps > 1 ? static_cast<double>(frame % steps) / (steps - 1) : 1.0;
    // An inverted strip is lit in its first frame (a lamp that shows "on" for a value of 0).
    if (element.Param("order") == "reverse")
        level = 1.0 - level;
    const uint32_t on = bank == 0 ? C("ledOn") : C("ledSync");
    const uint32_t off = bank == 0 ? C("ledOff") : C("ledSyncOff");
    const double w = element.width, h = element.height;
    // A wide cell (an LED the size of its label's button) keeps its lamp at the left.
    const double cx = element.Param("lamp") == "left" ? h / 2 : w / 2;
    // The lamp's radius leaves 3 pixels to the cell edge, room for the bezel drawn 2 pixels wider.
    const double cy = h / 2, r = std::min(w, h) / 2 - 3;
    Circle(cr, cx, cy, r + 2);
    SetColour(cr, C("ledBezel"));
    cairo_fill(cr);
    Circle(cr, cx, cy, r);
    // The centre blends from the off colour to the on colour lightened 35% toward white, the rim
    // from off to on, both by the level.
    RadialFill(cr, cx, cy, r, Mix(off, Mix(on, 0xFFFFFFFF, 0.35), level), Mix(off, on, level));
    // Glass highlight.
    Circle(cr, cx - r * 0.3, cy - r * 0.35, r * 0.35);
    SetColour(cr, WithAlpha(0xFFFFFF, 0.25 + 0.25 * level));
    cairo_fill(cr);
}

void Art::DrawWheelFrame(cairo_t* cr, const Element& element, int frame)
{
    const double w = element.width;
    // Only the top `paint` rows are drawn; the rest of the cell stays clear. The Keep in
    // DrawMainPanel uses the same number for the wheel's height.
    const double painted = element.Number("paint", element.height);
    // Recess.
    RoundedRect(cr, 0, 0, w, painted, 8);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    // Drum: ribs on a cylinder that turns with the frame.
    const double x0 = 8, x1 = w - 8, top = 6, bottom = painted - 6;
    // The drum is a cylinder seen side-on: a rib at angle phi lies at cy + radius * sin(phi), so
    // the ribs crowd toward the top and bottom edges.
    const double cy = (top + bottom) / 2, radius = (bottom - top) / 2;
    cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
    SetColour(cr, C("knobCapLight"));
    cairo_fill(cr);
    // The shade pattern is made here but painted only after the ribs and the centre mark, so it
    // darkens them toward both edges.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.85);
    cairo_pattern_add_color_stop_rgba(shade, 0.5, 1, 1, 1, 0.08);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.85);
    const int frames = std::max(1, element.frames);
    // The travel across the frames spans 180 degrees, frame / frames of it: with 128 frames, frame
    // 64 turns 90 degrees and the last frame about 178.6.
    const double turn = (static_cast<double>(frame) / frames) * 180.0;  // degrees over the whole travel
    for (int i = -40; i < 40; ++i) {
        // Ribs sit every 8 degrees; adding the turn modulo 8 scrolls them with the frame, and ribs
        // at or beyond 88 degrees from the front are hidden behind the drum.
        double phi = i * 8.0 + std::fmod(turn, 8.0);
        if (phi <= -88 || phi >= 88)
            continue;
        double y = cy + radius * std::sin(Rad(phi));
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
        // Ribs thin toward the edges with the cosine of their angle, down to 0.7 of 3 pixels.
        Stroke(cr, C("knobGrip"), 3.0 * std::max(0.7, std::cos(Rad(phi))));
    }
    // The centre mark (the rest position) travels with the drum.
    double phi = turn - 90.0;
    if (phi > -80 && phi < 80) {
        double y = cy + radius * std::sin(Rad(phi));
        cairo_rectangle(cr, x0, y - 3, x1 - x0, 6);
        SetColour(cr, C("accentBright"));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    RoundedRect(cr, 1, 1, w - 2, painted - 2, 8);
    Stroke(cr, C("sectionEdge"), 2.0);
}

// The value is not used; the frame looks the same for every value, and only the press changes it.
void Art::DrawPushButton(cairo_t* cr, const Element& element, int, bool pressed)
{
    const double w = element.width, h = element.height;
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    Circle(cr, cx, cy, r + 2);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    // A pressed button shows an accent ring between its recess and a cap 2 pixels smaller, and the
    // cap moves down 1 pixel.
    if (pressed) {
        Circle(cr, cx, cy, r);
        SetColour(cr, C("accentBright"));
        cairo_fill(cr);
    }
    const double cap = pressed ? r - 4 : r - 2;
    Circle(cr, cx, cy + (pressed ? 1 : 0), cap);
    RadialFill(cr, cx, cy, cap, pressed ? C("knobCap") : C("knobCapLight"), C("knobBody"), 0, -cap * 0.4);
    Circle(cr, cx, cy + (pressed ? 1 : 0), cap);
    Stroke(cr, C("knobRim"), 2.0);
}

void Art::DrawKeyboardFrame(cairo_t* cr, const Element& element, int frame)
{
    // 52 white keys of 30 pixels; frame f shows pressed the white keys whose
    // parity bit (2 even, 1 odd) is in f and every black key when bit 4 is.
    const double keyW = 30, h = element.height;
    // Bits of the frame number: 1 presses the odd white keys, 2 the even ones, 4 every black key,
    // so frame 7 shows all keys down and frame 0 none.
    const double blackW = element.Number("blackWidth", 16), blackH = element.Number("blackHeight", 97);
    const uint32_t accent = C("accent");
    cairo_rectangle(cr, 0, 0, element.width, h);
    SetColour(cr, C("keyGap"));
    cairo_fill(cr);
    for (int w = 0; w < 52; ++w) {
        const bool down = (frame & (w % 2 == 0 ? 2 : 1)) != 0;
        const double x = w * keyW;
        // The key's rounded top starts 6 pixels above the cell and is cut off by the cell's clip,
        // so only the lower corners show round.
        RoundedRect(cr, x + 1, -6, keyW - 2, h + 6 - 2, 4);
        if (down)
            LinearFill(cr, 0, h, Mix(accent, 0xFFFFFFFF, 0.15), accent);
        else
            LinearFill(cr, 0, h, C("whiteKeyTop"), C("whiteKey"));
        // Front lip.
        cairo_rectangle(cr, x + 1, h - (down ? 6 : 10), keyW - 2, down ? 4 : 8);
        SetColour(cr, down ? Mix(accent, 0xFF000000, 0.3) : C("whiteKeyLip"));
        cairo_fill(cr);
    }
    // Black keys at the places of the keyboard's hit test (A#0, then per octave from C1).
    std::vector<double> blacks {26};
    // Octaves are 210 pixels, seven white keys of 30; the offsets are measured from x = 60, so
    // octave 0's black keys start at 78, 116, 168, 202 and 236.
    const double spans[5] = {18, 56, 108, 142, 176};
    for (int octave = 0; octave < 7; ++octave)
        for (double s : spans)
            blacks.push_back(60 + 210 * octave + s);
    const bool down = (frame & 4) != 0;
    for (double x : blacks) {
        RoundedRect(cr, x, -6, blackW, blackH + 6, 3);
        if (down)
            LinearFill(cr, 0, blackH, Mix(accent, 0xFF000000, 0.2), accent);
        else
            LinearFill(cr, 0, blackH, C("blackKey"), C("blackKeyTop"));
        cairo_rectangle(cr, x + 3, blackH - (down ? 8 : 12), blackW - 6, down ? 5 : 9);
        SetColour(cr, down ? Mix(accent, 0xFFFFFFFF, 0.3) : C("blackKeyLip"));
        cairo_fill(cr);
    }
}

void Art::DrawIcon(cairo_t* cr, const Element& element, int value, bool pressed)
{
    // An icon whose lit value would read as a state the editor is not in
    // (lit=no) draws both values alike.
    if (element.Param("lit", "yes") == "no")
        value = 0;
    const double w = element.width, h = element.height;
    // The face is a square 4 pixels smaller than the cell's short side, centred, and 1 pixel lower
    // while pressed.
    const double face = std::min(w, h) - 4;
    const double fx = (w - face) / 2, fy = (h - face) / 2 + (pressed ? 1 : 0);
    RoundedRect(cr, fx, fy, face, face, 8);
    if (value)
        LinearFill(cr, fy, fy + face, Mix(C("accent"), 0xFFFFFFFF, pressed ? 0.0 : 0.12), C("accent"));
    else
        LinearFill(cr, fy, fy + face, pressed ? C("buttonDown") : C("buttonTop"), C("buttonFace"));
    RoundedRect(cr, fx + 1, fy + 1, face - 2, face - 2, 7);
    Stroke(cr, value ? Mix(C("accent"), 0xFFFFFFFF, 0.4) : C("sectionEdge"), 2.0);

    // The glyph turns white on a lit face and on a pressed one; otherwise it uses iconInk.
    const uint32_t ink = value || pressed ? 0xFFFFFFFF : C("iconInk");
    // Every glyph is sized by s, 0.30 of the face, so the glyphs scale with the icon cell.
    const double cx = w / 2, cy = fy + face / 2, s = face * 0.30;
    const double line = 3.0;
    SetColour(cr, ink);
    cairo_set_line_width(cr, line);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const std::string glyph = element.Param("glyph");
    if (glyph == "save" || glyph == "saveas") {
        // Arrow into a tray.
        cairo_move_to(cr, cx, cy - s);
        cairo_line_to(cr, cx, cy + s * 0.35);
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.15);
        cairo_line_to(cr, cx, cy + s * 0.35);
        cairo_line_to(cr, cx + s * 0.5, cy - s * 0.15);
        cairo_move_to(cr, cx - s, cy + s * 0.3);
        cairo_line_to(cr, cx - s, cy + s);
        cairo_line_to(cr, cx + s, cy + s);
        cairo_line_to(cr, cx + s, cy + s * 0.3);
        cairo_stroke(cr);
        // Save as adds a small plus sign at the upper right to the save glyph.
        if (glyph == "saveas") {
            cairo_move_to(cr, cx + s * 0.75, cy - s);
            cairo_line_to(cr, cx + s * 0.75, cy - s * 0.3);
            cairo_move_to(cr, cx + s * 0.4, cy - s * 0.65);
            cairo_line_to(cr, cx + s * 1.1, cy - s * 0.65);
            cairo_stroke(cr);
        }
    } else if (glyph == "settings") {
        // Eight spokes 45 degrees apart from 0.62 s to 1.02 s make the cog's teeth around a ring,
        // with a filled hub.
        for (int i = 0; i < 8; ++i) {
            double a = Rad(i * 45.0);
            cairo_move_to(cr, cx + std::cos(a) * s * 0.62, cy + std::sin(a) * s * 0.62);
            cairo_line_to(cr, cx + std::cos(a) * s * 1.02, cy + std::sin(a) * s * 1.02);
        }
        cairo_stroke(cr);
        Circle(cr, cx, cy, s * 0.62);
        cairo_stroke(cr);
        Circle(cr, cx, cy, s * 0.22);
        cairo_fill(cr);
    } else if (glyph == "list") {
        for (int i = -1; i <= 1; ++i) {
            Circle(cr, cx - s * 0.8, cy + i * s * 0.7, 2.5);
            cairo_fill(cr);
            cairo_move_to(cr, cx - s * 0.35, cy + i * s * 0.7);
            cairo_line_to(cr, cx + s, cy + i * s * 0.7);
        }
        cairo_stroke(cr);
    } else if (glyph == "menu") {
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, cx - s, cy + i * s * 0.65);
            cairo_line_to(cr, cx + s, cy + i * s * 0.65);
        }
        cairo_stroke(cr);
    } else if (glyph == "dec" || glyph == "inc") {
        // d mirrors one chevron into the other: for dec, d = -1 puts the two ends at cx + 0.45 s
        // and the point at cx - 0.45 s, so it points left.
        const double d = glyph == "dec" ? -1 : 1;
        cairo_move_to(cr, cx - d * s * 0.45, cy - s * 0.85);
        cairo_line_to(cr, cx + d * s * 0.45, cy);
        cairo_line_to(cr, cx - d * s * 0.45, cy + s * 0.85);
        cairo_set_line_width(cr, 4.0);
        cairo_stroke(cr);
    } else if (glyph == "info") {
        Circle(cr, cx, cy, s * 1.05);
        cairo_stroke(cr);
        Circle(cr, cx, cy - s * 0.5, 2.5);
        cairo_fill(cr);
        cairo_move_to(cr, cx, cy - s * 0.1);
        cairo_line_to(cr, cx, cy + s * 0.6);
        cairo_stroke(cr);
    } else {
        // An unknown glyph stops the run with the manifest line it came from.
        throw std::runtime_error("line " + std::to_string(element.line) + ": unknown icon glyph " + glyph);
    }
}

void Art::DrawTextButton(cairo_t* cr, const Element& element, int value, bool pressed)
{
    const double w = element.width, h = element.height;
    const double inset = 2;
    const double y = inset + (pressed ? 1 : 0);
    // The corner radius is a quarter of the height, at most 10 pixels.
    const double radius = std::min(10.0, h / 4);
    // A position switch shows its position by its dots; only a press lights its face.
    const bool lit = pressed || (value && element.Param("glyph") != "dots");
    RoundedRect(cr, inset, y, w - 2 * inset, h - 2 * inset - 1, radius);
    if (lit)
        LinearFill(cr, y, h, Mix(C("accent"), 0xFFFFFFFF, pressed ? 0.0 : 0.12), C("accent"));
    else
        LinearFill(cr, y, h, C("buttonTop"), C("buttonFace"));
    RoundedRect(cr, inset + 1, y + 1, w - 2 * inset - 2, h - 2 * inset - 3, radius - 1);
    Stroke(cr, lit ? Mix(C("accent"), 0xFFFFFFFF, 0.4) : C("sectionEdge"), 2.0);
    const uint32_t ink = lit ? 0xFFFFFFFF : C("iconInk");

    if (element.style == "textbutton") {
        // Value 1 shows text1, falling back to text0 when there is none; underscores in the
        // parameter are printed as spaces.
        std::string text = element.Param(value ? "text1" : "text0", element.Param("text0"));
        for (char& c : text)
            if (c == '_')
                c = ' ';
        DrawLabel(cr, LabelFont(1.0), ink, w / 2, y + (h - 2 * inset - 1) / 2, Align::Centre, text);
        return;
    }
    // Small glyph buttons of the browser.
    const double cx = w / 2, cy = y + (h - 2 * inset) / 2, s = std::min(w, h) * 0.26;
    SetColour(cr, ink);
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const std::string glyph = element.Param("glyph");
    if (glyph == "speaker") {
        cairo_move_to(cr, cx - s * 1.1, cy - s * 0.4);
        cairo_line_to(cr, cx - s * 0.5, cy - s * 0.4);
        cairo_line_to(cr, cx + s * 0.1, cy - s);
        cairo_line_to(cr, cx + s * 0.1, cy + s);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.4);
        cairo_line_to(cr, cx - s * 1.1, cy + s * 0.4);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Value 1 adds two sound waves, arcs of about 46 degrees either side of the speaker's
        // axis.
        if (value) {
            cairo_arc(cr, cx + s * 0.1, cy, s * 0.7, -0.8, 0.8);
            cairo_stroke(cr);
            cairo_arc(cr, cx + s * 0.1, cy, s * 1.1, -0.8, 0.8);
            cairo_stroke(cr);
        }
    } else if (glyph == "lock") {
        cairo_rectangle(cr, cx - s * 0.9, cy - s * 0.1, s * 1.8, s * 1.2);
        cairo_fill(cr);
        // Value 1 draws the shackle centred over the body, closed; value 0 draws it shifted right
        // and raised, open.
        if (value)
            cairo_arc(cr, cx, cy - s * 0.1, s * 0.6, kPi, 2 * kPi);
        else
            cairo_arc(cr, cx + s * 0.5, cy - s * 0.45, s * 0.6, kPi * 1.05, 2 * kPi);
        cairo_stroke(cr);
    } else if (glyph == "chevron") {
        cairo_move_to(cr, cx - s, cy - s * 0.4);
        cairo_line_to(cr, cx, cy + s * 0.5);
        cairo_line_to(cr, cx + s, cy - s * 0.4);
        cairo_stroke(cr);
    } else if (glyph == "dots") {
        // A multi-position switch: one dot per position, the current one lit.
        const int positions = std::max(1, element.frames);
        // The dots' pitch is 1.3 s at most and shrinks so that all positions fit the face less 12
        // pixels. Positions are centred on cx: with 3 positions they sit at -1, 0 and +1 pitch.
        const double pitch = std::min(s * 1.3, (w - 2 * inset - 12) / positions);
        for (int k = 0; k < positions; ++k) {
            Circle(cr, cx + (k - (positions - 1) / 2.0) * pitch, cy, pitch * 0.3);
            SetColour(cr, k == value ? C("ledOn") : Mix(ink, 0xFF000000, 0.55));
            cairo_fill(cr);
        }
    } else if (glyph == "close") {
        cairo_move_to(cr, cx - s, cy - s);
        cairo_line_to(cr, cx + s, cy + s);
        cairo_move_to(cr, cx + s, cy - s);
        cairo_line_to(cr, cx - s, cy + s);
        cairo_stroke(cr);
    } else {
        throw std::runtime_error("line " + std::to_string(element.line) + ": unknown button glyph " + glyph);
    }
}

void Art::DrawScrollArrow(cairo_t* cr, const Element& element, int frame)
{
    const double w = element.width, h = element.height;
    // Four frames: odd frames are pressed, frames 2 and 3 point forward (down), frames 0 and 1
    // back (up).
    const bool pressed = frame % 2 == 1;
    const bool forward = frame >= 2;
    if (pressed) {
        Circle(cr, w / 2, h / 2, std::min(w, h) / 2);
        SetColour(cr, C("accent"));
        cairo_fill(cr);
    }
    const double s = std::min(w, h) * 0.30;
    const double d = forward ? 1 : -1;
    // d flips the triangle: forward, the flat side is above the middle and the point 0.7 s below
    // it.
    cairo_move_to(cr, w / 2 - s, h / 2 - d * s * 0.5);
    cairo_line_to(cr, w / 2 + s, h / 2 - d * s * 0.5);
    cairo_line_to(cr, w / 2, h / 2 + d * s * 0.7);
    cairo_close_path(cr);
    SetColour(cr, pressed ? 0xFFFFFFFF : C("iconInk"));
    cairo_fill(cr);
}

void Art::DrawPlug(cairo_t* cr, const Element& element)
{
    const double w = element.width, h = element.height;
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    // A 0x80 black shadow 2 pixels lower goes under the plug body.
    Circle(cr, cx, cy + 2, r);
    SetColour(cr, 0x80000000);
    cairo_fill(cr);
    Circle(cr, cx, cy, r);
    RadialFill(cr, cx, cy, r, C("plugBodyLight"), C("plugBody"), -r * 0.3, -r * 0.4);
    // 16 grip ridges 22.5 degrees apart, from 0.78 to 0.97 of the radius.
    for (int i = 0; i < 16; ++i) {
        double a = Rad(i * 22.5);
        cairo_move_to(cr, cx + std::cos(a) * r * 0.78, cy + std::sin(a) * r * 0.78);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.97, cy + std::sin(a) * r * 0.97);
    }
    Stroke(cr, 0xFF000000, 2.0);
    Circle(cr, cx, cy, r * 0.55);
    // The collar colour is the colour entry the "collar" parameter names ("cable" by default), lit
    // 30% toward white at its inner stop.
    RadialFill(cr, cx, cy, r * 0.55, Mix(C(element.Param("collar", "cable").c_str()), 0xFFFFFFFF, 0.3),
               C(element.Param("collar", "cable").c_str()), -r * 0.15, -r * 0.2);
}

void Art::DrawBead(cairo_t* cr, const Element& element)
{
    const double w = element.width, h = element.height;
    // The bead fills its cell less 1 pixel, lit 45% toward white near its upper left and shaded
    // 45% toward black at the rim.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    const uint32_t colour = C(element.Param("colour", "cable").c_str());
    Circle(cr, cx, cy, r);
    RadialFill(cr, cx, cy, r, Mix(colour, 0xFFFFFFFF, 0.45), Mix(colour, 0xFF000000, 0.45), -r * 0.2, -r * 0.35);
}

void Art::DrawVuMeter(cairo_t* cr, const Element& element)
{
    const double w = element.width, h = element.height;
    // An unlit strip is darkened 75% toward black, so the lit and unlit pictures share their
    // colours' positions.
    const bool lit = element.Number("lit", 1) != 0;
    const int segments = static_cast<int>(element.Number("segments", 20));
    const double pitch = w / segments;
    for (int i = 0; i < segments; ++i) {
        double t = static_cast<double>(i) / segments;
        // Segments take their colour from where they start: with 20 segments, 0 to 13 are low (13
        // starts at 0.65), 14 to 17 mid and 18 and 19 high.
        uint32_t colour = t < 0.7 ? C("meterLow") : (t < 0.9 ? C("meterMid") : C("meterHigh"));
        if (!lit)
            colour = Mix(colour, 0xFF000000, 0.75);
        // The gap between segments is a third of the pitch, at most 2 pixels.
        cairo_rectangle(cr, i * pitch, 0, pitch - std::min(2.0, pitch / 3), h);
        SetColour(cr, colour);
        cairo_fill(cr);
    }
}

void Art::DrawSlideSwitchFrame(cairo_t* cr, const Element& element, int frame)
{
    const double w = element.width, h = element.height;
    const int positions = std::max(1, element.frames);
    if (element.Param("orient") == "horizontal") {
        // The left end is the highest position, as the control maps it.
        RoundedRect(cr, 2, h * 0.3, w - 4, h * 0.4, h * 0.2);
        SetColour(cr, C("recess"));
        cairo_fill(cr);
        const double grip = h * 0.9, travel = w - 4 - grip;
        // Horizontal: frame 0 sits at the right end and the last frame at the left; with 3
        // positions frame 1 is in the middle. One position puts the grip in the middle.
        const double x = 2 + travel * (positions > 1 ? 1.0 - static_cast<double>(frame) / (positions - 1) : 0.5);
        RoundedRect(cr, x, h * 0.05, grip, h * 0.9, 4);
        LinearFill(cr, h * 0.05, h * 0.95, C("knobCapLight"), C("knobCap"));
        cairo_rectangle(cr, x + grip / 2 - 1.5, h * 0.15, 3, h * 0.7);
        SetColour(cr, C(element.Param("mark", "ledOn").c_str()));
        cairo_fill(cr);
        return;
    }
    RoundedRect(cr, w * 0.3, 2, w * 0.4, h - 4, w * 0.2);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    // Position 0 at the bottom, like the pointer bands of the control.
    const double travel = h - 4 - w * 0.5;
    // Vertical: the same fraction moves the grip from the bottom (frame 0) to the top (last frame)
    // of a travel of the height less 4 and the grip's half-width height.
    const double y = 2 + travel * (positions > 1 ? 1.0 - static_cast<double>(frame) / (positions - 1) : 0.5);
    RoundedRect(cr, w * 0.15, y, w * 0.7, w * 0.5, 4);
    LinearFill(cr, y, y + w * 0.5, C("knobCapLight"), C("knobCap"));
    cairo_rectangle(cr, w * 0.2, y + w * 0.25 - 1.5, w * 0.6, 3);
    SetColour(cr, C(element.Param("mark", "ledOn").c_str()));
    cairo_fill(cr);
}

void Art::DrawFaderHandle(cairo_t* cr, const Element& element)
{
    const double w = element.width, h = element.height;
    RoundedRect(cr, 2, 2, w - 4, h - 4, 4);
    LinearFill(cr, 2, h - 2, C("knobCapLight"), C("knobCap"));
    cairo_rectangle(cr, w / 2 - 1.5, 4, 3, h - 8);
    SetColour(cr, C("pointer"));
    cairo_fill(cr);
}

// ---------------------------------------------------------------- fonts

void Art::DrawGlyphStrip(Canvas& canvas, const Element& element, double scale)
{
    cairo_t* cr = canvas.cr();
    // The cells are the element's size times the scale, stacked downward, one per code 0 to 127.
    const double cw = element.width * scale, ch = element.height * scale;
    const std::string paper = element.Param("paper", "none");
    const uint32_t ink = C(element.Param("ink", "0xFFFFFFFF").c_str());
    Font font;
    font.family = "DejaVu Sans Mono";
    font.bold = false;
    // The font size is bounded both by the cell width divided by 0.602 and by the cell height,
    // then cut to 98%.
    font.size = std::min(cw / 0.602, ch) * 0.98;
    const double baseline = std::round(ch * 0.80);
    for (int code = 0; code < 128; ++code) {
        const double top = code * ch;
        if (paper != "none") {
            cairo_rectangle(cr, 0, top, cw, ch);
            SetColour(cr, C(paper.c_str()));
            cairo_fill(cr);
        }
        if (code == 0) {
            // Glyph 0 is the caret of an open editor.
            cairo_rectangle(cr, 0, top, std::max(1.0, std::round(cw / 6)), ch);
            SetColour(cr, ink);
            cairo_fill(cr);
            continue;
        }
        // Codes 1 to 32 and 127 leave their cells blank, only the paper drawn, when there is
        // paper.
        if (code < 33 || code == 127)
            continue;
        const std::string text(1, static_cast<char>(code));
        const double capCentre = top + baseline - CapHeight(cr, font) / 2;
        // Each glyph is centred across its cell, rounded to whole pixels, with its capitals
        // centred on the baseline less half the cap height.
        DrawLabel(cr, font, ink, std::round((cw - TextWidth(cr, font, text)) / 2), capCentre, Align::Left, text);
    }
}

void Art::DrawProportionalStrip(Canvas& canvas, const Element& element)
{
    // Cells of the skin-resolution strip are twice the plain widths, which the
    // generator also writes as the code's width table.
    cairo_t* cr = canvas.cr();
    // Filling m_propWidths is part of drawing this strip: codes below 32 get width 10, code 127
    // the space's width, every other code its rounded plain-size width, at least 1.
    const double ch = element.height;
    Font plain;
    plain.bold = false;
    plain.size = element.Number("em", 9.43);
    Font skin = plain;
    // Glyphs are drawn at twice the plain size, so a glyph 5 plain pixels wide fills 10 pixels of
    // its skin cell.
    skin.size = plain.size * 2;
    const double baseline = std::round(ch * 0.78);
    for (int code = 0; code < 128; ++code) {
        if (code < 32) {
            m_propWidths[code] = 10;
            continue;
        }
        if (code == 127) {
            m_propWidths[code] = m_propWidths[32];
            continue;
        }
        const std::string text(1, static_cast<char>(code));
        m_propWidths[code] = std::max(1, static_cast<int>(std::lround(TextWidth(cr, plain, text))));
        // A glyph whose doubled width does not fit the strip's width stops the run rather than
        // being cut off.
        if (m_propWidths[code] * 2 > element.width)
            throw std::runtime_error("FontGeneva9: glyph " + text + " is wider than the strip");
        const double top = code * ch;
        const double capCentre = top + baseline - CapHeight(cr, skin) / 2;
        // Glyphs are drawn white and left-aligned at x = 0; no ink parameter is read.
        DrawLabel(cr, skin, 0xFFFFFFFF, 0, capCentre, Align::Left, text);
    }
}

// ---------------------------------------------------------------- panel furniture

void Art::Keep(double l, double t, double r, double b, const std::string& what, const std::string& key)
{
    // Records the box for the overlap check; callers that need a key or a round shape set it on
    // the back of m_controls right afterwards.
    m_controls.push_back({l, t, r, b, what, key});
}

void Art::Label(cairo_t* cr, double x, double cy, Align align, const std::string& text, double squeeze,
                const std::string& owner)
{
    const Font font = LabelFont(squeeze);
    const double w = TextWidth(cr, font, text);
    const double cap = CapHeight(cr, font);
    // The box's left edge follows the alignment: a centred name 40 wide at x = 100 starts at 80.
    // Its height is the cap height plus 1 pixel above and below.
    const double left = align == Align::Left ? x : (align == Align::Centre ? x - w / 2 : x - w);
    m_labels.push_back({left, cy - cap / 2 - 1, left + w, cy + cap / 2 + 1, text, owner});
    // While names are held, they are recorded now and drawn later by DrawHeldLabels; otherwise
    // they are drawn at once.
    if (m_holdLabels)
        m_heldLabels.push_back({font, x, cy, align, text});
    else
        DrawLabel(cr, font, C("labelText"), x, cy, align, text);
}

void Art::DrawHeldLabels(cairo_t* cr)
{
    // Drawing the held names last puts them over the jacks, knobs and windows drawn after them in
    // DrawMainPanel. Holding ends here, so names drawn later go straight onto the canvas.
    for (const PendingLabel& label : m_heldLabels)
        DrawLabel(cr, label.font, C("labelText"), label.x, label.cy, label.align, label.text);
    m_heldLabels.clear();
    m_holdLabels = false;
}

void Art::Title(cairo_t* cr, double x, double cy, Align align, const std::string& text, uint32_t colour)
{
    DrawLabel(cr, TitleFont(), colour, x, cy, align, text);
}

void Art::CheckOverlaps()
{
    // Problems from every page add up in m_problems; the layout is then cleared so the next page
    // starts empty.
    const std::vector<std::string> problems = CheckPanelNames(m_labels, m_controls, m_sections);
    m_problems.insert(m_problems.end(), problems.begin(), problems.end());
    ForgetLayout();
}

void Art::ForgetLayout()
{
    // Only the main panel's labels are checked against its controls.
    m_labels.clear();
    m_controls.clear();
    m_sections.clear();
}

void Art::Section(cairo_t* cr, double l, double t, double r, double b, const char* title, bool titleBelow)
{
    RoundedRect(cr, l, t, r - l, b - t, 10);
    SetColour(cr, C("section"));
    cairo_fill(cr);
    RoundedRect(cr, l + 1, t + 1, r - l - 2, b - t - 2, 9);
    Stroke(cr, C("sectionEdge"), 2.0);
    const double bar = 28;
    // The 28-pixel bar sits 4 pixels inside the top or, with titleBelow, the bottom. The recorded
    // section keeps the free span beside it: for t = 200 and a top bar, from 232 down to b.
    const double barTop = titleBelow ? b - bar - 4 : t + 4;
    RoundedRect(cr, l + 4, barTop, r - l - 8, bar, 6);
    SetColour(cr, C("title"));
    cairo_fill(cr);
    Title(cr, l + 16, barTop + bar / 2, Align::Left, title, C("titleText"));
    m_sections.push_back({{l, t, r, b, title, ""}, titleBelow ? t : barTop + bar, titleBelow ? barTop : b});
}

void Art::KnobScale(cairo_t* cr, const Element& knob, double x, double y, double gap, double tick)
{
    const double cx = x + KnobCentreX(knob), cy = y + KnobCentreY(knob);
    const double r = KnobRadius(knob);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Plain knobs get 11 ticks, one per tenth of the sweep; a select knob gets one per frame, all
    // drawn as major ticks.
    const int ticks = knob.style == "selknob" ? knob.frames : 11;
    const double start = KnobStartDeg(knob);
    const double sweep = KnobSweepDeg(knob);
    for (int i = 0; i < ticks; ++i) {
        double dx, dy;
        Direction(start + sweep * i / (ticks - 1), dx, dy);
        // Among 11 ticks the ends and the middle (index 5) are major; the minor ones are
        // round(tick * 4 / 7) long, 8 pixels for a tick of 14.
        const bool major = i == 0 || i == ticks - 1 || i == ticks / 2 || knob.style == "selknob";
        cairo_move_to(cr, cx + dx * (r + gap), cy + dy * (r + gap));
        const double length = major ? tick : std::round(tick * 4 / 7);
        cairo_line_to(cr, cx + dx * (r + gap + length), cy + dy * (r + gap + length));
        Stroke(cr, major ? C("labelText") : C("tick"), major ? 3.0 : 2.0);
    }
    // The scale's reach: a name keeps clear of the ticks too.
    const double disc = r + gap + tick;
    // The kept box is the square around the whole tick disc, marked round, so names are checked
    // against the scale's reach and not only the knob.
    Keep(cx - disc, cy - disc, cx + disc, cy + disc, "a knob at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    m_controls.back().round = true;
}

void Art::LcdWindow(cairo_t* cr, double x, double y, double w, double h)
{
    RoundedRect(cr, x, y, w, h, 4);
    SetColour(cr, C("lcd"));
    cairo_fill(cr);
    RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, 3);
    Stroke(cr, C("lcdEdge"), 2.0);
}

void Art::LedBezel(cairo_t* cr, double x, double y, double size)
{
    // Only the recess is drawn; the lamp itself is the LED strip's image laid over it. The kept
    // box reaches 2 pixels beyond the lamp's size, as the recess does.
    Circle(cr, x + size / 2, y + size / 2, size / 2 + 2);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    Keep(x - 2, y - 2, x + size + 2, y + size + 2, "a lamp at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    m_controls.back().round = true;
}

void Art::Socket(cairo_t* cr, double cx, double cy, bool output)
{
    const double r = 19;
    // The outputs' ring: narrow enough that a name between two jacks 74 apart
    // keeps its air from the jack above.
    constexpr double kOutputRing = 2;
    // An output wears a ring of the title colour 2 pixels wider than the nut.
    if (output) {
        Circle(cr, cx, cy, r + kOutputRing);
        SetColour(cr, C("title"));
        cairo_fill(cr);
    }
    // Hex nut, ring, hole.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 6; ++i) {
        // Six corners starting at 30 degrees put two corners straight up and down and flat sides
        // left and right.
        double a = Rad(30 + i * 60);
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        else
            cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_close_path(cr);
    LinearFill(cr, cy - r, cy + r, C("metalLight"), C("metal"));
    Circle(cr, cx, cy, r * 0.66);
    RadialFill(cr, cx, cy, r * 0.66, C("metal"), C("metalLight"), -r * 0.2, -r * 0.3);
    Circle(cr, cx, cy, r * 0.40);
    SetColour(cr, C("jackHole"));
    cairo_fill(cr);
    // The kept box includes the output ring, and stackAir is set for jacks in the overlap check.
    const double outer = output ? r + kOutputRing : r;
    Keep(cx - outer, cy - outer, cx + outer, cy + outer,
         "a jack at " + std::to_string(int(cx)) + "," + std::to_string(int(cy)));
    m_controls.back().round = true;
    m_controls.back().stackAir = kJackStackAir;
}

// ---------------------------------------------------------------- pages

void Art::DrawMainPanel(Canvas& canvas, const Element& element, int page)
{
    using namespace layout;
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    const LabelSize labelSize(*this, element);  // a crop of the panel prints the panel's names
    // Holding names here is undone only by DrawHeldLabels near the end of this method.
    m_holdLabels = true;
    cairo_rectangle(cr, 0, 0, W, H);
    LinearFill(cr, 0, H, C("panelTop"), C("panel"));
    // End cheeks.
    for (double x : {0.0, W - 14}) {
        cairo_rectangle(cr, x, 0, 14, H);
        LinearFill(cr, 0, H, C("cheekTop"), C("cheek"));
    }
    // The header strip lies over the top; LED 10 shows through a window in it.
    LedBezel(cr, kExtInLedX, kExtInLedY, Need("LedEdit").width);

    for (const layout::Section& s : kSections)
        Section(cr, s.left, s.top, s.right, s.bottom, s.title, s.titleBelow);

    const Element& small = Need("Knob-S4_main-iHalvo");
    const Element& large = Need("Knob-L4_main-iHalvo");
    const Element& large128 = Need("Knob-L4_main-iHalvo_128");
    const Element& select = Need("Knob-L4_select4");
    const Element& led = Need("LedEdit");

    for (size_t i = 0; i < kKnobs.size(); ++i) {
        const Knob& knob = kKnobs[i];
        // A knob of page 0 appears on every page; others only on their own page. A crop with page
        // 2 draws the page-2 knobs.
        if (knob.page != 0 && knob.page != page)
            continue;
        const Element& strip = knob.strip == KnobStrip::Small ? small : (knob.strip == KnobStrip::Large ? large : large128);
        KnobScale(cr, strip, knob.x, knob.y);
        const std::string key = "knob " + std::to_string(i);
        // KnobScale has just pushed the knob's scale box; the key links the scale to the knob's
        // name in the overlap check.
        m_controls.back().key = key;
        // Between the scale's end ticks, under the knob.
        const double labelY = knob.y == 843 ? 950 : knob.y + strip.height + 14;
        Label(cr, knob.x + strip.width / 2.0, labelY, Align::Centre, knob.label, 0.72, key);
    }
    for (size_t i = 0; i < kSelectKnobs.size(); ++i) {
        const SelectKnob& knob = kSelectKnobs[i];
        KnobScale(cr, select, knob.x, knob.y);
        const std::string key = "select " + std::to_string(i);
        m_controls.back().key = key;
        const double cx = knob.x + select.width / 2.0, cy = knob.y + select.height / 2.0;
        // Position names over the dial: the outer two beside the end ticks,
        // held inside the section's sides, the inner two above them.
        const double offsetX[4] = {-69, -24, 24, 69};
        // Each select knob gives its own rises, so the outer names can sit lower than the inner
        // ones or the reverse.
        const double offsetY[4] = {-knob.outerRise, -knob.innerRise, -knob.innerRise, -knob.outerRise};
        const Align align[4] = {Align::Left, Align::Centre, Align::Centre, Align::Right};
        for (int p = 0; p < 4; ++p)
            Label(cr, cx + offsetX[p], cy + offsetY[p], align[p], knob.positions[p], 0.68, key);
        Label(cr, cx, knob.y + select.height + 14, Align::Centre, knob.label, 0.9, key);
    }
    for (size_t i = 0; i < kLeds.size(); ++i)
        if (i != 10) {  // LED 10 is named in the header it shows through
            LedBezel(cr, kLeds[i].x, kLeds[i].y, led.width);
            m_controls.back().key = "led " + std::to_string(i);
        }
    for (size_t i = 0; i < kFields.size(); ++i) {
        if (i == 3)
            continue;  // shares field 2's window
        const Field& f = kFields[i];
        // The window is 5 pixels wider than the field on each side, 4 above and 26 high in all.
        LcdWindow(cr, f.x - 5, f.y - 4, f.width + 10, 26);
        Keep(f.x - 5, f.y - 4, f.x + f.width + 5, f.y + 22, "a text field at " + std::to_string(f.x),
             "field " + std::to_string(i));
    }
    for (const Text& text : kTexts)
        if (text.page == 0 || text.page == page)
            Label(cr, text.x, text.y, text.align == 0 ? Align::Left : (text.align == 1 ? Align::Centre : Align::Right),
                  text.text, text.squeeze, text.owner);

    for (size_t i = 0; i < kJacks.size(); ++i) {
        const Jack& jack = kJacks[i];
        Socket(cr, jack.x, jack.y, jack.output);
        // A jack with a lamp lists both as owners of its name, so the name may lie near either.
        std::string owners = "jack " + std::to_string(i);
        m_controls.back().key = owners;
        if (jack.lamp >= 0)
            owners += ",led " + std::to_string(jack.lamp);
        // A name beside its jack clears the output ring by as much as one above it.
        const double reach = jack.output ? 29 : 27;
        // A name left of its jack is right-aligned 29 pixels left of an output's centre or 27 of
        // an input's and moved down by its drop; otherwise it is centred 33 pixels below or above.
        if (jack.side == Side::Left)
            Label(cr, jack.x - reach, jack.y + jack.labelDrop, Align::Right, jack.label, 0.7, owners);
        else
            Label(cr, jack.x, jack.side == Side::Below ? jack.y + 33 : jack.y - 33, Align::Centre, jack.label, 0.7,
                  owners);
    }
    // Line drawings in the open tops of the MG and EG 1 sections: the shapes they make.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    RoundedRect(cr, 784, 190, 118, 170, 8);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    // The MG drawing: a zigzag between y 250 and 210 across the recess, then a square wave of
    // three periods 32 pixels long below it.
    cairo_move_to(cr, 796, 250);
    for (int i = 0; i < 4; ++i) {
        cairo_line_to(cr, 808 + i * 24, i % 2 ? 250 : 210);
    }
    cairo_line_to(cr, 890, 230);
    Stroke(cr, C("accentBright"), 3.0);
    cairo_move_to(cr, 796, 340);
    for (int i = 0; i < 3; ++i) {
        const double x = 796 + i * 32;
        cairo_line_to(cr, x, 290);
        cairo_line_to(cr, x + 16, 290);
        cairo_line_to(cr, x + 16, 340);
        cairo_line_to(cr, x + 32, 340);
    }
    Stroke(cr, C("accentBright"), 3.0);
    RoundedRect(cr, 936, 190, 116, 170, 8);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    // The EG drawing: a flat delay, a straight rise for the attack, a curve down for the release,
    // over a baseline.
    cairo_move_to(cr, 946, 330);
    cairo_line_to(cr, 972, 330);   // delay
    cairo_line_to(cr, 994, 220);   // attack
    cairo_curve_to(cr, 1010, 250, 1022, 320, 1042, 330);  // release
    Stroke(cr, C("accentBright"), 3.0);
    cairo_move_to(cr, 946, 344);
    cairo_line_to(cr, 1042, 344);
    Stroke(cr, C("tick"), 2.0);
    // Key to the sockets: outputs wear the teal ring.
    Circle(cr, 1214, 196, 12);
    SetColour(cr, C("title"));
    cairo_fill(cr);
    Circle(cr, 1214, 196, 7);
    SetColour(cr, C("metalLight"));
    cairo_fill(cr);
    Label(cr, 1234, 196, Align::Left, "OUTPUTS", 0.9);
    // Keyboard bed, wheel and switch.
    const Element& keys = Need("ControllerKeyboard");
    // The keyboard bed runs from y = 1196 to 2 pixels above the bottom, 24 pixels in from both
    // sides.
    RoundedRect(cr, 24, 1196, W - 48, H - 1196 - 2, 10);
    SetColour(cr, C("section"));
    cairo_fill(cr);
    RoundedRect(cr, kKeyboardX - 6, kKeyboardY - 8, keys.width + 12, keys.height + 12, 6);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    const Element& wheel = Need("wheel2_iHalvo");
    const Element& push = Need("MomentarySW2_iHalvo");
    // The wheel is kept only as tall as its painted part; the switch box is marked round.
    Keep(kWheelX, kWheelY, kWheelX + wheel.width, kWheelY + wheel.Number("paint", wheel.height), "the wheel", "wheel");
    Keep(kSwitchX, kSwitchY, kSwitchX + push.width, kSwitchY + push.height, "the switch", "switch");
    m_controls.back().round = true;
    // Name plate.
    Font logo = TitleFont();
    logo.size = 64;
    DrawLabel(cr, logo, C("logo"), 44, 1262, Align::Left, "HALVO");
    Label(cr, 46, 1318, Align::Left, "SEMI-MODULAR", 0.9);
    Label(cr, 46, 1350, Align::Left, "SYNTHESIZER", 0.9);
    // Effect slots: their own images are drawn there.
    for (double x : {double(kFxSlotX[0]), double(kFxSlotX[1])}) {
        // Each effect slot's recess is 6 pixels bigger on all sides than a 922 by 176 slot image.
        RoundedRect(cr, x - 6, kFxSlotY - 6, 922 + 12, 176 + 12, 8);
        SetColour(cr, C("recess"));
        cairo_fill(cr);
    }
    // The names are drawn before the check; the check reads the boxes recorded in m_labels and
    // does not depend on drawing.
    DrawHeldLabels(cr);
    CheckOverlaps();
}

void Art::DrawGlobalPage(Canvas& canvas, const Element& element)
{
    using namespace layout;
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    // This page does not hold its names: each Label is drawn as it comes.
    cairo_rectangle(cr, 0, 0, W, H);
    SetColour(cr, C("panel"));
    cairo_fill(cr);
    // The top band stays one flat colour: the close button takes its backdrop above itself.
    cairo_rectangle(cr, 0, 0, W, 160);
    SetColour(cr, C("panelTop"));
    cairo_fill(cr);
    Font big = TitleFont();
    big.size = 40;
    DrawLabel(cr, big, C("titleText"), 60, 80, Align::Left, "GLOBAL SETTINGS");
    cairo_rectangle(cr, 0, 158, W, 2);
    SetColour(cr, C("sectionEdge"));
    cairo_fill(cr);

    Section(cr, 60, 200, 790, 960, "EXTERNAL MODULATION", false);
    Section(cr, 820, 200, 1330, 620, "MIDI RECEIVE", false);
    Section(cr, 1360, 200, 2010, 960, "TUNING", false);

    Label(cr, 124, 290, Align::Left, "CONTROLLER");
    Label(cr, 671, 290, Align::Centre, "POLARITY");
    for (int i = 0; i < 4; ++i) {
        const GlobalField& f = kGlobalFields[i];
        // The first four global fields are the external modulation sources, named SOURCE 1 to 4
        // above them.
        Label(cr, f.x, f.y - 20, Align::Left, "SOURCE " + std::to_string(i + 1));
    }
    const char* filters[3] = {"CONTROL CHANGE", "PROGRAM CHANGE", "AFTER TOUCH"};
    for (int i = 0; i < 3; ++i)
        Label(cr, 1100, kGlobalButtons[4 + i][1] + 22, Align::Right, filters[i]);
    const char* tuning[3] = {"MASTER TUNE", "SCALE", "KEY"};
    for (int i = 0; i < 3; ++i)
        Label(cr, 1640, kGlobalFields[4 + i].y + 22, Align::Right, tuning[i]);

    // Frames around the white fields, which fill themselves.
    for (int i = 0; i < 7; ++i) {
        const GlobalField& f = kGlobalFields[i];
        RoundedRect(cr, f.x - 4, f.y - 4, f.width + 8, f.height + 8, 6);
        Stroke(cr, C("lcdEdge"), 3.0);
    }
    // One octave; the note fields sit on light plates on the keys.
    Label(cr, 1399, 618, Align::Left, "USER SCALE  (CENTS)");
    // Seven white keys 80 wide from x = 1399, with the five black keys centred at the listed x
    // positions.
    const double kx = 1399, ky = 650, kw = 80, kh = 220;
    for (int i = 0; i < 7; ++i) {
        RoundedRect(cr, kx + i * kw + 1, ky, kw - 2, kh, 5);
        LinearFill(cr, ky, ky + kh, C("whiteKeyTop"), C("whiteKey"));
    }
    for (double centre : {1479.0, 1559.0, 1719.0, 1799.0, 1879.0}) {
        RoundedRect(cr, centre - 39, ky, 78, 100, 5);
        LinearFill(cr, ky, ky + 100, C("blackKeyTop"), C("blackKey"));
    }
    // Fields from index 7 on are the user scale's note fields, each on an LCD window 3 pixels
    // larger.
    for (size_t i = 7; i < kGlobalFields.size(); ++i) {
        const GlobalField& f = kGlobalFields[i];
        LcdWindow(cr, f.x - 3, f.y - 3, f.width + 6, f.height + 6);
    }
    Font logo = TitleFont();
    logo.size = 56;
    DrawLabel(cr, logo, C("logo"), W - 60, H - 80, Align::Right, "HALVO");
    // The fields and buttons are kept after all the drawing, as boxes only; the page's names are
    // checked against them.
    for (size_t i = 0; i < kGlobalFields.size(); ++i) {
        const GlobalField& f = kGlobalFields[i];
        Keep(f.x, f.y, f.x + f.width, f.y + f.height, "global field " + std::to_string(i));
    }
    for (size_t i = 0; i < kGlobalButtons.size(); ++i) {
        // Buttons 0 to 3 use the polarity button's size, 4 to 6 the enable button's, and every
        // later one the close button's.
        const Element& button = Need(i < 4 ? "GlobalButtonPolarityLarge"
                                           : (i < 7 ? "GlobalButtonEnableLarge" : "GlobalButtonCloseLarge"));
        Keep(kGlobalButtons[i][0], kGlobalButtons[i][1], kGlobalButtons[i][0] + button.width,
             kGlobalButtons[i][1] + button.height, "global button " + std::to_string(i));
    }
    CheckOverlaps();
}

void Art::DrawHeader(Canvas& canvas, const Element& element)
{
    using namespace layout;
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    cairo_rectangle(cr, 0, 0, W, H);
    LinearFill(cr, 0, H, C("headerTop"), C("header"));
    cairo_rectangle(cr, 0, H - 3, W, 3);
    SetColour(cr, C("title"));
    cairo_fill(cr);
    // The program name's display: white text is drawn over it.
    RoundedRect(cr, kNameFieldX - 10, kNameFieldY - 6, kNameFieldW + 20, kNameFieldH + 12, 6);
    SetColour(cr, C("nameWindow"));
    cairo_fill(cr);
    RoundedRect(cr, kNameFieldX - 9, kNameFieldY - 5, kNameFieldW + 18, kNameFieldH + 10, 5);
    Stroke(cr, C("title"), 2.0);
    Font logo = TitleFont();
    logo.size = 48;
    DrawLabel(cr, logo, C("logo"), 1520, 60, Align::Centre, "HALVO");
    Label(cr, 1520, 106, Align::Centre, "SEMI-MODULAR SYNTHESIZER", 0.9);
    // A window onto the panel's "Ext Audio In" lamp.
    const double size = Need("LedEdit").width;
    // The clear operator punches a transparent hole 4 pixels wider than the lamp's half-size,
    // where the panel's lamp at the same place shows through; the operator goes back to OVER for
    // the rest.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    Circle(cr, kExtInLedX + size / 2, kExtInLedY + size / 2, size / 2 + 4);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Label(cr, kExtInLedX + size / 2, 108, Align::Centre, "EXT IN", 0.9);
    const Element& icon = Need("settings_icon");
    for (size_t i = 0; i < kFooterButtons.size(); ++i)
        Keep(kFooterButtons[i].x, kFooterButtons[i].y, kFooterButtons[i].x + icon.width,
             kFooterButtons[i].y + icon.height, "footer button " + std::to_string(i));
    Keep(kNameFieldX - 10, kNameFieldY - 6, kNameFieldX + kNameFieldW + 10, kNameFieldY + kNameFieldH + 6,
         "the program name");
    Keep(kTypeButtonX, kTypeButtonY, kTypeButtonX + kTypeButtonW, kTypeButtonY + kTypeButtonH, "the type button");
    CheckOverlaps();
}

void Art::DrawAbout(Canvas& canvas, const Element& element)
{
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    RoundedRect(cr, 0, 0, W, H, 18);
    LinearFill(cr, 0, H, C("panelTop"), C("panel"));
    RoundedRect(cr, 2, 2, W - 4, H - 4, 16);
    Stroke(cr, C("title"), 4.0);
    Font logo = TitleFont();
    logo.size = 110;
    DrawLabel(cr, logo, C("logo"), W / 2, 150, Align::Centre, "HALVO");
    Label(cr, W / 2, 240, Align::Centre, "SEMI-MODULAR SYNTHESIZER", 1.0);
    // A row of jacks as the picture's ornament.
    for (int i = 0; i < 9; ++i)
        Socket(cr, W / 2 + (i - 4) * 70, 320, i % 2 == 1);
    // The version line is written by the editor at (W - the left margin) above the bottom.
    cairo_rectangle(cr, 60, H - 139 + 44, W - 120, 2);
    SetColour(cr, C("sectionEdge"));
    cairo_fill(cr);
    Label(cr, W / 2, H - 60, Align::Centre, "CLICK TO CLOSE", 1.0);
    CheckOverlaps();
}

void Art::DrawProgramInfo(Canvas& canvas, const Element& element)
{
    using namespace layout;
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    RoundedRect(cr, 0, 0, W, H, 14);
    SetColour(cr, C("section"));
    cairo_fill(cr);
    RoundedRect(cr, 1, 1, W - 2, H - 2, 13);
    Stroke(cr, C("title"), 3.0);
    RoundedRect(cr, 6, 6, W - 12, 40, 9);
    SetColour(cr, C("title"));
    cairo_fill(cr);
    Title(cr, 24, 26, Align::Left, "PROGRAM INFORMATION", C("titleText"));
    for (int row = 0; row < 2; ++row) {
        // Row 0 is the name field, row 1 the type field; each gets a window 4 pixels larger and
        // its name right-aligned 20 pixels to its left.
        const double x = row ? kInfoTypeX : kInfoNameX, y = row ? kInfoTypeY : kInfoNameY;
        LcdWindow(cr, x - 4, y - 4, kInfoFieldW + 8, kInfoFieldH + 8);
        Label(cr, x - 20, y + kInfoFieldH / 2.0, Align::Right, row ? "TYPE" : "NAME");
        Keep(x - 4, y - 4, x + kInfoFieldW + 4, y + kInfoFieldH + 4, row ? "the type field" : "the name field");
    }
    const Element& close = Need("GlobalButtonCloseLarge");
    Keep(kInfoCloseX, kInfoCloseY, kInfoCloseX + close.width, kInfoCloseY + close.height, "the close button");
    CheckOverlaps();
}

void Art::DrawFxSlot(Canvas& canvas, const Element& element)
{
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    cairo_rectangle(cr, 0, 0, W, H);
    SetColour(cr, C("recess"));
    cairo_fill(cr);
    // The unit's panel covers the left part; the tab on the right names the
    // slot. The "No Effect" panel has no background of its own: its strip's
    // controls lie over this one, which gives them the other panels' finish.
    const double tab = element.Number("tab", 46);
    cairo_rectangle(cr, 0, 0, W - tab, H);
    SetColour(cr, C("section"));
    cairo_fill(cr);
    // Unpatched: the type field fills itself, so its window edge is drawn 2 pixels above it.
    DrawFxStrip(cr, element.name, false);
    // The divider at x = 318 separates the strip from the rest of the panel area.
    cairo_move_to(cr, 318, 12);
    cairo_line_to(cr, 318, H - 12);
    Stroke(cr, C("sectionEdge"), 2.0);
    RoundedRect(cr, W - tab, 0, tab, H, 6);
    SetColour(cr, C("title"));
    cairo_fill(cr);
    cairo_save(cr);
    // Rotating by minus a quarter turn about the tab's centre makes the slot name read from bottom
    // to top.
    cairo_translate(cr, W - tab / 2, H / 2);
    cairo_rotate(cr, -kPi / 2);
    std::string name = element.Param("name", "EFFECT");
    for (char& c : name)
        if (c == '_')
            c = ' ';
    Title(cr, 0, 0, Align::Centre, name, C("titleText"));
    cairo_restore(cr);
}

void Art::DrawFxPanel(Canvas& canvas, const Element& element)
{
    cairo_t* cr = canvas.cr();
    const double W = element.width, H = element.height;
    cairo_rectangle(cr, 0, 0, W, H);
    SetColour(cr, C("section"));
    cairo_fill(cr);
    std::string title = element.Param("name", "");
    for (char& c : title)
        if (c == '_')
            c = ' ';
    const std::string kind = element.Param("kind", "panel");
    // A modulation layer draws only its frame, title and windows; its layout is forgotten without
    // an overlap check.
    if (kind == "dmod") {
        DrawDModLayer(cr, element, title);
        ForgetLayout();
        return;
    }
    // No outer frame: the lower fader's handle shows the panel's bottom rows
    // four rows higher, where a frame line would double.
    DrawFxStrip(cr, element.name, true);
    cairo_move_to(cr, 318, 12);
    cairo_line_to(cr, 318, H - 12);
    Stroke(cr, C("sectionEdge"), 2.0);
    DrawFxPanelFace(cr, element);
    // The panel's layout boxes are dropped without CheckOverlaps; the face's own layout reports
    // problems into m_problems.
    ForgetLayout();
}

void Art::DrawDModLayer(cairo_t* cr, const Element& element, const std::string& title)
{
    namespace dmod = pelm::synth::fx::dmod_layer;
    const double W = element.width, H = element.height;
    cairo_rectangle(cr, 1, 1, W - 2, H - 2);
    Stroke(cr, C("sectionEdge"), 2.0);
    // The close box shows this layer's (82, 3) through its corners: the title
    // keeps right of that patch, which stays the plain layer colour.
    Font titleFont = TitleFont();
    // The element's title number sets the size; otherwise the shared title size is used.
    titleFont.size = element.Number("title", titleFont.size);
    const double titleRight = W - 12, titleLeft = titleRight - TextWidth(cr, titleFont, title);
    const double patchRight = dmod::kClosePatchX + Need("DModCloseBoxMain").width;
    // The title is right-aligned 12 pixels from the right edge; a title whose left end comes
    // within 4 pixels of the close box's patch is reported as a problem, but still drawn.
    if (titleLeft < patchRight + 4)
        m_problems.push_back(element.name + ": the title covers the close box's background patch");
    DrawLabel(cr, titleFont, C("titleText"), titleRight, 18, Align::Right, title);
    // Each window frames its control's place, the name over it.
    auto window = [&](const dmod::Place& place, const char* name) {
        // Each window is 6 pixels larger than its control's place on every side; the name is
        // left-aligned 2 pixels in, with its capitals ending 4 pixels above the window.
        const double l = place.x - 6, t = place.y - 6, w = place.width + 12, h = place.height + 12;
        LcdWindow(cr, l, t, w, h);
        Label(cr, l + 2, t - 4 - CapHeight(cr, LabelFont()) / 2, Align::Left, name);
    };
    window(dmod::kSource, "SOURCE");
    // The amount window appears only when the element's amount number is non-zero, which gives the
    // slot without amount its source window alone.
    if (element.Number("amount", 0) != 0)
        window(dmod::kAmount, "AMOUNT");
}

void Art::DrawFxStrip(cairo_t* cr, const std::string& owner, bool patched)
{
    namespace fx = pelm::synth::fx;
    using fx::strip_table::kRows;
    // A linear search of the strip table by kind and index; a missing control throws instead of
    // drawing at a wrong place.
    auto row = [](int32_t kind, int32_t index) -> const fx::FxControlRow& {
        for (const fx::FxControlRow& r : kRows)
            if (r.kind == kind && r.index == index)
                return r;
        throw std::runtime_error("the strip table lacks a control");
    };
    // The effect type's field shows the background from 6 rows lower: its
    // window's fill runs through those rows, its lower edge lies below them,
    // and its upper edge is drawn where the field takes it from, so nothing of
    // the window reaches the rows the program button shows from 2 rows lower.
    const fx::FxControlRow& type = row(fx::strip::kText, fx::strip::kTypeText);
    // dy is how far below the field its background is taken. With y = 20, height 24 and
    // backgroundY 26, dy is 6 and the window's bottom is 20 + 24 + 6 + 2 = 52.
    const double dy = type.backgroundY - type.y;
    const double left = type.x - 4, right = type.x + type.width + 4;
    // Without a patch the field fills itself with the window's colour and the edge goes above it.
    const double top = patched ? type.y : type.y - 2, bottom = type.y + type.height + dy + 2;
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    SetColour(cr, C("lcdEdge"));
    cairo_fill(cr);
    cairo_rectangle(cr, left + 2, top + 2, right - left - 4, bottom - top - 4);
    SetColour(cr, C("typeField"));
    cairo_fill(cr);
    // What the field shows of its first rows: the upper edge.
    if (patched) {
        // The 2-pixel upper edge is drawn where the field takes its top rows from, so the field
        // shows its edge at its own top.
        cairo_rectangle(cr, type.x, type.backgroundY, type.width, 2);
        SetColour(cr, C("lcdEdge"));
        cairo_fill(cr);
    }

    // The meters lie in one recess per pair, over their fader.
    for (int32_t pair = 0; pair < 2; ++pair) {
        // Meters 0 and 2 head the two pairs; each recess is as tall as two meters plus 4 pixels, 2
        // pixels beyond them on every side.
        const fx::FxControlRow& meter = row(fx::strip::kMeter, 2 * pair);
        RoundedRect(cr, meter.x - 2, meter.y - 2, Need("CmnVuMeter").width + 4, 2 * meter.height + 4, 2);
        SetColour(cr, C("recess"));
        cairo_fill(cr);
    }
    // A fader shows its track from its patch: the track runs through the
    // handle's middle where the patch is taken.
    for (int32_t i = 0; i < 2; ++i) {
        const fx::FxControlRow& fader = row(fx::strip::kFader, i);
        // The 6-pixel track is centred on the middle of the handle's height at the fader's
        // background position.
        const double middle = fader.backgroundY + fx::strip::kFaderHandleHeight / 2.0;
        RoundedRect(cr, fader.backgroundX, middle - 3, fader.width, 6, 3);
        SetColour(cr, C("recess"));
        cairo_fill(cr);
    }

    // The names, where they cover no control and no other name.
    Font font = LabelFont(kFxLabelSqueeze);
    font.size = kFxStripLabelSize;
    // The strip's names are laid out in the strip's own area, with no marks and no title; each
    // name comes back with its position and alignment.
    const FxFace face = LayOutFxFace(m_manifest, kFxPanelAreaLeft, 176, FxStripRows(), {}, "", font, font,
                                     &kFxStripArea);
    // Layout problems are reported with the element's name and "the strip" in front.
    for (const std::string& problem : face.problems)
        m_problems.push_back(owner + ": the strip: " + problem);
    for (const FxFaceText& label : face.labels)
        DrawLabel(cr, font, C("labelText"), label.x, label.cy, label.align, label.text);
}

void Art::TapGraphWindow(cairo_t* cr, const Element& element, const FxFaceControl& graph)
{
    // A darker window than the displays', so that the picked tap's light ring
    // and the other taps' black dots both stand out, with the half rings the
    // taps move between (stretched sideways as the graph draws its taps).
    const FxBox& b = graph.rect;
    const uint32_t window = C("tapWindow");
    // Both tap colours must reach a contrast ratio of 3 against the window; otherwise a problem is
    // reported, and the window is drawn anyway.
    if (ContrastRatio(graph.rings.picked, window) < 3.0 || ContrastRatio(graph.rings.other, window) < 3.0)
        m_problems.push_back(element.name + ": the tap graph's window hides its taps");
    RoundedRect(cr, b.left, b.top, b.right - b.left, b.bottom - b.top, 4);
    SetColour(cr, window);
    cairo_fill(cr);
    RoundedRect(cr, b.left + 1, b.top + 1, b.right - b.left - 2, b.bottom - b.top - 2, 3);
    Stroke(cr, C("lcdEdge"), 2.0);
    const FxTapRings& r = graph.rings;
    // The arc is built under a sideways scale that is undone before stroking, so the half rings
    // are stretched while the line keeps a 2-pixel width.
    for (double radius : {r.inner, r.outer}) {
        cairo_save(cr);
        cairo_translate(cr, b.left + r.cx, b.top + r.cy);
        cairo_scale(cr, r.scale, 1.0);
        cairo_new_path(cr);
        // From pi to 2 pi is the upper half of the ring, since y grows downward.
        cairo_arc(cr, 0, 0, radius, kPi, 2 * kPi);
        cairo_restore(cr);
        Stroke(cr, C("tapGuide"), 2.0);
    }
    // The centre line the taps cannot pass.
    cairo_move_to(cr, b.left + r.cx - r.outer * r.scale, b.top + r.cy);
    cairo_line_to(cr, b.left + r.cx + r.outer * r.scale, b.top + r.cy);
    Stroke(cr, C("tapGuide"), 2.0);
}

FxFace Art::FxPanelFaceOf(const Element& element) const
{
    std::vector<FxFaceRow> rows;
    std::vector<FxFaceMark> marks;
    std::vector<std::string> problems;
    FxPanelRowsOf(element.name, rows, marks, problems);
    Font titleFont = TitleFont();
    titleFont.size = element.Number("title", titleFont.size);
    std::string title = element.Param("name", "");
    // Underscores in the name parameter become spaces, as in the other titles.
    std::replace(title.begin(), title.end(), '_', ' ');
    FxFace face = LayOutFxFace(m_manifest, element.width, element.height, rows, marks, title,
                               LabelFont(kFxLabelSqueeze), titleFont);
    // Problems from reading the rows come first, before those of the layout.
    face.problems.insert(face.problems.begin(), problems.begin(), problems.end());
    return face;
}

void Art::DrawFxPanelFace(cairo_t* cr, const Element& element)
{
    // The panel's own controls, from the effect editor's tables: a scale around
    // each plain knob (an amount knob's ring is its scale), a window behind
    // each character display and graph, every control's name, the section
    // marks and the title where it covers nothing.
    const FxFace face = FxPanelFaceOf(element);
    const Font labelFont = LabelFont(kFxLabelSqueeze);
    Font titleFont = TitleFont();
    titleFont.size = element.Number("title", titleFont.size);
    for (const std::string& problem : face.problems)
        m_problems.push_back(element.name + ": " + problem);
    // Knobs get a scale, which also records a box through KnobScale; a control with tap rings gets
    // the tap window; displays and graphs get an LCD window around their body. Other shapes get
    // nothing here.
    for (const FxFaceControl& control : face.controls) {
        if (control.shape == FxShape::Knob)
            KnobScale(cr, Need(control.image.c_str()), control.rect.left, control.rect.top, kFxScaleGap, kFxScaleTick);
        else if (control.rings.present)
            TapGraphWindow(cr, element, control);
        else if (control.shape == FxShape::Display || control.shape == FxShape::Graph)
            LcdWindow(cr, control.body.left, control.body.top, control.body.right - control.body.left,
                      control.body.bottom - control.body.top);
    }
    for (size_t i = 0; i < face.marks.size(); ++i) {
        // The line stops short of the name on both sides.
        const FxBox& line = face.markLines[i];
        const FxBox& text = face.marks[i].box;
        // The mark's line is drawn at the middle of its box, broken 6 pixels either side of the
        // name.
        const double y = (line.top + line.bottom) / 2;
        cairo_move_to(cr, line.left, y);
        cairo_line_to(cr, text.left - 6, y);
        cairo_move_to(cr, text.right + 6, y);
        cairo_line_to(cr, line.right, y);
        Stroke(cr, C("tick"), 2.0);
        DrawLabel(cr, labelFont, C("labelText"), face.marks[i].x, face.marks[i].cy, Align::Centre, face.marks[i].text);
    }
    for (const FxFaceText& label : face.labels)
        DrawLabel(cr, labelFont, C("labelText"), label.x, label.cy, label.align, label.text);
    // The layout leaves the title text empty where the title would cover something, and then no
    // title is drawn.
    if (!face.title.text.empty())
        DrawLabel(cr, titleFont, C("titleText"), face.title.x, face.title.cy, face.title.align, face.title.text);
}

}  // namespace skingen
