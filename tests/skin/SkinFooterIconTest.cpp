// The footer's icon strips: the settings and save icons draw their two values
// alike (a lit gear while the main panel is up would read as settings open, a
// lit tray while the browser is up as save active); the others keep a lit value.

#include "SkinImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace footericons {

// Bytes of image k of a strip of equal images stacked top to bottom.
bool SameImages(const skintest::Image& strip, int images, int a, int b)
{
    const int h = strip.height / images;
    const size_t rowBytes = static_cast<size_t>(strip.width) * 4;
    for (int y = 0; y < h; ++y)
        if (std::memcmp(strip.At(0, a * h + y), strip.At(0, b * h + y), rowBytes) != 0)
            return false;
    return true;
}

TEST(SkinFooterIcons, SettingsAndSaveDrawBothValuesAlikeTheOthersLightTheSecond)
{
    struct Case {
        const char* name;
        bool alike;
    };
    const Case cases[] = {{"settings_icon", true}, {"save_icon", true}, {"list_icon", false}, {"info_icon", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skintest::Image strip;
        ASSERT_TRUE(skintest::LoadElement(c.name, strip));
        // Released and pressed image of value 0, then of value 1.
        EXPECT_EQ(SameImages(strip, 4, 0, 2), c.alike) << "released";
        EXPECT_EQ(SameImages(strip, 4, 1, 3), c.alike) << "pressed";
        EXPECT_FALSE(SameImages(strip, 4, 0, 1)) << "a press still shows";
    }
}

}  // namespace footericons
