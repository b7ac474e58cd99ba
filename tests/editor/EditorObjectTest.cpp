// The editor object inside the plug-in: the editor opcodes, the shared skin,
// and the refresh tick carrying the core's notifications to the layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "EditorRig.h"
#include "gui/GuiTestSupport.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"

namespace halvo::test {
namespace {

using pelm::synth::halvo::GetSharedSkin;
using pelm::synth::halvo::GetSharedSkinLoadCount;

// Reads the editor's size through effEditGetRect, which fills a pointer to an ERect, and expects
// the opcode to return 1. If no rect comes back, a zeroed ERect is returned so the size checks
// fail instead of the test dereferencing null.
ERect GetRect(MiniHost& host)
{
    ERect* rect = nullptr;
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    return rect ? *rect : ERect{};
}

TEST_F(EditorRig, TheModuleFactoryGivesTheSynthEditorThroughTheEditorOpcodes)
{
    auto host = OpenHost(&ModuleEditorEntry);
    auto* editor = dynamic_cast<HalvoEditor*>(Plugin(*host)->getEditor());
    ASSERT_NE(editor, nullptr);
    // The module factory's editor is not a RigEditor, so the threaded refresh must be switched off
    // here. Without this, effEditIdle would not tick the editor on the test thread.
    editor->SetThreaded(false);
    // Before open: the picture at the default view scale (display scale 1).
    const ERect before = GetRect(*host);
    EXPECT_EQ(before.right - before.left, 1024);
    EXPECT_EQ(before.bottom - before.top, 700);

    // Three open and close cycles check that each open makes exactly one window, that each close
    // removes it, and that the reported size stays 1024x700 while the editor is open.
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
    GuiBitmap* skin = GetSharedSkin("halvo_background");
    ASSERT_NE(skin, nullptr);
    // The skin is 2048x1400, twice the 1024x700 view. The composed bitmap is therefore compared in
    // skin pixels, and points such as 2047,1399 are its last pixel.
    ASSERT_EQ(skin->m_iWidth, 2048);
    ASSERT_EQ(skin->m_iHeight, 1400);
    GuiBitmap& picture = *editor->GetBaseLayer()->GetContext()->GetBitmap();
    guitest::SaveScreenshot(picture, "editor_fresh.png");
    // The footer's strip lies over the top of it.
    for (auto [x, y] : {std::pair{0, 130}, {1024, 700}, {2047, 1399}, {1024, 1100}, {1500, 200}})
        EXPECT_EQ(guitest::PixelAt(picture, x, y), guitest::PixelAt(*skin, x, y)) << x << "," << y;
    // Between the No Effect panel's controls the first effect slot's image shows.
    GuiBitmap* slot = GetSharedSkin("Zq4_Effect1_Halvo_Background2");
    ASSERT_NE(slot, nullptr);
    // The slot image is read with the picture point shifted by 72,1008. That offset is the same
    // origin at which the first unit editor opens in the embedding test.
    EXPECT_EQ(guitest::PixelAt(picture, 300, 1100), guitest::PixelAt(*slot, 300 - 72, 1100 - 1008));
    GuiBitmap* header = GetSharedSkin("HeaderBackground");
    ASSERT_NE(header, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {700, 100}, {2047, 129}})
        EXPECT_EQ(guitest::PixelAt(picture, x, y), guitest::PixelAt(*header, x, y)) << x << "," << y;
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, TheSkinIsLoadedOncePerProcessAndFreedWithTheLastEditor)
{
    // Load counts are checked relative to this snapshot, because earlier tests in the process may
    // already have loaded the skin.
    const int32_t loads = GetSharedSkinLoadCount();
    auto first = OpenHost();
    auto second = OpenHost();
    // Two live instances share one skin, so opening the second adds no load.
    EXPECT_EQ(GetSharedSkinLoadCount(), loads + 1);
    ASSERT_EQ(second->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    first->Close();
    first.reset();
    // The second editor keeps its skin and keeps drawing.
    GuiBitmap* skin = GetSharedSkin("halvo_background");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->m_iWidth, 2048);
    // Forces a full redraw of the back layer and composes it on the next tick. The compared pixel
    // can then only come from the skin, which the first instance's close must not have freed.
    Editor(*second)->GetBackLayer()->RedrawAll(false);
    second->Dispatch(effEditIdle);
    EXPECT_EQ(guitest::PixelAt(*Editor(*second)->GetBaseLayer()->GetContext()->GetBitmap(), 500, 500),
              guitest::PixelAt(*skin, 500, 500));
    second->Dispatch(effEditClose);
    second->Close();
    // Once the last instance closes, the skin is released and lookups by name return null.
    EXPECT_EQ(GetSharedSkin("halvo_background"), nullptr);
    // The next instance loads again.
    auto third = OpenHost();
    // A new instance after the release loads the skin again, giving a second load in total.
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
            // The delivered value is compared with what the plug-in reports rather than with the
            // literal 0.25.
            EXPECT_EQ(value, host->GetParameter(3));
        }
    EXPECT_EQ(deliveries, 1);

    editor->Back()->values.clear();
    // Two changes to one index within a tick collapse into a single delivery that carries the
    // latest value.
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
    // The first announcement asks for a refresh and the second does not. One notification with
    // program 5 and refresh true is expected, meaning the last program with the flags ORed.
    editor->SetCurrentProgram(2, true);
    editor->SetCurrentProgram(5, false);
    host->Dispatch(effEditIdle);
    ASSERT_EQ(editor->Back()->programs.size(), 1u);
    EXPECT_EQ(editor->Back()->programs[0], std::make_pair(5, true));
    // A second tick with nothing new must not repeat the announcement.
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
    // A separate thread sends note on for keys 60 and 64 and note off for 60, then renders 256
    // frames. The join makes sure all of it has happened before the next idle.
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
    // RecordingBackLayer records a key release as -key-1, so -61 means key 60 shown released.
    EXPECT_EQ(keys, (std::vector<int32_t>{-61, 64}));
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, AnOpenEditorGoesWithItsPlugin)
{
    auto host = OpenHost(&ModuleEditorEntry);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    // Closing the plug-in without effEditClose must still destroy the editor's window.
    host->Close();
    EXPECT_TRUE(backend.Windows().empty());
}

// A back layer whose first value from the host holds its tick until released.
class HoldingBackLayer : public RecordingBackLayer {
public:
    // Blocks only a tick's host value while hold is set. It signals entered and then waits until
    // Release clears hold, and records the value only after that.
    void SetParameterValue(int32_t index, float value, bool fromHost) override
    {
        if (fromHost && hold) {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !hold; });
        }
        RecordingBackLayer::SetParameterValue(index, value, fromHost);
    }
    // Lets the test wait until a tick is actually stuck inside SetParameterValue.
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        hold = false;
        changed.notify_all();
    }
    // Set by the test before the tick that should stop.
    bool hold = false;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
};

class HoldingRigEditor : public RigEditor {
public:
    using RigEditor::RigEditor;
    // The static_cast holds because CreateBackLayer below always makes a HoldingBackLayer.
    HoldingBackLayer* Holding() const { return static_cast<HoldingBackLayer*>(GetBackLayer()); }

protected:
    std::unique_ptr<EditorLayer> CreateBackLayer() override { return std::make_unique<HoldingBackLayer>(); }
};

pelm::synth::EditorPort* MakeHoldingEditor(HalvoPlugin* plugin) { return new HoldingRigEditor(plugin); }
// Plug-in entry whose editor factory gives each instance a HoldingRigEditor.
AEffect* HoldingEditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &MakeHoldingEditor);
}

TEST_F(EditorRig, TheEditorsOfAProcessUpdateOneAtATimeUnderTheSemaphoreOfTheirLifetime)
{
    using pelm::synth::SynthEditorBase;
    // Instance counts are checked relative to this value, because other editors may already be
    // alive in the process.
    const int32_t before = SynthEditorBase::GetInstanceCount();
    auto first = OpenHost(&HoldingEditorEntry);
    auto second = OpenHost(&HoldingEditorEntry);
    EXPECT_EQ(SynthEditorBase::GetInstanceCount(), before + 2);
    EXPECT_TRUE(SynthEditorBase::HasUpdateSemaphore());
    auto* a = dynamic_cast<HoldingRigEditor*>(Plugin(*first)->getEditor());
    auto* b = dynamic_cast<HoldingRigEditor*>(Plugin(*second)->getEditor());
    for (MiniHost* host : {first.get(), second.get()}) {
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        host->Dispatch(effEditIdle);
    }
    // Drops what b's open and first tick recorded, so that only the value from the held race below
    // is counted.
    b->Holding()->values.clear();

    // The first editor's tick stops inside; the second's, on another thread,
    // must not start until the first one ended.
    a->Holding()->hold = true;
    first->SetParameter(3, 0.25f);
    second->SetParameter(3, 0.5f);
    // Tick A stops inside the back layer while it holds the update semaphore.
    std::thread tickA([a] { a->Update(); });
    // Waiting here guarantees that tick B starts only after tick A is inside.
    a->Holding()->WaitEntered();
    std::atomic<bool> bDone{false};
    std::thread tickB([b, &bDone] {
        b->Update();
        bDone.store(true);
    });
    // After 100 ms, B must still be blocked and must have delivered nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(bDone.load());
    EXPECT_TRUE(b->Holding()->values.empty());
    a->Holding()->Release();
    tickA.join();
    tickB.join();
    // After A is released, B runs its tick and delivers parameter 3 once.
    ASSERT_EQ(b->Holding()->values.size(), 1u);
    EXPECT_EQ(b->Holding()->values[0].first, 3);

    // Freed with the last editor of the process.
    first->Close();
    EXPECT_EQ(SynthEditorBase::GetInstanceCount(), before + 1);
    second->Close();
    EXPECT_EQ(SynthEditorBase::GetInstanceCount(), before);
    // The semaphore can be expected to be gone only when no editors existed before this test.
    if (before == 0) {
        EXPECT_FALSE(SynthEditorBase::HasUpdateSemaphore());
    }
}

TEST_F(EditorRig, AStateLoadEndsTheMouseCaptureOnTheNextTick)
{
    auto host = OpenHost();
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Dispatch(effEditIdle);
    const auto window = backend.Windows().front();
    // The state is captured before the press, so loading it back changes nothing but the load
    // itself.
    const std::vector<uint8_t> state = host->GetChunk(false);
    // A press on the panel holds the capture; a tick alone keeps it.
    backend.InjectMouse(window, pelm::platform::InputKind::LButtonDown, 300, 300);
    ASSERT_EQ(GuiGetMouse()->GetCaptureHolder(), Editor(*host)->Back());
    host->Dispatch(effEditIdle);
    EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), Editor(*host)->Back());
    // The host loads a state meanwhile (another thread in a host): released.
    std::thread([&] { EXPECT_EQ(host->SetChunk(state, false), 1); }).join();
    host->Dispatch(effEditIdle);
    EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, EachTickSendsTheEnginesChangedStatusToTheHost)
{
    auto host = OpenHost();
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Dispatch(effEditIdle);
    // Clears the host's records so that only SysEx sent by the next tick is seen.
    host->ClearRecords();
    host->SendMidi({{{0x90, 60, 100}, 0}});
    std::vector<float> left, right;
    host->ProcessReplacing(256, left, right);
    host->Dispatch(effEditIdle);
    // The exact message expected once key 60 is held down. It is compared byte for byte as a
    // whole.
    const std::vector<uint8_t> keyHeld = {0xF0, 0x7D, 0x40, 0x6E, 0x01, 0x01, 0x01, 0x3F, 0xF7};
    const auto sent = host->SysexSent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), keyHeld), sent.end());
    // Nothing changed since: the next tick sends nothing.
    host->ClearRecords();
    host->Dispatch(effEditIdle);
    EXPECT_TRUE(host->SysexSent().empty());
    host->Dispatch(effEditClose);
}

TEST_F(EditorRig, TheSharedSkinSetHasItsUnusedRowsEmptyAndTwoSeparateBitmapsForTheRepeatedName)
{
    auto host = OpenHost();
    // Index -1 is below the set. The other indexes are rows that hold no bitmap.
    for (int32_t index : {-1, 25, 28, 31, 61})
        EXPECT_EQ(GetSharedSkin(index), nullptr) << index;
    // Rows 40 and 45 load the same name but must be separate bitmaps of equal size.
    GuiBitmap* first = GetSharedSkin(40);
    GuiBitmap* second = GetSharedSkin(45);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->m_iWidth, second->m_iWidth);
    EXPECT_EQ(first->m_iHeight, second->m_iHeight);
    // A sample of filled rows across the set, including 34, the row RecordingBackLayer draws from.
    for (int32_t index : {0, 24, 32, 34, 60})
        EXPECT_NE(GetSharedSkin(index), nullptr) << index;
}

}  // namespace
}  // namespace halvo::test
