// Every image the synthesizer editor loads resolves, through the framework's
// skin image sets over the embedded resources, to the size, frame pitch and
// frame count the manifest gives.

#include "SkinImages.h"

#include "Manifest.h"
#include "editor/SharedSkinNames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using skingen::Element;
using skingen::Resolution;
using pelm::synth::halvo::kSharedSkinNames;

const skingen::Manifest& TheManifest()
{
    static const skingen::Manifest manifest = skingen::LoadManifest(HALVO_SKIN_MANIFEST);
    return manifest;
}

// Names the browser layer loads, checked through the same path as the shared table.
const char* const kBrowserNames[11] = {
    "CmnLcdCharGray", "ButtonMonochrome", "SwitchMonoSquare", "FontGeneva9", "ButtonMonochrome2", "ButtonSpeaker",
    "ButtonMonochromeWrite", "SwitchScrollBarArrowWrite", "ButtonKeyLock", "GlobalButtonCloseLarge",
    "ButtonRiffArrow",
};
const char* const kProgramInfoNames[3] = {"ProgramInfoLayer", "GlobalButtonCloseLarge", "FontGeneva9"};

// Loads a set of names the way an editor layer does and checks every element.
void CheckSet(const std::vector<std::string>& names)
{
    // Bitmap index i in the set corresponds to names[i]; Load must run before any GetBitmap.
    skintest::NamedSkinSet set(names);
    set.Load();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Empty names are unused rows, so the trace labels them by their index instead.
        SCOPED_TRACE(name.empty() ? "(unused row " + std::to_string(i) + ")" : name);
        GuiBitmap* bitmap = set.GetBitmap(static_cast<int32_t>(i));
        ASSERT_NE(bitmap, nullptr);
        // An unused row still yields a bitmap object, only with zero width.
        if (name.empty()) {
            EXPECT_EQ(bitmap->m_iWidth, 0);
            continue;
        }
        const Element* element = TheManifest().Find(name);
        ASSERT_NE(element, nullptr) << "no manifest row";
        // Elements the manifest marks omitted have no image, and the set must leave them as empty
        // bitmaps.
        if (element->res == Resolution::Omitted) {
            EXPECT_EQ(bitmap->m_iWidth, 0) << "an omitted element must stay an empty bitmap";
            EXPECT_EQ(bitmap->m_iHeight, 0);
            continue;
        }
        EXPECT_EQ(bitmap->m_iWidth, element->width);
        // The bitmap is the whole strip, which must divide evenly into frames of the element's
        // height, Images() frames in all.
        EXPECT_EQ(bitmap->m_iHeight, element->StripHeight());
        EXPECT_EQ(bitmap->m_iHeight % element->height, 0) << "frame pitch";
        EXPECT_EQ(bitmap->m_iHeight / element->height, element->Images()) << "frame count";
        // Single-resolution elements come only as the plain image and load enlarged.
        const bool skinImage = pelm::platform::FindResource("PNG", (name + "_2x").c_str()) != nullptr;
        EXPECT_EQ(!skinImage, element->res == Resolution::Plain);
    }
}

TEST(SkinCatalogue, EveryLoadedNameResolvesThroughTheSkinSetsToItsManifestGeometry)
{
    CheckSet(std::vector<std::string>(std::begin(kSharedSkinNames), std::end(kSharedSkinNames)));
    CheckSet(std::vector<std::string>(std::begin(kBrowserNames), std::end(kBrowserNames)));
    CheckSet(std::vector<std::string>(std::begin(kProgramInfoNames), std::end(kProgramInfoNames)));
}

TEST(SkinCatalogue, SharedTableHasItsFiftyThreeNames)
{
    std::set<std::string> distinct;
    int rows = 0;
    // Empty entries are skipped; 54 named rows with 53 distinct names means exactly one name
    // appears twice.
    for (const char* name : kSharedSkinNames)
        if (*name) {
            ++rows;
            distinct.insert(name);
        }
    EXPECT_EQ(rows, 54);
    EXPECT_EQ(distinct.size(), 53u);
}

TEST(SkinCatalogue, ResourceNamesAreFoundWithoutRegardToCase)
{
    // Upper-, lower- and mixed-case spellings of the same resources must all be found.
    for (const char* name : {"HALVO_BACKGROUND_2X", "halvo_background_2x", "Knob-S4_main-iHalvo_2X", "cmnlcdcharwhite"})
        EXPECT_NE(pelm::platform::FindResource("PNG", name), nullptr) << name;
}

TEST(SkinCatalogue, PlainImagesAreHalfTheSkinImages)
{
    for (const Element& element : TheManifest().elements) {
        // Only elements with both resolutions have a plain image to compare, and it must be
        // exactly half the "_2X" image in each dimension.
        if (element.res != Resolution::Both)
            continue;
        SCOPED_TRACE(element.name);
        GuiBitmap skin, plain;
        ASSERT_TRUE(skin.LoadResource((element.name + "_2X").c_str()));
        ASSERT_TRUE(plain.LoadResource(element.name.c_str()));
        EXPECT_EQ(plain.m_iWidth * 2, skin.m_iWidth);
        EXPECT_EQ(plain.m_iHeight * 2, skin.m_iHeight);
    }
}

}  // namespace
