#pragma once
// The main panel's constant layout: where each control sits, which skin image
// it draws from, its creation values, the parameter it shows and where that
// parameter's value display goes. Positions are skin pixels of the
// 2048 x 1400 panel.

#include <array>
#include <cstdint>

#include "editor/SynthEditorBase.h"
#include "gui/GuiControl.h"
#include "gui/GuiKeyboard.h"

namespace pelm::synth::halvo::panel {

// Indexes into the editor's shared skin set.
enum SkinIndex : int32_t {
    kSkinCharWhite = 10,
    kSkinCharBlack = 11,
    kSkinCharGray = 14,
    kSkinBackground = 34,
    kSkinWheel = 36,
    kSkinMomentarySwitch = 37,
    kSkinKeyboard = 38,
    kSkinLedMg = 49,
    kSkinKnobLarge = 50,
    kSkinKnobSmall = 51,
    kSkinKnobLarge128 = 52,
    kSkinSelectKnob = 53,
    kSkinLed = 54,
    kSkinFxSlot1 = 55,
    kSkinFxSlot2 = 56,
    kSkinExtModPage2Label = 60,
};

constexpr int32_t kTagKnob = GuiTag('k', 'n', 'o', 'b');
constexpr int32_t kTagSelectKnob = GuiTag('s', 'e', 'l', 'k');
constexpr int32_t kTagWheel = GuiTag('w', 'h', 'e', 'e');
constexpr int32_t kTagSwitch = GuiTag('s', 'w', 'i', 't');
constexpr int32_t kTagLed = GuiTag('l', 'e', 'd', ' ');
constexpr int32_t kTagField = GuiTag('e', 't', 'x', 't');
constexpr int32_t kTagLearn = GuiTag('l', 'e', 'a', 'r');
constexpr int32_t kTagKeyboard = GuiTag('k', 'b', 'd', ' ');

constexpr int32_t kKnobCount = 48;
constexpr int32_t kSelectKnobCount = 4;
constexpr int32_t kLedCount = 14;
constexpr int32_t kFieldCount = 7;
constexpr int32_t kLearnCount = 45;
constexpr int32_t kKeyCount = 88;
constexpr int32_t kKeySegmentCount = 52;
constexpr int32_t kBaseNote = 21;

struct KnobRecord {
    int32_t x, y;
    int32_t maximum;
    int32_t strip;  // skin index
};

struct SelectKnobRecord {
    int32_t x, y;
};

struct LedRecord {
    int32_t x, y;
    int32_t width;  // 0: the strip's width
    int32_t strip;  // skin index
    int32_t frames;
};

struct FieldRecord {
    int32_t x, y;
    int32_t width;
    int32_t columns;
    int32_t minimum, maximum;
    float coarseDrag, fineDrag;
    int32_t glyphs;  // skin index
};

// What a control shows and offers: its host parameter (-1 none), where the
// value display goes, whether the controller menu is offered and whether
// hovering shows the value (or the hand cursor).
struct ControlParamRow {
    int32_t param;
    int32_t anchorX, anchorY;
    bool menu;
    bool hover;
};

// A controller-number display: the parameter it belongs to and its place,
// on its control and clear of the labels printed on the panel.
struct LearnRecord {
    int32_t param;
    int32_t x, y;
};

extern const std::array<KnobRecord, kKnobCount> kKnobs;
extern const std::array<SelectKnobRecord, kSelectKnobCount> kSelectKnobs;
extern const std::array<LedRecord, kLedCount> kLeds;
extern const std::array<FieldRecord, kFieldCount> kFields;
extern const std::array<LearnRecord, kLearnCount> kLearnParamTable;
extern const JackPositionTable kJackPositionTable;

// The wheel and the momentary switch.
constexpr int32_t kWheelX = 390, kWheelY = 1248;
constexpr int32_t kWheelFrames = 80, kWheelMaximum = 1280, kWheelStep = 10, kWheelRest = 640;
constexpr int32_t kWheelVisibleHeight = 140;
constexpr int32_t kSwitchX = 312, kSwitchY = 1288;
constexpr int32_t kKeyboardX = 460, kKeyboardY = 1246;
// Where the page-2 label of the ExtMod row goes.
constexpr int32_t kExtModLabelX = 1600, kExtModLabelY = 938;
// The controller-number displays' box.
constexpr int32_t kLearnWidth = 36, kLearnHeight = 26, kLearnColumns = 2;

// The row of a control, by tag and index; null for the keyboard, the
// controller-number displays and anything unknown.
const ControlParamRow* FindControlParamRow(int32_t tag, int32_t index);

// The on-screen keyboard's vertical segments and which segments and bit show
// each of its 88 keys.
const GuiRect* KeySegments();
const GuiKeyMapEntry* KeyMap();

}  // namespace pelm::synth::halvo::panel
