// Every image the synthesizer editor loads resolves, through the embedded
// resources, to the size, frame pitch and frame count the manifest gives.

#include "SkinImages.h"

#include "Manifest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using skingen::Element;
using skingen::Resolution;

const skingen::Manifest& TheManifest()
{
    static const skingen::Manifest manifest = skingen::LoadManifest(HALVO_SKIN_MANIFEST);
    return manifest;
}

// The editor's shared skin table, in index order ("" marks the unused rows 25 to 31).
const char* const kSharedSkinNames[61] = {
    "ProgramInfoLayer", "CmnProgListButtonLoadBank", "CmnProgListButtonSaveBank", "CmnProgListButtonLoadProg",
    "CmnProgListButtonSaveProg", "CmnProgListButtonOk", "CmnProgListButtonCancel", "CmnProgListButtonExit",
    "CmnProgListButtonWrite", "HeaderBackground", "CmnLcdCharWhite", "CmnLcdCharBlack", "CmnLcdCharWhiteInvert",
    "CmnLcdCharBlackInvert", "CmnLcdCharGray", "saveas_icon", "synth_icon", "settings_icon", "list_icon",
    "save_icon", "dec_icon", "inc_icon", "info_icon", "menu_icon", "AboutBack", "", "", "", "", "", "", "",
    "FontGeneva9", "ButtonKeyLock", "halvo_background", "GlobalBackground", "wheel2_iHalvo",
    "MomentarySW2_iHalvo", "ControllerKeyboard", "PlugMain", "BallYellowEdit", "BallBlueMain", "BallRedMain",
    "BallGrayMain", "Jackcover", "BallYellowEdit", "BallBlueEdit", "BallRedEdit", "BallGrayEdit", "LedMgGlobal",
    "Knob-L4_main-iHalvo", "Knob-S4_main-iHalvo", "Knob-L4_main-iHalvo_128", "Knob-L4_select4", "LedEdit",
    "Zq4_Effect1_Halvo_Background2", "Zq4_Effect2_Halvo_Background2", "GlobalButtonEnableLarge",
    "GlobalButtonCloseLarge", "GlobalButtonPolarityLarge", "ExtModSrc2_Label",
};
const char* const kBrowserNames[11] = {
    "CmnLcdCharGray", "ButtonMonochrome", "SwitchMonoSquare", "FontGeneva9", "ButtonMonochrome2", "ButtonSpeaker",
    "ButtonMonochromeWrite", "SwitchScrollBarArrowWrite", "ButtonKeyLock", "GlobalButtonCloseLarge",
    "ButtonRiffArrow",
};
const char* const kProgramInfoNames[3] = {"ProgramInfoLayer", "GlobalButtonCloseLarge", "FontGeneva9"};

std::vector<std::string> AllLoadedNames()
{
    std::vector<std::string> names;
    for (const char* name : kSharedSkinNames)
        if (*name)
            names.push_back(name);
    names.insert(names.end(), std::begin(kBrowserNames), std::end(kBrowserNames));
    names.insert(names.end(), std::begin(kProgramInfoNames), std::end(kProgramInfoNames));
    return names;
}

TEST(SkinCatalogue, EveryLoadedNameResolvesToItsManifestGeometry)
{
    for (const std::string& name : AllLoadedNames()) {
        SCOPED_TRACE(name);
        const Element* element = TheManifest().Find(name);
        ASSERT_NE(element, nullptr) << "no manifest row";
        skintest::Image image;
        const bool loaded = skintest::LoadElement(name, image);
        if (element->res == Resolution::Omitted) {
            EXPECT_FALSE(loaded) << "an omitted element must stay an empty bitmap";
            continue;
        }
        ASSERT_TRUE(loaded);
        EXPECT_EQ(image.width, element->width);
        EXPECT_EQ(image.height, element->StripHeight());
        EXPECT_EQ(image.height % element->height, 0) << "frame pitch";
        EXPECT_EQ(image.height / element->height, element->Images()) << "frame count";
        // Single-resolution elements come only as the plain image and load enlarged.
        EXPECT_EQ(image.enlarged, element->res == Resolution::Plain);
    }
}

TEST(SkinCatalogue, SharedTableHasItsFiftyThreeNames)
{
    std::set<std::string> distinct;
    int rows = 0;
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
    for (const char* name : {"HALVO_BACKGROUND_2X", "halvo_background_2x", "Knob-S4_main-iHalvo_2X", "cmnlcdcharwhite"})
        EXPECT_NE(pelm::platform::FindResource("PNG", name), nullptr) << name;
}

TEST(SkinCatalogue, PlainImagesAreHalfTheSkinImages)
{
    for (const Element& element : TheManifest().elements) {
        if (element.res != Resolution::Both)
            continue;
        SCOPED_TRACE(element.name);
        skintest::Image skin, plain;
        ASSERT_TRUE(skintest::Decode(pelm::platform::FindResource("PNG", (element.name + "_2X").c_str()), skin));
        ASSERT_TRUE(skintest::Decode(pelm::platform::FindResource("PNG", element.name.c_str()), plain));
        EXPECT_EQ(plain.width * 2, skin.width);
        EXPECT_EQ(plain.height * 2, skin.height);
    }
}

}  // namespace
