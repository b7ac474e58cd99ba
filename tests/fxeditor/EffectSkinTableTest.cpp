// The effect editors' shared image set: names, decoded sizes against the skin
// manifest, a missing image, and the load shared by every user.

#include "fxeditor/EffectSkinTable.h"

#include "Manifest.h"
#include "gui/GuiBitmap.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using pelm::synth::fx::EffectSkinResourceName;
using pelm::synth::fx::EffectSkinTable;
using pelm::synth::fx::kEffectSkinCount;
using pelm::synth::fx::LoadEffectSkinBitmaps;
using pelm::synth::fx::ReleaseEffectSkinBitmaps;

const skingen::Manifest& TheManifest()
{
    static const skingen::Manifest manifest = skingen::LoadManifest(HALVO_SKIN_MANIFEST);
    return manifest;
}

// Holds one use of the set for a test's duration.
struct SetUse {
    SetUse() { LoadEffectSkinBitmaps(); }
    ~SetUse() { ReleaseEffectSkinBitmaps(); }
};

TEST(EffectSkinTable, NamesFollowTheTableLayout)
{
    const std::set<int> empty = {0, 1, 46, 49, 52};
    // Entries 2..39 and 60..63 are pairs (two layouts of one panel) naming one image.
    for (int first : {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 44, 60, 62}) {
        SCOPED_TRACE(first);
        EXPECT_STRNE(EffectSkinResourceName(first), "");
        EXPECT_STREQ(EffectSkinResourceName(first), EffectSkinResourceName(first + 1));
        EXPECT_STRNE(EffectSkinResourceName(first), EffectSkinResourceName(first + 2));
    }
    std::set<std::string> distinct;
    for (int i = 0; i < kEffectSkinCount; ++i) {
        const std::string name = EffectSkinResourceName(i);
        EXPECT_EQ(name.empty(), empty.count(i) == 1) << i;
        if (!name.empty())
            distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), 37u);
    // Entries the common strip, the panels and the modulation layer take by number.
    const std::pair<int, const char*> fixed[] = {
        {2, "Zq4_Effect_Background_DynamicCompressor"}, {30, "Zq4_Effect_Background_Compressor"},
        {32, "Fx200EnvSrcMainLeft"}, {36, "Fx200SidechainMainLeft"}, {38, "Zq4_Effect_Background_MasteringLimiter"},
        {40, "CmnHFaderTop"}, {41, "CmnVuMeter"}, {42, "CmnVuMeterOff"}, {43, "Zq4_ButtonTemplate"},
        {44, "Zq4_Effect_Knob"}, {47, "Ostrel_SlideSwitchLedRed1"}, {48, "Ostrel_SlideSwitchLedRed2"},
        {50, "CmnLcdCharBlack"}, {51, "CmnLcdCharBlackInvert"}, {53, "Ostrel_LedRed"}, {54, "Ostrel_LedRedInvert"},
        {55, "DModBackZq4Left"}, {56, "DModBackZq4Right"}, {57, "DModNoAmtBackZq4Left"},
        {58, "DModNoAmtBackZq4Right"}, {59, "DModCloseBoxMain"}, {62, "Zq4_Effect_Background_FbReverb"},
    };
    for (const auto& [index, name] : fixed)
        EXPECT_STREQ(EffectSkinResourceName(index), name) << index;
    for (int outside : {-1, kEffectSkinCount, 1000})
        EXPECT_STREQ(EffectSkinResourceName(outside), "") << outside;
}

// Every named entry has a manifest row and decodes at full resolution to the
// row's size (plain-only images enlarged twice); the empty ones stay 0 x 0.
TEST(EffectSkinTable, EveryEntryDecodesToItsManifestSize)
{
    SetUse use;
    int plainOnly = 0;
    for (int i = 0; i < kEffectSkinCount; ++i) {
        const std::string name = EffectSkinResourceName(i);
        SCOPED_TRACE(std::to_string(i) + " " + name);
        GuiBitmap* bitmap = EffectSkinTable::Get(i);
        ASSERT_NE(bitmap, nullptr);
        if (name.empty()) {
            EXPECT_EQ(bitmap->m_iWidth, 0);
            EXPECT_EQ(bitmap->m_iHeight, 0);
            continue;
        }
        const skingen::Element* element = TheManifest().Find(name);
        ASSERT_NE(element, nullptr) << "no manifest row";
        ASSERT_NE(element->res, skingen::Resolution::Omitted);
        plainOnly += element->res == skingen::Resolution::Plain;
        EXPECT_EQ(bitmap->m_iWidth, element->StripWidth());
        EXPECT_EQ(bitmap->m_iHeight, element->StripHeight());
    }
    EXPECT_EQ(plainOnly, 4);  // the two meters and the two LCD glyph strips
    // The sizes the panels' coordinates assume.
    EXPECT_EQ(EffectSkinTable::Get(2)->m_iWidth, 876);
    EXPECT_EQ(EffectSkinTable::Get(2)->m_iHeight, 176);
    EXPECT_EQ(EffectSkinTable::Get(44)->m_iWidth, 64);
    EXPECT_EQ(EffectSkinTable::Get(44)->m_iHeight, 99 * 64);
    EXPECT_EQ(EffectSkinTable::Get(55)->m_iWidth, 200);
    EXPECT_EQ(EffectSkinTable::Get(55)->m_iHeight, 182);
}

// A broken image empties its own entries and nothing else; a broken "_2x"
// image falls back to the plain one enlarged.
TEST(EffectSkinTable, MissingImageLeavesOnlyItsEntriesEmpty)
{
    const std::vector<unsigned char> notPng = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    pelm::platform::OverrideResource("PNG", "CmnHFaderTop_2x", notPng);
    pelm::platform::OverrideResource("PNG", "CmnHFaderTop", notPng);
    pelm::platform::OverrideResource("PNG", "Zq4_Effect_Background_Reverb_2x", notPng);
    int sizes[kEffectSkinCount][2] = {};
    {
        SetUse use;
        for (int i = 0; i < kEffectSkinCount; ++i) {
            sizes[i][0] = EffectSkinTable::Get(i)->m_iWidth;
            sizes[i][1] = EffectSkinTable::Get(i)->m_iHeight;
        }
    }
    pelm::platform::ClearResourceOverrides();
    EXPECT_EQ(sizes[40][0], 0);
    EXPECT_EQ(sizes[40][1], 0);
    SetUse use;
    for (int i = 0; i < kEffectSkinCount; ++i) {
        if (i == 40)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(sizes[i][0], EffectSkinTable::Get(i)->m_iWidth);
        EXPECT_EQ(sizes[i][1], EffectSkinTable::Get(i)->m_iHeight);
    }
    EXPECT_EQ(sizes[24][0], 876);  // the plain reverb panel, enlarged
    EXPECT_GT(EffectSkinTable::Get(40)->m_iWidth, 0);
}

TEST(EffectSkinTable, UsersShareOneLoadAndTheLastFreesIt)
{
    ASSERT_EQ(EffectSkinTable::Users(), 0);
    EXPECT_EQ(EffectSkinTable::Get(44), nullptr);
    ReleaseEffectSkinBitmaps();  // without a use: nothing happens
    EXPECT_EQ(EffectSkinTable::Users(), 0);

    const int32_t loads = EffectSkinTable::LoadCount();
    LoadEffectSkinBitmaps();
    GuiBitmap* knob = EffectSkinTable::Get(44);
    LoadEffectSkinBitmaps();
    EXPECT_EQ(EffectSkinTable::LoadCount(), loads + 1);
    EXPECT_EQ(EffectSkinTable::Get(44), knob);

    ReleaseEffectSkinBitmaps();
    ASSERT_NE(EffectSkinTable::Get(44), nullptr);
    EXPECT_EQ(EffectSkinTable::Get(44), knob);
    EXPECT_EQ(EffectSkinTable::Get(44)->m_iHeight, 99 * 64);

    ReleaseEffectSkinBitmaps();
    EXPECT_EQ(EffectSkinTable::Users(), 0);
    for (int i = 0; i < kEffectSkinCount; ++i)
        EXPECT_EQ(EffectSkinTable::Get(i), nullptr) << i;

    LoadEffectSkinBitmaps();
    EXPECT_EQ(EffectSkinTable::LoadCount(), loads + 2);
    ASSERT_NE(EffectSkinTable::Get(44), nullptr);
    EXPECT_EQ(EffectSkinTable::Get(44)->m_iHeight, 99 * 64);
    ReleaseEffectSkinBitmaps();
}

}  // namespace
