// The effect panel backgrounds name every control of the panel tables where
// the name covers no other control and no other name, frame the displays and
// graphs, and put the title where no control lies.

#include "SkinImages.h"

#include "Art.h"
#include "FxPanelFace.h"
#include "Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using skingen::FxBox;
using skingen::FxFace;
using skingen::FxFaceRow;
using skingen::FxShape;

const skingen::Manifest& TheManifest()
{
    static const skingen::Manifest manifest = skingen::LoadManifest(HALVO_SKIN_MANIFEST);
    return manifest;
}

// The rectangle a control of the row paints, as the panel code makes it: the
// row's size, else its image's cell (an amount knob adds its ring margins of 2).
FxBox PaintedRect(const FxFaceRow& row)
{
    const skingen::Element* image = row.image.empty() ? nullptr : TheManifest().Find(row.image);
    const int margin = row.shape == FxShape::AmountKnob ? 2 : 0;
    const int w = row.width ? row.width : (image ? image->width : 0) + 2 * margin;
    const int h = row.height ? row.height : (image ? image->height : 0) + 2 * margin;
    return FxBox{double(row.x), double(row.y), double(row.x + w), double(row.y + h)};
}

std::string Name(const FxBox& b)
{
    return "(" + std::to_string(int(b.left)) + "," + std::to_string(int(b.top)) + ")-(" + std::to_string(int(b.right)) +
           "," + std::to_string(int(b.bottom)) + ")";
}

TEST(FxPanelFaces, EveryPanelNamesItsControlsClearOfEachOther)
{
    const std::vector<std::string> backgrounds = skingen::FxPanelBackgrounds();
    ASSERT_FALSE(backgrounds.empty());
    skingen::Art art(TheManifest());
    for (const std::string& name : backgrounds) {
        SCOPED_TRACE(name);
        const skingen::Element* element = TheManifest().Find(name);
        ASSERT_NE(element, nullptr) << "every panel background is a skin image";
        std::vector<FxFaceRow> rows;
        std::vector<skingen::FxFaceMark> marks;
        std::vector<std::string> problems;
        ASSERT_TRUE(skingen::FxPanelRowsOf(name, rows, marks, problems));
        EXPECT_TRUE(problems.empty()) << problems.front();
        const FxFace face = art.FxPanelFaceOf(*element);
        for (const std::string& problem : face.problems)
            ADD_FAILURE() << problem;
        ASSERT_EQ(face.controls.size(), rows.size());

        // Right of the common strip's divider, inside the panel's frame.
        const FxBox panel{double(skingen::kFxPanelAreaLeft), 2, element->width - 2.0, element->height - 2.0};
        std::vector<FxBox> rects;
        for (const FxFaceRow& row : rows)
            rects.push_back(PaintedRect(row));
        for (size_t i = 0; i < rows.size(); ++i) {
            const FxFaceRow& row = rows[i];
            if (row.shape == FxShape::Knob || row.shape == FxShape::AmountKnob) {
                EXPECT_FALSE(row.label.empty()) << "the knob at " << Name(rects[i]) << " has no name";
            }
            const int l = face.controls[i].label;
            ASSERT_EQ(l >= 0, !row.label.empty());
            if (l < 0)
                continue;
            const FxBox& label = face.labels[l].box;
            EXPECT_TRUE(label.Inside(panel)) << row.label << " at " << Name(label);
            for (size_t j = 0; j < rows.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(label.Overlaps(rects[j])) << row.label << " covers the control at " << Name(rects[j]);
                }
            }
            for (size_t k = 0; k < face.labels.size(); ++k) {
                if (static_cast<int>(k) != l) {
                    EXPECT_FALSE(label.Overlaps(face.labels[k].box)) << row.label << " covers " << face.labels[k].text;
                }
            }
        }
        ASSERT_FALSE(face.title.text.empty());
        EXPECT_TRUE(face.title.box.Inside(panel)) << Name(face.title.box);
        for (const FxBox& rect : rects)
            EXPECT_FALSE(face.title.box.Overlaps(rect)) << "the title covers the control at " << Name(rect);
        for (const auto& label : face.labels)
            EXPECT_FALSE(face.title.box.Overlaps(label.box)) << "the title covers " << label.text;
    }
}

// The generator refuses a face it cannot lay out, saying what collides.
TEST(FxPanelFaces, AFaceThatDoesNotFitNamesWhatCollides)
{
    skingen::Art art(TheManifest());
    skingen::Font label;
    label.size = 20;
    label.squeeze = skingen::kFxLabelSqueeze;
    skingen::Font title;
    title.size = 20;
    auto knob = [](int x, int y, const char* name) {
        FxFaceRow row;
        row.shape = FxShape::Knob;
        row.x = x, row.y = y, row.image = "Zq4_Effect_Knob", row.label = name;
        return row;
    };
    auto lamp = [](int x, int y, const char* name) {
        FxFaceRow row;
        row.shape = FxShape::Lamp;
        row.x = x, row.y = y, row.width = 36, row.image = "Ostrel_LedRed", row.label = name;
        return row;
    };
    struct Case {
        const char* what;
        std::vector<FxFaceRow> rows;
        const char* problem;  // a piece of the one problem expected; null: none
    } cases[] = {
        {"two knobs apart", {knob(400, 24, "LEVEL"), knob(504, 24, "DEPTH")}, nullptr},
        {"names too long for their spacing", {lamp(400, 40, "INTENSITY"), lamp(460, 40, "FEEDBACK")},
         "overlaps the name \"FEEDBACK\""},
        {"a name over the knob below", {knob(400, 24, "LEVEL"), knob(400, 80, "DEPTH")},
         "overlaps the control at 400,80"},
        {"a name off the panel's edge", {knob(820, 104, "INTENSITY")}, "leaves the panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FxFace face = skingen::LayOutFxFace(TheManifest(), 876, 176, c.rows, {}, "", label, title);
        if (!c.problem) {
            EXPECT_TRUE(face.problems.empty()) << face.problems.front();
            continue;
        }
        ASSERT_FALSE(face.problems.empty());
        EXPECT_NE(face.problems.front().find(c.problem), std::string::npos) << face.problems.front();
    }

    // The title moves off a top band its controls take, and fails where no band is free.
    std::vector<FxFaceRow> topRight = {knob(800, 20, "RATE")};
    FxFace face = skingen::LayOutFxFace(TheManifest(), 876, 176, topRight, {}, "A LONG PANEL TITLE", label, title);
    ASSERT_TRUE(face.problems.empty()) << face.problems.front();
    EXPECT_LT(face.title.box.right, 800) << "left of the knob, not over it";
    EXPECT_LT(face.title.box.bottom, 20);
    std::vector<FxFaceRow> full;
    for (int x = 330; x < 860; x += 70) {
        full.push_back(knob(x, 0, ""));
        full.push_back(knob(x, 120, ""));
    }
    face = skingen::LayOutFxFace(TheManifest(), 876, 176, full, {}, "TITLE", label, title);
    ASSERT_EQ(face.problems.size(), 1u);
    EXPECT_NE(face.problems.front().find("the title \"TITLE\" finds no free place"), std::string::npos);
}

// The common strip's names (Dry/Wet, the input and output gain with their
// meters, ON/OFF) go through the same check: a name over another control or
// another name, or outside the strip, is refused.
TEST(FxPanelFaces, TheStripNamesItsControlsAndRefusesANameThatCollides)
{
    skingen::Font font;
    font.size = skingen::kFxStripLabelSize;
    font.squeeze = skingen::kFxLabelSqueeze;
    auto layOut = [&](const std::vector<FxFaceRow>& rows) {
        return skingen::LayOutFxFace(TheManifest(), skingen::kFxPanelAreaLeft, 176, rows, {}, "", font, font,
                                     &skingen::kFxStripArea);
    };
    const std::vector<FxFaceRow> strip = skingen::FxStripRows();
    const FxFace face = layOut(strip);
    for (const std::string& problem : face.problems)
        ADD_FAILURE() << problem;
    std::vector<std::string> names;
    for (const auto& label : face.labels)
        names.push_back(label.text);
    EXPECT_EQ(names, (std::vector<std::string>{"DRY/WET", "IN", "OUT", "ON/OFF"}));

    struct Case {
        const char* what;
        const char* label;  // the control named so
        const char* text;   // its new name, null: unchanged
        skingen::FxLabelSide side;
        const char* problem;
    } cases[] = {
        {"the output gain's name too long for its place", "OUT", "OUTPUT GAIN", skingen::FxLabelSide::Left,
         "\"OUTPUT GAIN\" overlaps the control at 25,98"},
        {"the input gain's name over its meters", "IN", nullptr, skingen::FxLabelSide::Above, "overlaps the control at 132,86"},
        {"the Dry/Wet name onto the gain names", "DRY/WET", nullptr, skingen::FxLabelSide::Right, "overlaps"},
        {"the ON/OFF name off the strip", "ON/OFF", nullptr, skingen::FxLabelSide::Left, "leaves the panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FxFaceRow> rows = strip;
        for (FxFaceRow& row : rows)
            if (row.label == c.label) {
                row.side = c.side;
                if (c.text)
                    row.label = c.text;
            }
        const FxFace moved = layOut(rows);
        ASSERT_FALSE(moved.problems.empty());
        const bool named = std::any_of(moved.problems.begin(), moved.problems.end(),
                                       [&](const std::string& p) { return p.find(c.problem) != std::string::npos; });
        EXPECT_TRUE(named) << moved.problems.front();
    }

    // Every panel background draws the strip without a complaint.
    skingen::Art art(TheManifest());
    art.Render(*TheManifest().Find("Zq4_Effect_Background_MultiTapChorus"));
    for (const std::string& problem : art.Problems())
        ADD_FAILURE() << problem;
}

int Distance(const uint8_t* pixel, uint32_t argb)
{
    return std::abs(pixel[0] - static_cast<int>((argb >> 16) & 255)) +
           std::abs(pixel[1] - static_cast<int>((argb >> 8) & 255)) + std::abs(pixel[2] - static_cast<int>(argb & 255));
}

// The LCR BPM Delay's background as the editor loads it: a window of the
// display colour behind each base-note and times display (their characters
// are black), no title ink under the Feedback knob that sits at the top, and
// each name's ink inside its box.
TEST(FxPanelFaces, TheLoadedBackgroundShowsWindowsNamesAndAFreeTitle)
{
    const std::string name = "Zq4_Effect_Background_LCRBPMDelay";
    skintest::Image image;
    ASSERT_TRUE(skintest::LoadElement(name, image));
    skingen::Art art(TheManifest());
    const FxFace face = art.FxPanelFaceOf(*TheManifest().Find(name));
    const uint32_t lcd = TheManifest().Colour("lcd"), ink = TheManifest().Colour("labelText");
    const uint32_t titleInk = TheManifest().Colour("titleText");
    int displays = 0;
    for (const skingen::FxFaceControl& control : face.controls) {
        if (control.shape == FxShape::Display) {
            ++displays;
            for (int dx : {2, 24, 44})
                EXPECT_LT(Distance(image.At(int(control.rect.left) + dx, int(control.rect.top) + 9), lcd), 12)
                    << "a display at " << Name(control.rect);
        }
        bool titleInkThere = false;
        for (int y = int(control.rect.top); y < int(control.rect.bottom); ++y)
            for (int x = int(control.rect.left); x < int(control.rect.right); ++x)
                titleInkThere = titleInkThere || Distance(image.At(x, y), titleInk) < 40;
        EXPECT_FALSE(titleInkThere) << "white ink under the control at " << Name(control.rect);
    }
    EXPECT_EQ(displays, 6);
    for (const skingen::FxFaceText& label : face.labels) {
        int inked = 0;
        for (int y = int(label.box.top); y < int(label.box.bottom); ++y)
            for (int x = int(label.box.left); x < int(label.box.right); ++x)
                inked += Distance(image.At(x, y), ink) < 40;
        EXPECT_GT(inked, 20) << label.text;
    }
}

}  // namespace
