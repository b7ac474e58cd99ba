// The cable layers when memory runs out while the editor opens: the layer
// object or its 2048 x 1400 picture cannot be allocated. The failure is
// reported in the layer's own words, the window still opens and works
// without that layer, and the next open has both layers again.
//
// This program replaces the global allocator (malloc and free underneath)
// so that a test can refuse one chosen allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "editor/PanelRig.h"
#include "editor/CableLayers.h"
#include "platform/MessageBoxBackend.h"

namespace {

// The refusal armed: the `ordinal`-th allocation of exactly `size` bytes
// from now on fails (1 the next one); 0 none is armed.
std::atomic<size_t> g_size{0};
std::atomic<int> g_ordinal{0};
std::atomic<int> g_refused{0};
// While g_watched[0] is set: the allocations of the watched sizes, in order.
std::atomic<size_t> g_watched[3];
std::atomic<size_t> g_seen[256];
std::atomic<int> g_seenCount{0};

void* Allocate(size_t size)
{
    if (g_watched[0].load(std::memory_order_relaxed) != 0)
        for (const auto& watched : g_watched)
            if (size == watched.load(std::memory_order_relaxed)) {
                const int at = g_seenCount.fetch_add(1);
                if (at >= 0 && at < 256)
                    g_seen[at] = size;
                break;
            }
    if (size != 0 && size == g_size.load(std::memory_order_relaxed) && g_ordinal.fetch_sub(1) == 1) {
        g_size = 0;
        ++g_refused;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace halvo::test {
namespace {

using pelm::synth::halvo::ActiveCableLayer;
using pelm::synth::halvo::StaticCableLayer;
namespace panel = pelm::synth::halvo::panel;

// The bytes of one layer picture.
constexpr size_t kPictureBytes = size_t{2048} * 1400 * 4;

class CableLayerMemory : public PanelRig {
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        g_size = 0;
        if (host)
            host->Dispatch(effEditClose);
        PanelRig::TearDown();
        pelm::platform::SetMessageBoxBackend(previousBoxes);
    }
    // Opens the editor with the ordinal-th allocation of `size` bytes refused.
    void OpenRefusing(size_t size, int ordinal)
    {
        host = OpenHost(&ModuleEditorEntry);
        editor = dynamic_cast<HalvoEditor*>(Plugin(*host)->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->SetThreaded(false);
        g_refused = 0;
        g_ordinal = ordinal;
        g_size = size;
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        g_size = 0;
        panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
        ASSERT_NE(panel, nullptr);
        Tick();
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& request : boxes.requests)
            out.push_back(request.caption + ": " + request.text);
        return out;
    }

    pelm::platform::MemoryMessageBoxBackend boxes;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
};

TEST_F(CableLayerMemory, AFailedCableLayerIsReportedAndTheEditorWorksWithoutIt)
{
    // Where the cable layers' pictures fall among the pictures an open
    // allocates: each comes right after its layer object.
    host = OpenHost(&ModuleEditorEntry);
    Plugin(*host)->getEditor();
    g_seenCount = 0;
    g_watched[1] = sizeof(StaticCableLayer);
    g_watched[2] = sizeof(ActiveCableLayer);
    g_watched[0] = kPictureBytes;
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    g_watched[0] = 0;
    host->Dispatch(effEditClose);
    host.reset();
    int staticPicture = 0, activePicture = 0, pictures = 0;
    for (int i = 0; i < std::min(g_seenCount.load(), 256); ++i) {
        const size_t size = g_seen[i];
        if (size == kPictureBytes)
            ++pictures;
        else if (size == sizeof(StaticCableLayer) && staticPicture == 0)
            staticPicture = pictures + 1;
        else if (size == sizeof(ActiveCableLayer) && activePicture == 0)
            activePicture = pictures + 1;
    }
    ASSERT_GT(staticPicture, 0);
    ASSERT_GT(activePicture, staticPicture);

    struct Row {
        const char* name;
        size_t size;
        int ordinal;
        std::vector<std::string> messages;
        bool staticLayer, activeLayer;
    };
    const Row rows[] = {
        {"static layer object", sizeof(StaticCableLayer), 1,
         {"Halvo Error: Out of memory on create static cable layer."}, false, true},
        {"active layer object", sizeof(ActiveCableLayer), 1,
         {"Halvo Error: Out of memory on create active cable layer."}, true, false},
        {"static layer picture", kPictureBytes, staticPicture,
         {"QEL Error: Failed to create offscreen bitmap.", "Halvo Error: Failed to  create static cable layer."},
         false, true},
        {"active layer picture", kPictureBytes, activePicture,
         {"QEL Error: Failed to create offscreen bitmap.", "Halvo Error: Failed to  create active cable layer."},
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.requests.clear();
        OpenRefusing(row.size, row.ordinal);
        EXPECT_EQ(g_refused.load(), 1);
        EXPECT_EQ(Messages(), row.messages);
        EXPECT_EQ(editor->GetStaticCableLayer() != nullptr, row.staticLayer);
        EXPECT_EQ(editor->GetActiveCableLayer() != nullptr, row.activeLayer);
        // The window works on: cables plugged and unplugged, a drag over the
        // jacks, ticks, and the composed picture still shows the panel.
        Synth()->ConnectCableLocked(1, 5, 0, 0);
        Tick();
        Mouse(InputKind::LButtonDown, panel::kJackPositionTable[19].x, panel::kJackPositionTable[19].y);
        Mouse(InputKind::MouseMove, panel::kJackPositionTable[30].x, panel::kJackPositionTable[30].y);
        Tick();
        Mouse(InputKind::LButtonUp, panel::kJackPositionTable[30].x, panel::kJackPositionTable[30].y);
        Tick();
        EXPECT_EQ(Synth()->GetCableCount(), row.activeLayer ? 2 : 1);
        Synth()->DisconnectJackLocked(1, 0);
        Tick();
        EXPECT_FALSE(guitest::InkBox(Picture()).Empty());
        // The next open has both layers again, and nothing more is reported.
        host->Dispatch(effEditClose);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        Tick();
        EXPECT_NE(editor->GetStaticCableLayer(), nullptr);
        EXPECT_NE(editor->GetActiveCableLayer(), nullptr);
        EXPECT_EQ(Messages(), row.messages);
        host->Dispatch(effEditClose);
        host.reset();
    }
}

}  // namespace
}  // namespace halvo::test
