// The editor object inside the plug-in: the editor opcodes, the shared skin,
// and the refresh tick carrying the core's notifications to the layers.
#include <gtest/gtest.h>

#include <thread>

#include "EditorRig.h"
#include "gui/GuiTestSupport.h"
#include "gui/QelBmp.h"
#include "gui/QelDrawContext.h"

namespace halvo::test {
namespace {

using pelm::z4410::halvo::GetSharedSkin;
using pelm::z4410::halvo::GetSharedSkinLoadCount;

ERect GetRect(MiniHost& host)
{
    ERect* rect = nullptr;
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    return rect ? *rect : ERect{};
}

TEST_F(EditorRig, TheModuleFactoryGivesTheSynthEditorThroughTheEditorOpcodes)
{
    auto host = OpenHost(&ModuleEditorEntry);
    auto* editor = dynamic_cast<CHalvoVstEditor*>(Plugin(*host)->getEditor());
    ASSERT_NE(editor, nullptr);
    editor->SetThreaded(false);
    // Before open: the picture at the default view scale (display scale 1).
    const ERect before = GetRect(*host);
    EXPECT_EQ(before.right - before.left, 1024);
    EXPECT_EQ(before.bottom - before.top, 700);

    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1) << cycle;
        host->Dispatch(effEditIdle);
        ASSERT_EQ(backend.Windows().size(), 1u);
        const ERect open = GetRect(*host);
        EXPECT_EQ(open.right - open.left, 1024);
        EXPECT_EQ(open.bottom - open.top, 700);
        host->Dispatch(effEditClose);
        EXPECT_TRUE(backend.Windows().empty());
    }

    // The composed picture is the skin's main background under the footer's strip.
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Dispatch(effEditIdle);
    CQelBmp* skin = GetSharedSkin("halvo_background");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->m_iWidth, 2048);
    ASSERT_EQ(skin->m_iHeight, 1400);
    CQelBmp& picture = *editor->GetBaseLayer()->GetContext()->GetBitmap();
    qeltest::SaveScreenshot(picture, "editor_fresh.png");
    // The footer's strip lies over the top of it.
    for (auto [x, y] : {std::pair{0, 130}, {1024, 700}, {2047, 1399}, {300, 1100}, {1500, 200}})
        EXPECT_EQ(qeltest::PixelAt(picture, x, y), qeltest::PixelAt(*skin, x, y)) << x << "," << y;
    CQelBmp* header = GetSharedSkin("HeaderBackground");
    ASSERT_NE(header, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {700, 100}, {2047, 129}})
        EXPECT_EQ(qeltest::PixelAt(picture, x, y), qeltest::PixelAt(*header, x, y)) << x << "," << y;
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, TheSkinIsLoadedOncePerProcessAndFreedWithTheLastEditor)
{
    const int32_t loads = GetSharedSkinLoadCount();
    auto first = OpenHost();
    auto second = OpenHost();
    EXPECT_EQ(GetSharedSkinLoadCount(), loads + 1);
    ASSERT_EQ(second->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    first->Close();
    first.reset();
    // The second editor keeps its skin and keeps drawing.
    CQelBmp* skin = GetSharedSkin("halvo_background");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->m_iWidth, 2048);
    Editor(*second)->GetBackLayer()->RedrawAll(false);
    second->Dispatch(effEditIdle);
    EXPECT_EQ(qeltest::PixelAt(*Editor(*second)->GetBaseLayer()->GetContext()->GetBitmap(), 500, 500),
              qeltest::PixelAt(*skin, 500, 500));
    second->Dispatch(effEditClose);
    second->Close();
    EXPECT_EQ(GetSharedSkin("halvo_background"), nullptr);
    // The next instance loads again.
    auto third = OpenHost();
    EXPECT_EQ(GetSharedSkinLoadCount(), loads + 2);
}

TEST_F(EditorRig, AHostParameterReachesTheBackLayerOnceOnTheNextTick)
{
    auto host = OpenHost();
    RigEditor* editor = Editor(*host);
    // Marked while no back layer exists: kept and delivered on the first tick that has one.
    host->SetParameter(3, 0.25f);
    host->Dispatch(effEditIdle);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    editor->Back()->values.clear();  // what open itself drew
    host->Dispatch(effEditIdle);
    // The instance's own start marked others as well; 3 arrives once with its value.
    int32_t deliveries = 0;
    for (auto [index, value] : editor->Back()->values)
        if (index == 3) {
            ++deliveries;
            EXPECT_EQ(value, host->GetParameter(3));
        }
    EXPECT_EQ(deliveries, 1);

    editor->Back()->values.clear();
    host->SetParameter(7, 0.5f);
    host->SetParameter(7, 0.75f);
    host->Dispatch(effEditIdle);
    ASSERT_EQ(editor->Back()->values.size(), 1u);
    EXPECT_EQ(editor->Back()->values[0], std::make_pair(7, host->GetParameter(7)));

    // Indexes outside the host's parameters change nothing.
    editor->Back()->values.clear();
    for (int32_t index : {-1, 224, 100000})
        editor->MarkParamChanged(index, 0.5f, false);
    host->Dispatch(effEditIdle);
    EXPECT_TRUE(editor->Back()->values.empty());
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, TwoProgramAnnouncementsInOneTickArriveOnceWithTheLastProgramAndTheFlagsOred)
{
    auto host = OpenHost();
    RigEditor* editor = Editor(*host);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Dispatch(effEditIdle);
    editor->Back()->programs.clear();
    editor->SetCurrentProgram(2, true);
    editor->SetCurrentProgram(5, false);
    host->Dispatch(effEditIdle);
    ASSERT_EQ(editor->Back()->programs.size(), 1u);
    EXPECT_EQ(editor->Back()->programs[0], std::make_pair(5, true));
    host->Dispatch(effEditIdle);
    EXPECT_EQ(editor->Back()->programs.size(), 1u);
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, NotesPlayedOnAnotherThreadReachTheBackLayerOnTheNextTick)
{
    auto host = OpenHost();
    RigEditor* editor = Editor(*host);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Dispatch(effEditIdle);
    std::thread audio([&] {
        host->SendMidi({{{0x90, 60, 100}, 0}, {{0x90, 64, 100}, 0}, {{0x80, 60, 0}, 0}});
        std::vector<float> left, right;
        host->ProcessReplacing(256, left, right);
    });
    audio.join();
    host->Dispatch(effEditIdle);
    // 60 pressed and released within the tick shows released; 64 is down.
    std::vector<int32_t> keys = editor->Back()->keys;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int32_t>{-61, 64}));
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, AnOpenEditorGoesWithItsPlugin)
{
    auto host = OpenHost(&ModuleEditorEntry);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Close();
    EXPECT_TRUE(backend.Windows().empty());
}

}  // namespace
}  // namespace halvo::test
