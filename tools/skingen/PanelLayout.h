#pragma once
// Where the editor puts its controls on the 2048 x 1400 main panel (skin
// pixels, top-left corners), and the labels the art prints for them. The
// positions are the editor's; the texts, sections and label places are the
// skin's own choices.

#include <array>
#include <string>
#include <vector>

namespace skingen::layout {

enum class KnobStrip { Small, Large, Large128 };

struct Knob {
    int x, y;
    KnobStrip strip;
    const char* label;  // printed under the knob
    int page;           // 0 always shown, 1 or 2: ExtMod page
};

struct SelectKnob {
    int x, y;
    const char* label;
    std::array<const char*, 4> positions;
    double innerRise, outerRise;  // the position names' heights over the dial's centre
};

struct Led {
    int x, y;
    bool sync;          // the modulation generator's two-colour lamp
};

struct Field {
    int x, y, width;
};

// Where a jack's name sits: above it as a rule; beside it where the row above
// is too close to leave the name its own air; below only at the top of a column.
enum class Side { Above, Below, Left };

struct Jack {
    int x, y;
    bool output;
    const char* label;
    Side side;
    int lamp = -1;      // the LED lit over it, which its name also names
    int labelDrop = 0;  // a name beside the jack, this much below its centre
};

struct Section {
    int left, top, right, bottom;
    const char* title;
    bool titleBelow;    // the bottom row carries its titles under the controls
};

struct Text {
    int x, y;           // anchor; y is the centre of the capitals
    int align;          // 0 left, 1 centre, 2 right
    const char* text;
    int page;           // 0 always, 1 or 2 only on that ExtMod page
    const char* owner;  // the control it names ("led 4", "field 0", "wheel"), "" none
    double squeeze = 0.9;
};

extern const std::vector<Knob> kKnobs;              // 48, in the editor's index order
extern const std::vector<SelectKnob> kSelectKnobs;  // 4
extern const std::vector<Led> kLeds;                // 14
extern const std::vector<Field> kFields;            // 7
extern const std::vector<Jack> kJacks;              // 35
extern const std::vector<Section> kSections;
extern const std::vector<Text> kTexts;              // labels not tied to a knob

constexpr int kWheelX = 390, kWheelY = 1248;
constexpr int kSwitchX = 312, kSwitchY = 1288;
constexpr int kKeyboardX = 460, kKeyboardY = 1246;
constexpr int kFxSlotX[2] = {72, 1055};
constexpr int kFxSlotY = 1008;
constexpr int kExtModLabelX = 1600, kExtModLabelY = 938;
constexpr int kExtInLedX = 1093, kExtInLedY = 53;   // LED 10, seen through the header

// Global settings page.
struct GlobalField {
    int x, y, width, height;
    bool plate;         // draw a light plate (fields without a back colour of their own)
};
extern const std::vector<GlobalField> kGlobalFields;  // 19
extern const std::vector<std::array<int, 2>> kGlobalButtons;  // 8 (x, y)
constexpr int kGlobalCloseX = 1848, kGlobalCloseY = 86, kGlobalCloseBackY = 60;

// Footer.
struct FooterButton {
    int x, y;
};
extern const std::vector<FooterButton> kFooterButtons;  // 8, the icons' places
constexpr int kNameFieldX = 396, kNameFieldY = 32, kNameFieldW = 450, kNameFieldH = 36;
constexpr int kTypeButtonX = 246, kTypeButtonY = 30, kTypeButtonW = 130, kTypeButtonH = 38;

// Program information panel (in the panel image's own coordinates).
constexpr int kInfoNameX = 180, kInfoNameY = 68, kInfoTypeX = 180, kInfoTypeY = 144;
constexpr int kInfoFieldW = 396, kInfoFieldH = 36;
constexpr int kInfoCloseX = 446, kInfoCloseY = 207;

// About page: the version line starts at x 1104 (editor), 139 pixels above the picture's bottom.
constexpr int kAboutTextX = 1104, kAboutTextRise = 139;

}  // namespace skingen::layout
