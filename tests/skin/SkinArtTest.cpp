// The drawn strips show what the controls expect of them: keys pressed by the
// segment bits, knob pointers at the knob geometry's angles, list glyphs inside
// the widths of the generated table.

#include "SkinImages.h"

#include "Art.h"
#include "Manifest.h"

#include <skin/SkinTables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Parses the manifest only on the first call and keeps it in a function-local static, so every
// test in this file reads the same parsed copy.
const skingen::Manifest& TheManifest()
{
    static const skingen::Manifest manifest = skingen::LoadManifest(HALVO_SKIN_MANIFEST);
    return manifest;
}

int Distance(const uint8_t* pixel, uint32_t argb)
{
    // Adds the absolute differences of red, green and blue between an RGBA pixel and the colour's
    // low 24 bits, ignoring alpha in both; for example, pixel (250, 10, 10) against 0xFFFF0000
    // gives 5 + 10 + 10 = 25, and the result always lies between 0 and 765.
    return std::abs(pixel[0] - static_cast<int>((argb >> 16) & 255)) +
           std::abs(pixel[1] - static_cast<int>((argb >> 8) & 255)) + std::abs(pixel[2] - static_cast<int>(argb & 255));
}

TEST(SkinKeyboard, KeysShowPressedExactlyWhereTheirBitIsInTheFrame)
{
    const skingen::Element* keys = TheManifest().Find("ControllerKeyboard");
    ASSERT_NE(keys, nullptr);
    skintest::Image image;
    ASSERT_TRUE(skintest::LoadElement("ControllerKeyboard", image));
    const uint32_t accent = TheManifest().Colour("accent");

    // Black keys sit left or right of the white-key boundary they follow, by
    // pitch class (the on-screen keyboard's hit areas).
    auto blackOffset = [](int pitch) {
        // Maps a black key's pitch class to how far left of the next white-key boundary the sample
        // point moves.
        switch (pitch) {
        case 1: case 6: return 12;  // C#, F#
        case 8: return 8;           // G#
        default: return 4;          // D#, A#
        }
    };
    // Each of the eight frames is a three-bit pattern: bit 4 presses every black key, bit 2 the
    // even-indexed white keys and bit 1 the odd-indexed ones, so frame 0 shows nothing pressed and
    // frame 7 shows every key pressed.
    for (int frame = 0; frame < 8; ++frame) {
        // Starts at -1 so that the first white key, note 21 (pitch class 9), becomes index 0 after
        // its increment.
        int white = -1;
        for (int note = 21; note <= 108; ++note) {
            const int pitch = note % 12;
            const bool black = pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
            int x, y;
            bool expected;
            if (black) {
                // A black key is placed from the white key before it; for example, note 22 follows
                // white key 0, so x = 30 * 1 - 4 + 8 = 34, in the upper band at y 50 where only
                // black keys reach.
                x = 30 * (white + 1) - blackOffset(pitch) + 8;
                y = 50;
                expected = (frame & 4) != 0;
            } else {
                ++white;
                // White keys are 30 pixels wide and are sampled at their centre, low at y 130,
                // below the black keys.
                x = 30 * white + 15;
                y = 130;
                expected = (frame & (white % 2 == 0 ? 2 : 1)) != 0;
            }
            // Frames are stacked top to bottom at a pitch of the element's height, so row y of
            // frame f is image row f * height + y.
            const uint8_t* pixel = image.At(x, frame * keys->height + y);
            const bool pressed = Distance(pixel, accent) < 60;
            EXPECT_EQ(pressed, expected) << "frame " << frame << " note " << note;
        }
    }
}

TEST(SkinKnobs, PointerTipLiesAtTheKnobGeometrysAngle)
{
    const uint32_t pointer = TheManifest().Colour("pointer");
    int strips = 0;
    for (const skingen::Element& element : TheManifest().elements) {
        if (element.style != "knob" && element.style != "selknob")
            continue;
        ++strips;
        SCOPED_TRACE(element.name);
        skintest::Image image;
        ASSERT_TRUE(skintest::LoadElement(element.name, image));
        // The editor's knob arc starts at 246 degrees and sweeps -312; the select knob's four positions run
        // from 135 by -90; the effect knob follows the effect controls' 300-degree scale from 240.
        const bool select = element.style == "selknob", effect = element.name == "Zq4_Effect_Knob";
        const double start = select ? 135.0 : (effect ? 240.0 : 246.0);
        const double sweep = select ? -90.0 : (effect ? -300.0 : -312.0);
        // Samples 3 pixels inside the tip radius so the point lands on the pointer body rather
        // than its anti-aliased end.
        const double reach = skingen::PointerTipRadius(element) - 3;
        for (int frame : {0, element.frames / 2, element.frames - 1}) {
            // Interpolates the angle over the strip; in a hypothetical 101-frame strip of the
            // editor knob, frame 50 gives 246 - 312 * 50 / 100 = 90 degrees, straight up.
            const double degrees = start + sweep * frame / (element.frames - 1);
            auto sample = [&](double deg) {
                const double rad = deg * M_PI / 180.0;
                const int x = static_cast<int>(std::lround(skingen::KnobCentreX(element) + std::cos(rad) * reach));
                // Subtracts the sine because image rows grow downward, which makes positive angles
                // point up.
                const int y = static_cast<int>(std::lround(skingen::KnobCentreY(element) - std::sin(rad) * reach));
                return image.At(x, frame * element.height + y);
            };
            EXPECT_LT(Distance(sample(degrees), pointer), 40) << "frame " << frame << " at " << degrees;
            // A point a quarter turn away must be far from the pointer colour, so a knob face
            // drawn in that colour cannot pass the first check.
            EXPECT_GT(Distance(sample(degrees + 90), pointer), 200) << "frame " << frame << " off the pointer";
        }
    }
    // Five strips have style knob or selknob; a renamed or dropped style shows up here.
    EXPECT_EQ(strips, 5);
}

TEST(SkinFonts, ListGlyphsStayInsideTheGeneratedWidths)
{
    const skingen::Element* font = TheManifest().Find("FontGeneva9");
    ASSERT_NE(font, nullptr);
    // The element holds glyphs drawn at twice the table's height.
    EXPECT_EQ(pelm::skin::kFontGeneva9GlyphHeight * 2, font->height);
    EXPECT_EQ(pelm::skin::kFontGeneva9GlyphWidths[32], 3);   // the blank
    EXPECT_EQ(pelm::skin::kFontGeneva9GlyphWidths[static_cast<unsigned char>('0')], 6);  // digits
    EXPECT_EQ(pelm::skin::kFontGeneva9GlyphWidths[0], 10);
    skintest::Image image;
    ASSERT_TRUE(skintest::LoadElement("FontGeneva9", image));
    for (int code = 33; code < 127; ++code) {
        // Table widths are in plain pixels and the strip is at twice that scale, hence the
        // doubling.
        const int limit = 2 * pelm::skin::kFontGeneva9GlyphWidths[code];
        int inked = 0, outside = 0;
        for (int y = 0; y < font->height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t alpha = image.At(x, code * font->height + y)[3];
                // Only alpha above 96 counts as ink, so faint anti-aliased edges are ignored.
                if (alpha > 96) {
                    ++inked;
                    // One column of slack is allowed: for '0', width 6 gives limit 12, so ink in
                    // column 12 passes and ink from column 13 onward counts as outside.
                    if (x >= limit + 1)
                        ++outside;
                }
            }
        EXPECT_GT(inked, 0) << "glyph " << code << " is empty";
        EXPECT_EQ(outside, 0) << "glyph " << code << " is wider than its table width " << limit / 2;
    }
}

}  // namespace
