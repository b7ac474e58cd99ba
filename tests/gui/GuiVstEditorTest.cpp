// The editor bridge on the memory back-end: the scale table, host rectangles
// and point scaling, seamless partial copies, the refresh thread with its
// audio gate, bad host input, and resizing through the host.
#include "gui/GuiVstEditor.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "GuiTestSupport.h"
#include "WindowFixture.h"
#include "gui/EditorScaleTable.h"
#include "gui/GuiDrawContext.h"
#include "platform/Locks.h"
#include "gui/GuiScaler.h"
#include "platform/MessageBoxBackend.h"
#include "platform/vst2/AudioEffectX.h"

using pelm::platform::InputKind;
using guitest::RecordingControl;

namespace {

// The host: answers canDo("sizeWindow") as told and records size requests.
struct FakeHost {
    // The answer to canDo("sizeWindow"); when it is false, the editor must not ask the host to
    // resize.
    bool canSize = true;
    // Each audioMasterSizeWindow request as (width, height), in the order the requests arrive.
    std::vector<std::pair<int32_t, int32_t>> sizeRequests;
};
// Set only between SetUp and TearDown; outside that span the callback answers 0 to everything.
FakeHost* g_host = nullptr;

VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    if (!g_host)
        return 0;
    if (opcode == audioMasterVersion)
        return 2400;
    // ptr is read as a C string only for canDo; the other opcodes never touch it.
    if (opcode == audioMasterCanDo && ptr && std::string(static_cast<const char*>(ptr)) == "sizeWindow")
        return g_host->canSize ? 1 : 0;
    if (opcode == audioMasterSizeWindow) {
        // The requested width comes in index and the height in value.
        g_host->sizeRequests.emplace_back(index, static_cast<int32_t>(value));
        return 1;
    }
    return 0;
}

// The plug-in side: a silent effect whose host is the fake above.
struct SilentEffect : AudioEffectX {
    // One input and one output; the audio is thrown away.
    SilentEffect() : AudioEffectX(HostCallback, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// A test editor: a layer of known pixels and a recording control; counts ticks.
class TestEditor : public GuiVstEditor {
public:
    TestEditor(AudioEffect* effect, int32_t width, int32_t height)
        : GuiVstEditor(effect)
        , control("control", &log)
    {
        // Starts at scale 1.0 with the given size.
        SetSize(width, height, 0, 1.0f);
    }
    // Closing here means a test can simply let an open, ticking editor go out of scope.
    ~TestEditor() override { close(); }

    bool OnCreate() override
    {
        if (!GuiVstEditor::OnCreate())
            return false;
        // Made here rather than in the constructor, so each open gets a fresh layer sized to the
        // editor.
        layer = std::make_unique<guitest::RecordingLayer>("layer", &log, true);
        layer->Create(0, 0, m_size.Width(), m_size.Height(), this);
        // A picture with detail everywhere, so a seam would show.
        GuiBitmap& bitmap = *layer->GetContext()->GetBitmap();
        uint8_t* bits = bitmap.Lock();
        for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
            for (int32_t x = 0; x < bitmap.m_iWidth; ++x)
                reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * bitmap.GetStride())[x] =
                    0xFF000000u | static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
                    static_cast<uint32_t>((x ^ y) & 0xFF) << 8 | static_cast<uint32_t>((x * y) & 0xFF);
        bitmap.Unlock();
        layer->Show(false);
        // The control sits inside the layer, and its events go to the same log.
        control.Place(layer.get(), 100, 40, 60, 30);
        RedrawAll(false);
        return true;
    }
    // The base class goes first, then the layer; reset leaves a null pointer, so a second destroy
    // does nothing more.
    void OnDestroy() override
    {
        GuiVstEditor::OnDestroy();
        if (layer) {
            layer->Destroy();
            layer.reset();
        }
    }
    void Update() override
    {
        // inTick stays true through the 30 ms sleep, so the close test can catch a tick in
        // progress.
        if (slowTick) {
            inTick = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            inTick = false;
        }
        // Counted before FlushRedraw, so a tick that ends during close is still counted.
        ticks.fetch_add(1);
        FlushRedraw();
    }
    // The audio gate: while a block is flagged as running, the editor is expected to start no
    // tick.
    bool MayTickNow() override { return !blockInProgress.load(); }

    guitest::EventLog log;
    RecordingControl control;
    std::unique_ptr<guitest::RecordingLayer> layer;
    // Written by the refresh thread and read by the test thread, hence the atomics.
    std::atomic<int32_t> ticks{0};
    std::atomic<bool> blockInProgress{false};
    std::atomic<bool> slowTick{false};
    std::atomic<bool> inTick{false};
};

// Each test runs on the in-memory window and message box backends with the fake host, and the host
// pointer is set only while the fixture is up.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = pelm::platform::SetWindowBackend(&backend);
        g_host = &host;
        boxes = pelm::platform::SetMessageBoxBackend(&messages);
    }
    void TearDown() override
    {
        // Restored in the reverse order of SetUp.
        pelm::platform::SetMessageBoxBackend(boxes);
        g_host = nullptr;
        pelm::platform::SetWindowBackend(previous);
    }
    // Blocks until the editor ticked `more` more times (or fails after 5 s).
    static bool WaitForTicks(TestEditor& editor, int32_t more)
    {
        // Measured from the count now, so ticks made earlier do not count; it waits at most 5000
        // times for one millisecond.
        const int32_t target = editor.ticks.load() + more;
        for (int i = 0; i < 5000 && editor.ticks.load() < target; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return editor.ticks.load() >= target;
    }
    static int32_t ThreadCount()
    {
        int32_t count = 0;
        // Each entry under /proc/self/task is a thread of this process; the leading dot skips "."
        // and "..". If the folder cannot be opened, the count is 0.
        if (DIR* dir = opendir("/proc/self/task")) {
            while (dirent* entry = readdir(dir))
                count += entry->d_name[0] != '.';
            closedir(dir);
        }
        return count;
    }

    // A joined thread can still be listed for a moment while the kernel
    // finishes its exit, so the count is waited for (bounded), not read once.
    static ::testing::AssertionResult ThreadCountBecomes(int32_t expected)
    {
        int32_t count = ThreadCount();
        for (int i = 0; i < 5000 && count != expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            count = ThreadCount();
        }
        if (count == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << count << " threads, expected " << expected;
    }

    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
    pelm::platform::MemoryMessageBoxBackend messages;
    pelm::platform::MessageBoxBackend* boxes = nullptr;
    FakeHost host;
    // Built with the fixture, before SetUp sets g_host, so any host call made at that point gets 0
    // from the callback.
    SilentEffect effect;
};

}  // namespace

TEST(EditorScaleTable, RowsAndNearestScale)
{
    const auto& table = EditorScaleTable();
    // The test checks the table's 93 rows and then compares GuiFindNearestScale with a brute-force
    // search over every row.
    ASSERT_EQ(table.size(), 93u);
    for (size_t i = 0; i < table.size(); ++i) {
        // Each scale must be a whole number over its denominator: 0.24 x 25 = 6 and 0.35 x 20 = 7.
        const float product = table[i].scale * static_cast<float>(table[i].denominator);
        EXPECT_NEAR(product, std::round(product), 1e-4) << i;
        if (i > 0) {
            // The scales must rise strictly, which the nearest-row rule and its tie rule below
            // rely on.
            EXPECT_GT(table[i].scale, table[i - 1].scale);
        }
    }
    const std::tuple<size_t, float, int32_t> telling[] = {{0, 0.20f, 5},  {1, 0.24f, 25}, {2, 0.25f, 4},
                                                          {4, 0.30f, 10}, {6, 0.35f, 20}, {12, 0.50f, 2},
                                                          {32, 1.00f, 1}, {72, 2.00f, 1}, {91, 2.48f, 25},
                                                          {92, 2.50f, 2}};
    for (auto [index, scale, denominator] : telling) {
        EXPECT_FLOAT_EQ(table[index].scale, scale) << index;
        EXPECT_EQ(table[index].denominator, denominator) << index;
    }

    // Brute force: the nearest row by value, ties to the lower row.
    auto brute = [&](float s) {
        // The strict < keeps the earlier, lower row on a tie, so the midpoints between rows test
        // the tie rule.
        size_t best = 0;
        for (size_t i = 1; i < table.size(); ++i)
            if (std::fabs(table[i].scale - s) < std::fabs(table[best].scale - s))
                best = i;
        return table[best];
    };
    // Inputs go from 0 to 3 in steps of 0.001, past both ends of the table, and then add every row
    // and every midpoint.
    std::vector<float> inputs;
    for (int i = 0; i <= 3000; ++i)
        inputs.push_back(static_cast<float>(i) * 0.001f);
    for (size_t i = 0; i < table.size(); ++i) {
        inputs.push_back(table[i].scale);
        if (i > 0)
            inputs.push_back((table[i].scale + table[i - 1].scale) / 2.0f);
    }
    for (float s : inputs) {
        const GuiScaleRow got = GuiFindNearestScale(s), want = brute(s);
        ASSERT_EQ(got.scale, want.scale) << s;
        ASSERT_EQ(got.denominator, want.denominator) << s;
    }
    // Inputs below and above the table clamp to its ends, and 0.43 lands on 0.44 = 11/25.
    EXPECT_FLOAT_EQ(GuiFindNearestScale(0.1f).scale, 0.20f);
    EXPECT_FLOAT_EQ(GuiFindNearestScale(3.0f).scale, 2.50f);
    EXPECT_FLOAT_EQ(GuiFindNearestScale(0.43f).scale, 0.44f);
    EXPECT_EQ(GuiFindNearestScale(0.43f).denominator, 25);
}

TEST_F(EditorTest, HostRectAndClientPointsFollowTheScale)
{
    TestEditor editor(&effect, 2048, 1400);
    ERect* rect = nullptr;
    // A null rect pointer is refused even before open.
    EXPECT_FALSE(editor.getRect(nullptr));
    // trunc(size x scale) in float arithmetic; two rows with their known answers.
    for (float scale : {1.0f, 0.5f, 0.35f, 0.32285714f, 2.12f, 0.2f}) {
        editor.SetSize(2048, 1400, 0, scale);
        ASSERT_TRUE(editor.getRect(&rect));
        // For 0.35, 2048 x 0.35 = 716.8, which truncates to 716.
        EXPECT_EQ(rect->right, static_cast<int16_t>(2048.0f * scale)) << scale;
        EXPECT_EQ(rect->bottom, static_cast<int16_t>(1400.0f * scale)) << scale;
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
    }
    editor.SetSize(2048, 1400, 0, 0.5f);
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 1024);
    EXPECT_EQ(rect->bottom, 700);
    // 0.32285714 is not a table row, yet the rectangle uses it as given: 2048 x 0.32285714 = 661.2
    // gives 661.
    editor.SetSize(2048, 1400, 0, 0.32285714f);  // taken unsnapped
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 661);
    EXPECT_EQ(rect->bottom, 452);

    editor.SetSize(400, 200, 0, 1.0f);
    // Opened at 400 x 200 with no parent.
    ASSERT_TRUE(editor.open(nullptr));
    // Client (101, 51) at 0.5 reaches the layer at (202, 102); at 0.3, x 101
    // is 336.67 and truncates to 336 where rounding would give 337.
    struct Row {
        float scale;
        int32_t cx, cy, x, y;
    };
    // The same holds for y: at 0.3, 50 / 0.3 = 166.67 gives 166. At scale 1 the point passes
    // unchanged.
    for (const Row& row : {Row{0.5f, 101, 51, 202, 102}, Row{0.3f, 101, 50, 336, 166}, Row{1.0f, 7, 9, 7, 9}}) {
        editor.SetScale(row.scale);
        editor.log.clear();
        // The layer claims the event, so exactly one entry is logged, and it carries the scaled
        // point.
        editor.layer->takes = true;
        pelm::platform::InputEvent move;
        move.kind = InputKind::RButtonDown;
        move.screenX = row.cx;
        move.screenY = row.cy;
        backend.Inject(editor.GetHandle(), move);
        ASSERT_EQ(editor.log.size(), 1u);
        EXPECT_EQ(editor.log[0], guitest::Entry("layer", "RDown", row.x, row.y)) << row.scale;
    }
    editor.close();
}

TEST_F(EditorTest, PartialScaledCopiesEqualAFullCopy)
{
    std::mt19937 random(42);
    for (float scale : {1.0f, 0.5f, 0.25f, 0.35f, 2.12f, 0.24f, 2.0f}) {
        // A fresh editor for each scale, so nothing from an earlier scale's copies carries over.
        TestEditor editor(&effect, 300, 200);
        ASSERT_TRUE(editor.open(nullptr));
        editor.SetScale(scale);
        SCOPED_TRACE(testing::Message() << "scale " << scale << " denominator " << editor.GetScaleDenominator());
        // Read before the redraw, to count the presents that the redraw makes.
        const int32_t presentsBefore = backend.Find(editor.GetHandle())->presents;
        editor.RedrawAll(true);  // composed and shown whole
        // The reference picture that every later way of drawing must reproduce exactly.
        const std::vector<uint32_t> full = backend.Find(editor.GetHandle())->picture;
        // Shown in one piece when that is small (each is a request to the
        // window system), although composed and scaled band by band.
        if (full.size() * 4 <= 256 * 1024) {
            EXPECT_EQ(backend.Find(editor.GetHandle())->presents - presentsBefore, 1);
        }
        // More than 200 distinct colours, so there is enough detail for a misplaced pixel to
        // change the picture.
        ASSERT_GT(std::set<uint32_t>(full.begin(), full.end()).size(), 200u);
        {
            // The whole picture, shown band by band, equals one scaled copy of
            // the composed picture (widened to whole blocks with zeros).
            GuiBitmap& composed = *editor.GetBaseLayer()->GetContext()->GetBitmap();
            const int32_t d = editor.GetScaleDenominator();
            // The scale as n / d: 0.35 gives d = 20 and n = 7, so the 300 x 200 picture becomes
            // 105 x 70.
            const auto n = static_cast<int32_t>(std::lround(scale * static_cast<float>(d)));
            // Rounded up to whole blocks: at d = 20, a width of 300 stays 300 and a width of 310
            // would become 320.
            const int32_t w = (composed.m_iWidth + d - 1) / d * d, h = (composed.m_iHeight + d - 1) / d * d;
            std::vector<uint32_t> source(static_cast<size_t>(w) * h, 0u);
            for (int32_t yy = 0; yy < composed.m_iHeight; ++yy)
                for (int32_t xx = 0; xx < composed.m_iWidth; ++xx)
                    source[static_cast<size_t>(yy) * w + xx] = guitest::PixelAt(composed, xx, yy);
            std::vector<uint32_t> scaled(static_cast<size_t>(w / d * n) * (h / d * n));
            // The scaled copy's pitch is its width in bytes: w / d x n pixels of 4 bytes each.
            GuiScaleBlocks(source.data(), w * 4, w, h, n, d, scaled.data(), w / d * n * 4);
            const auto* window = backend.Find(editor.GetHandle());
            // The window may be smaller than the scaled blocks, so only the window's area is
            // compared.
            ASSERT_LE(window->width, w / d * n);
            ASSERT_LE(window->height, h / d * n);
            int32_t wrong = 0;
            for (int32_t yy = 0; yy < window->height; ++yy)
                for (int32_t xx = 0; xx < window->width; ++xx)
                    wrong += full[static_cast<size_t>(yy) * window->width + xx] !=
                             scaled[static_cast<size_t>(yy) * (w / d * n) + xx];
            EXPECT_EQ(wrong, 0);
        }
        // A fresh picture, then a few hundred random dirty rectangles that
        // cover everything between them.
        backend.Present(editor.GetHandle(), std::vector<uint32_t>(full.size(), 0).data(),
                        backend.Find(editor.GetHandle())->width * 4, 0, 0, backend.Find(editor.GetHandle())->width,
                        backend.Find(editor.GetHandle())->height);
        // Left and top start up to 5 pixels outside, and sizes up to 40 reach past the far edges,
        // so clipping is exercised on every side.
        std::uniform_int_distribution<int32_t> x(-5, 299), y(-5, 199), size(1, 40);
        for (int i = 0; i < 300; ++i) {
            const int32_t left = x(random), top = y(random);
            const GuiRect r{left, top, left + size(random), top + size(random)};
            editor.BlitScaled(&r);
        }
        // A 20 x 20 grid over the whole 300 x 200 picture, so every pixel is drawn at least once
        // wherever the random rectangles fell.
        for (int32_t top = 0; top < 200; top += 20)
            for (int32_t left = 0; left < 300; left += 20) {
                const GuiRect r{left, top, left + 20, top + 20};
                editor.BlitScaled(&r);
            }
        // The window was cleared to zeros first, so equality proves that each pixel was rewritten
        // with the full copy's value.
        EXPECT_EQ(backend.Find(editor.GetHandle())->picture, full);
        // The same through composition, which shows the bands of an area as
        // they are composed: areas starting and ending anywhere.
        backend.Present(editor.GetHandle(), std::vector<uint32_t>(full.size(), 0).data(),
                        backend.Find(editor.GetHandle())->width * 4, 0, 0, backend.Find(editor.GetHandle())->width,
                        backend.Find(editor.GetHandle())->height);
        // Heights of up to 130 make areas that span several bands.
        std::uniform_int_distribution<int32_t> tall(1, 130);
        for (int i = 0; i < 40; ++i) {
            const int32_t left = x(random), top = y(random);
            const GuiRect r{left, top, left + size(random), top + tall(random)};
            editor.Redraw(&r, true);
        }
        // Steps of 61 by 37, starting just outside the top left, so the grid's edges fall at
        // uneven places against the blocks and bands.
        for (int32_t top = -3; top < 200; top += 37)
            for (int32_t left = -2; left < 300; left += 61) {
                const GuiRect r{left, top, left + 61, top + 37};
                editor.Redraw(&r, true);
            }
        EXPECT_EQ(backend.Find(editor.GetHandle())->picture, full);
        editor.close();
    }
}

TEST_F(EditorTest, ScaledPictureLooksLikeTheSource)
{
    // At 0.5 a flat area stays flat and the picture keeps its layout.
    TestEditor editor(&effect, 300, 200);
    ASSERT_TRUE(editor.open(nullptr));
    GuiBitmap& bitmap = *editor.layer->GetContext()->GetBitmap();
    // Dark everywhere, then bright over the bottom right quarter, from (150, 100).
    guitest::FillBitmap(bitmap, 0xFF204060);
    for (int32_t y = 100; y < 200; ++y)
        for (int32_t x = 150; x < 300; ++x)
            guitest::SetPixel(bitmap, x, y, 0xFFE0C0A0);
    editor.SetScale(0.5f);
    editor.RedrawAll(true);
    const auto* window = backend.Find(editor.GetHandle());
    // Half of 300.
    ASSERT_EQ(window->width, 150);
    // (10, 10) averages source pixels (20..21, 20..21), which are all dark, and (100, 60) averages
    // (200..201, 120..121), which are all bright.
    EXPECT_EQ(window->picture[10 * 150 + 10], 0xFF204060u);
    EXPECT_EQ(window->picture[60 * 150 + 100], 0xFFE0C0A0u);
    // The edge at source (150, 100) falls between whole 2 x 2 blocks.
    EXPECT_EQ(window->picture[49 * 150 + 74], 0xFF204060u);
    EXPECT_EQ(window->picture[50 * 150 + 75], 0xFFE0C0A0u);
    // The shown picture is copied into a bitmap only to save it; nothing is written unless
    // HALVO_SCREENSHOT_DIR is set.
    GuiBitmap shot;
    ASSERT_TRUE(shot.Create(window->width, window->height));
    for (int32_t yy = 0; yy < window->height; ++yy)
        for (int32_t xx = 0; xx < window->width; ++xx)
            guitest::SetPixel(shot, xx, yy, window->picture[yy * window->width + xx]);
    guitest::SaveScreenshot(shot, "editor_scaled_0_5.png");
    editor.close();
}

TEST_F(EditorTest, RefreshThreadsTickPerEditorAndRespectTheAudioGate)
{
    // Counted before any editor exists, so the later counts are relative to it.
    const int32_t threadsBefore = ThreadCount();
    auto first = std::make_unique<TestEditor>(&effect, 100, 80);
    TestEditor second(&effect, 100, 80);
    ASSERT_TRUE(first->open(nullptr));
    ASSERT_TRUE(second.open(nullptr));
    // A refresh thread is expected from the first idle, one for each editor.
    first->idle();
    second.idle();
    EXPECT_TRUE(first->HasRefreshThread());
    EXPECT_TRUE(second.HasRefreshThread());
    EXPECT_TRUE(ThreadCountBecomes(threadsBefore + 2));
    ASSERT_TRUE(WaitForTicks(*first, 2));
    ASSERT_TRUE(WaitForTicks(second, 2));

    // Closing one leaves the other ticking.
    first->close();
    // After close, the first editor has no thread, while the second goes on ticking.
    EXPECT_FALSE(first->HasRefreshThread());
    ASSERT_TRUE(WaitForTicks(second, 3));

    // A fake audio loop holding the gate: no tick starts while a block runs;
    // the audio side never waits.
    second.blockInProgress = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // a tick already running may finish
    const int32_t held = second.ticks.load();
    const auto start = std::chrono::steady_clock::now();
    // A hundred blocks' worth of flag stores must finish well within 50 ms, so entering a block
    // never holds up the audio side.
    for (int block = 0; block < 100; ++block) {
        second.blockInProgress = true;  // EnterBlock: a store, never a wait
        second.blockInProgress = true;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // 60 ms with the gate held, during which no tick may start.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(second.ticks.load(), held);
    second.blockInProgress = false;
    ASSERT_TRUE(WaitForTicks(second, 1));

    // close during a running tick waits for it to end.
    second.slowTick = true;
    // Waits up to 5 s for the refresh thread to be inside a slow tick.
    for (int i = 0; i < 5000 && !second.inTick.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(second.inTick.load());
    const int32_t before = second.ticks.load();
    // close must wait for the running tick. After it returns, the tick has ended, it was counted
    // exactly once, and no further tick began.
    second.close();
    EXPECT_FALSE(second.inTick.load());
    EXPECT_EQ(second.ticks.load(), before + 1);
    EXPECT_FALSE(second.HasRefreshThread());
    // Destroying the already closed first editor must bring the thread count back to where it
    // started.
    first.reset();
    EXPECT_TRUE(ThreadCountBecomes(threadsBefore));
}

TEST_F(EditorTest, ManyOpenIdleCloseCyclesLeaveNothingBehind)
{
    const int32_t threadsBefore = ThreadCount();
    TestEditor editor(&effect, 64, 48);
    // 200 rounds of open, idle and close; each round must join its thread and destroy its window.
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_TRUE(editor.open(nullptr));
        editor.idle();
        editor.idle();
        editor.close();
    }
    EXPECT_TRUE(ThreadCountBecomes(threadsBefore));
    EXPECT_TRUE(backend.Windows().empty());
    // No mouse or key object may survive the last close.
    EXPECT_EQ(GuiGetMouse(), nullptr);
    EXPECT_EQ(GuiGetKey(), nullptr);
}

TEST_F(EditorTest, BadHostInputIsHarmless)
{
    // The lambdas capture nothing, so each converts to this plain function pointer; the backend is
    // passed in as an argument instead.
    struct Row {
        const char* name;
        void (*run)(TestEditor&, pelm::platform::MemoryWindowBackend&);
    };
    const Row rows[] = {
        {"idle before open", [](TestEditor& e, auto&) { e.idle(); EXPECT_FALSE(e.HasRefreshThread()); }},
        {"close without open", [](TestEditor& e, auto&) { e.close(); e.close(); }},
        {"getRect with a null pointer", [](TestEditor& e, auto&) { EXPECT_FALSE(e.getRect(nullptr)); }},
        {"open while open", [](TestEditor& e, auto& b) {
             ASSERT_TRUE(e.open(nullptr));
             e.idle();
             const auto firstWindow = e.GetHandle();
             // A second open without a close, with another parent: a new window replaces the old
             // one.
             ASSERT_TRUE(e.open(reinterpret_cast<void*>(0x77)));
             EXPECT_NE(e.GetHandle(), firstWindow);
             EXPECT_EQ(b.Windows().size(), 1u);  // the old one went first
             // The old refresh thread went with the old window, and only the next idle starts a
             // new one.
             EXPECT_FALSE(e.HasRefreshThread());
             e.idle();
             EXPECT_TRUE(e.HasRefreshThread());
             e.close();
             e.close();
         }},
        {"a parent that is no window", [](TestEditor& e, auto& b) {
             // The backend refuses 0x99 as a parent, so open must fail and leave nothing half
             // made.
             b.RefuseParent(0x99);
             EXPECT_FALSE(e.open(reinterpret_cast<void*>(0x99)));
             EXPECT_FALSE(e.IsEditorOpen());
             EXPECT_EQ(e.GetBaseLayer(), nullptr);
             EXPECT_EQ(GuiGetMouse(), nullptr);
             e.idle();
             EXPECT_FALSE(e.HasRefreshThread());
             // A failed open leaves the editor able to open again.
             EXPECT_TRUE(e.open(nullptr));  // ready for a later open
             e.close();
         }},
        {"the window destroyed under the editor", [](TestEditor& e, auto& b) {
             ASSERT_TRUE(e.open(nullptr));
             pelm::platform::InputEvent gone;
             gone.kind = InputKind::Destroyed;
             // The window system destroys the window on its own, and the idle and close that
             // follow must cope with it.
             b.Inject(e.GetHandle(), gone);
             e.idle();
             e.close();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestEditor editor(&effect, 120, 90);
        row.run(editor, backend);
        // After each row, either no window is left or the editor still holds one open.
        EXPECT_TRUE(backend.Windows().empty() || editor.IsEditorOpen());
    }
    {
        // Destroying an open, ticking editor closes it first.
        TestEditor editor(&effect, 120, 90);
        // Opened and ticking, then left to the destructor, which closes it.
        ASSERT_TRUE(editor.open(nullptr));
        editor.idle();
    }
    EXPECT_TRUE(backend.Windows().empty());
    // None of these cases may show a message box.
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(EditorTest, SetScaleResizesThroughTheHost)
{
    constexpr uintptr_t kParent = 0x4242;
    // A parent window at (0, 0), 400 x 200, which the backend accepts.
    backend.SetParentOrigin(kParent, 0, 0, 400, 200);
    TestEditor editor(&effect, 400, 200);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(kParent)));
    editor.SetScale(0.5f);
    ASSERT_EQ(host.sizeRequests.size(), 1u);
    // Half of 400 x 200, asked of the host once.
    EXPECT_EQ(host.sizeRequests[0], (std::pair<int32_t, int32_t>{200, 100}));
    EXPECT_EQ(backend.Find(editor.GetHandle())->width, 200);
    EXPECT_EQ(editor.GetPlacement(), (GuiRect{0, 0, 200, 100}));
    // The picture must be shown again at the new size.
    EXPECT_TRUE(editor.IsReblitPending());

    // A host that cannot size windows gets no request; the child alone is resized.
    host.canSize = false;
    host.sizeRequests.clear();
    // 0.75 of 400 is 300; the child is resized even though the host is not asked.
    editor.SetScale(0.75f);
    EXPECT_TRUE(host.sizeRequests.empty());
    EXPECT_EQ(backend.Find(editor.GetHandle())->width, 300);
    editor.close();

    // Without an effect the resize is refused with its box.
    TestEditor orphan(nullptr, 100, 100);
    // With a null effect there is no host to ask.
    ASSERT_TRUE(orphan.open(nullptr));
    orphan.SetScale(0.5f);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Failed to resize parent window.");
    EXPECT_EQ(messages.requests[0].caption, "Error");
    EXPECT_FLOAT_EQ(orphan.GetScale(), 0.5f);  // the scale is stored all the same
    orphan.close();
}

TEST_F(EditorTest, UnclaimedClicksTakeTheKeyboardAndUnclaimedReleasesTheCapture)
{
    TestEditor editor(&effect, 300, 200);
    ASSERT_TRUE(editor.open(nullptr));
    // The layer declines the click, so it falls to the editor.
    editor.layer->takes = false;
    backend.InjectMouse(editor.GetHandle(), InputKind::LButtonDown, 5, 5);
    // An unclaimed press gives the editor the keyboard.
    EXPECT_EQ(GuiGetKey()->GetListener(), static_cast<GuiKeyListener*>(&editor));
    guitest::RecordingLayer holder("holder", &editor.log);
    // The capture holder also declines events, so the unclaimed release must end the capture and
    // tell the holder.
    GuiGetMouse()->SetCapture(&holder, &editor);
    holder.takes = false;
    backend.InjectMouse(editor.GetHandle(), InputKind::LButtonUp, 5, 5);
    EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    EXPECT_EQ(editor.log.back(), "holder CaptureLost");
    // setKnobMode(0) returns false, and the knob mode reads 0; the result of setKnobMode(2) is not
    // checked.
    EXPECT_FALSE(editor.setKnobMode(0));
    EXPECT_EQ(GuiGetKnobMode(), 0);
    editor.setKnobMode(2);
    editor.close();
}

TEST(UiLock, ExcludesOtherThreadsAndModalLoopsGiveItBack)
{
    std::atomic<bool> got{false};
    {
        // Two nested guards on one thread: the holder takes the lock again, two levels deep.
        UiLock outer;
        UiLock inner;
        EXPECT_EQ(UiLock::HeldLevels(), 2);
        // Another thread gives up after its time-out of 20 while the lock is held.
        std::thread other([&] { got = UiLock::TryAcquire(20); if (got) UiLock::Release(); });
        other.join();
        EXPECT_FALSE(got.load());
        // Hands the lock over in full, as a modal loop needs, and returns the depth to restore
        // later.
        const int32_t levels = UiLock::ReleaseAll();
        EXPECT_EQ(levels, 2);
        // With the lock given up, a waiting thread gets it.
        std::thread waiting([&] { got = UiLock::TryAcquire(1000); if (got) UiLock::Release(); });
        waiting.join();
        EXPECT_TRUE(got.load());
        // Retakes both levels, so each of the two guards' destructors releases one.
        UiLock::Restore(levels);
        EXPECT_EQ(UiLock::HeldLevels(), 2);
    }
    // With both guards gone, nothing is held.
    EXPECT_EQ(UiLock::HeldLevels(), 0);
}

TEST(UiLock, ThreadsWaitingForTheLockTakeItInTurnWhenTheHolderLetsGo)
{
    // One waits without a time-out, one gives up only after a long time: each
    // must be woken by the release, not by its clock.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Counts the threads inside at once; any entry while another thread is inside counts as an
    // overlap.
    const auto work = [&] {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
    };
    std::atomic<bool> timedGot{false};
    std::thread blocking, timed;
    {
        UiLock held;
        // Waits through a guard, with no time-out.
        blocking = std::thread([&] {
            UiLock lock;
            work();
        });
        timed = std::thread([&] {
            // A time-out of 600000, so that only the release can end the wait within the test.
            timedGot = UiLock::TryAcquire(600000);
            if (timedGot) {
                work();
                UiLock::Release();
            }
        });
        // While the lock is held, neither waiter may get in.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(inside.load(), 0);
    }
    // Both joins return only if the release woke both waiters.
    blocking.join();
    timed.join();
    EXPECT_TRUE(timedGot.load());
    // No overlap, so the two threads took the lock one after the other.
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(UiLock::HeldLevels(), 0);
}
