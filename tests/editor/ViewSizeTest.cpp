// The editor's view sizes: the labels, the stored index read by every new
// instance, the size the host is asked for, and the host with one fixed size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EditorRig.h"
#include "editor/EditorPreferences.h"
#include "editor/ViewSize.h"
#include "gui/EditorScaleTable.h"
#include "gui/GuiPreferences.h"

namespace halvo::test {
namespace {

using pelm::synth::GetViewSizeLabel;
using pelm::synth::halvo::kHalvoPreferencesKey;

constexpr float kViewScales[6] = {0.40f, 0.45f, 0.50f, 0.55f, 0.60f, 0.65f};
// The parent window the host gives the editor; it keeps its size, so every
// resize goes through the host.
constexpr uintptr_t kParent = 0x77;

ERect GetRect(MiniHost& host)
{
    ERect* rect = nullptr;
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    return rect ? *rect : ERect{};
}

std::pair<int32_t, int32_t> RectSize(const ERect& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

// The window size of a view size at display scale 1 (every view scale is a row of the scale table).
std::pair<int32_t, int32_t> SizeOf(int32_t index)
{
    return {static_cast<int32_t>(2048.0f * kViewScales[index]), static_cast<int32_t>(1400.0f * kViewScales[index])};
}

void StoreIndex(int32_t value)
{
    GuiPreferences preferences;
    ASSERT_TRUE(preferences.Open(kHalvoPreferencesKey));
    preferences.SetInt("ViewScalingIndex", value);
}

int32_t StoredIndex()
{
    GuiPreferences preferences;
    EXPECT_TRUE(preferences.Open(kHalvoPreferencesKey));
    return preferences.GetInt("ViewScalingIndex", -100);
}

std::vector<std::pair<int32_t, int32_t>> SizeRequests(const MiniHost& host)
{
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const HostCall& call : host.Calls())
        if (call.opcode == audioMasterSizeWindow)
            sizes.emplace_back(call.index, static_cast<int32_t>(call.value));
    return sizes;
}

TEST(ViewSizeLabel, NamesThePercentOfEachSize)
{
    const struct {
        int32_t index;
        const char* label;
    } cases[] = {
        {0, "Tiny (80 %)"},  {1, "Small (90 %)"}, {2, "Medium (100 %)"}, {3, "Large (110 %)"},
        {4, "Full (120 %)"}, {5, "Extended (130 %)"}, {6, "Unknown"},     {-1, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetViewSizeLabel(c.index), c.label) << c.index;
}

TEST_F(EditorRig, EveryNewInstanceOpensAtTheStoredViewSize)
{
    const struct {
        int32_t stored;
        int32_t index;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {9, 2}, {-1, 2}};
    for (const auto& c : cases) {
        StoreIndex(c.stored);
        auto host = OpenHost();
        EXPECT_EQ(Editor(*host)->GetViewScalingIndex(), c.index) << c.stored;
        EXPECT_EQ(RectSize(GetRect(*host)), SizeOf(c.index)) << c.stored;
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        EXPECT_EQ(RectSize(GetRect(*host)), SizeOf(c.index)) << c.stored;
        host->Dispatch(effEditClose);
    }
}

TEST_F(EditorRig, EachOpenReadsTheDisplayScaleAgain)
{
    GuiRefreshDisplayScale();
    auto host = OpenHost();
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    EXPECT_FLOAT_EQ(GuiGetDisplayScale(), 1.0f);
    host->Dispatch(effEditClose);
    // The desktop's scale changes while the window is closed: the cached value
    // stays until the next open reads it again.
    env.Set("HALVO_DISPLAY_SCALE", "1.5");
    EXPECT_FLOAT_EQ(GuiGetDisplayScale(), 1.0f);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    EXPECT_FLOAT_EQ(GuiGetDisplayScale(), 1.5f);
    host->Dispatch(effEditClose);
    env.Set("HALVO_DISPLAY_SCALE", "1");
    GuiRefreshDisplayScale();
}

TEST_F(EditorRig, AChosenViewSizeIsStoredAndTheHostIsAskedForIt)
{
    backend.SetParentOrigin(kParent, 0, 0, 1024, 700);
    auto host = OpenHost();
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kParent)), 1);
    const struct {
        int32_t chosen;
        int32_t index;
    } cases[] = {{0, 0}, {5, 5}, {3, 3}, {7, 2}, {4, 4}};
    for (const auto& c : cases) {
        host->ClearRecords();
        Editor(*host)->SetViewSize(c.chosen);
        EXPECT_EQ(Editor(*host)->GetViewScalingIndex(), c.index) << c.chosen;
        EXPECT_EQ(StoredIndex(), c.index) << c.chosen;
        EXPECT_EQ(SizeRequests(*host), (std::vector{SizeOf(c.index)})) << c.chosen;
        EXPECT_EQ(RectSize(GetRect(*host)), SizeOf(c.index)) << c.chosen;
    }
    // The size already shown asks nothing.
    host->ClearRecords();
    Editor(*host)->SetViewSize(4);
    EXPECT_TRUE(SizeRequests(*host).empty());
    host->Dispatch(effEditClose);

    // Another instance, made later, reads it back.
    auto second = OpenHost();
    EXPECT_EQ(Editor(*second)->GetViewScalingIndex(), 4);
    EXPECT_EQ(RectSize(GetRect(*second)), SizeOf(4));
}

TEST_F(EditorRig, TheFixedScaleHostKeepsOneSizeWhateverTheIndex)
{
    StoreIndex(5);
    backend.SetParentOrigin(kParent, 0, 0, 655, 448);
    auto host = std::make_unique<MiniHost>(&RigEditorEntry);
    host->productString = "Tandrel";
    ASSERT_NE(host->Open(), nullptr);
    host->Start();
    RigEditor* editor = Editor(*host);
    EXPECT_FALSE(editor->IsViewSizeSelectable());
    // Before the window opens the host sees the unsnapped scale, after it the table's row 0.32.
    EXPECT_EQ(RectSize(GetRect(*host)), std::make_pair(661, 452));
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kParent)), 1);
    EXPECT_EQ(RectSize(GetRect(*host)), std::make_pair(655, 448));
    // A chosen size is kept for other hosts but changes nothing here.
    host->ClearRecords();
    editor->SetViewSize(1);
    EXPECT_EQ(StoredIndex(), 1);
    EXPECT_TRUE(SizeRequests(*host).empty());
    EXPECT_EQ(RectSize(GetRect(*host)), std::make_pair(655, 448));
    host->Dispatch(effEditClose);
}

}  // namespace
}  // namespace halvo::test
