// Mouse capture, the counted mouse and key objects, key focus and its key
// mapping, and drag events.
#include <gtest/gtest.h>

#include "WindowFixture.h"

using pelm::platform::InputEvent;
using pelm::platform::InputKind;
using guitest::RecordingControl;
using guitest::RecordingLayer;
using guitest::WindowTest;

// Checks capture through the log. The first SetCapture notifies nobody. Setting the same holder
// again still sends it one CaptureLost but keeps it as holder. A new holder makes the old one get
// CaptureLost. DropCapture or an injected CaptureLost event notifies the holder and then clears
// it.
TEST_F(WindowTest, CaptureProtocol)
{
    RecordingLayer a("a", &log), b("b", &log);
    GuiMouse* mouse = GuiGetMouse();
    mouse->SetCapture(&a, &window);
    EXPECT_TRUE(log.empty());
    mouse->SetCapture(&a, &window);  // the same holder: told once, stays holder
    EXPECT_EQ(log, (guitest::EventLog{"a CaptureLost"}));
    EXPECT_EQ(mouse->GetCaptureHolder(), &a);
    mouse->SetCapture(&b, &window);
    // log.back() is checked because the log still holds the earlier entry, so switching to b adds
    // a second "a CaptureLost".
    EXPECT_EQ(log.back(), "a CaptureLost");
    EXPECT_EQ(mouse->GetCaptureHolder(), &b);
    mouse->DropCapture();  // the window system took it away
    EXPECT_EQ(log.back(), "b CaptureLost");
    EXPECT_EQ(mouse->GetCaptureHolder(), nullptr);
    // Cleared so the next check sees only what ReleaseCapture adds.
    log.clear();
    mouse->ReleaseCapture();  // no holder: harmless
    EXPECT_TRUE(log.empty());

    // A grab the window system breaks ends the capture the same way.
    mouse->SetCapture(&a, &window);
    InputEvent lost;
    lost.kind = InputKind::CaptureLost;
    // Injected through the backend at the window's handle, so the loss arrives as a window-system
    // event rather than a GuiMouse call.
    backend.Inject(window.GetHandle(), lost);
    EXPECT_EQ(log, (guitest::EventLog{"a CaptureLost"}));
    EXPECT_EQ(mouse->GetCaptureHolder(), nullptr);
}

// A plain test without the window fixture, so no mouse object exists at the start. Acquisition is
// counted: two acquires share one object, the first release keeps it, the second clears it, and a
// release with nothing acquired returns false.
TEST(GuiInputObjects, MouseAndKeyObjectsAreCountedPerProcess)
{
    EXPECT_EQ(GuiGetMouse(), nullptr);
    EXPECT_FALSE(GuiReleaseMouse());
    ASSERT_TRUE(GuiAcquireMouse());  // editor one
    GuiMouse* first = GuiGetMouse();
    ASSERT_TRUE(GuiAcquireMouse());  // editor two
    EXPECT_EQ(GuiGetMouse(), first);
    EXPECT_TRUE(GuiReleaseMouse());
    EXPECT_EQ(GuiGetMouse(), first);
    EXPECT_TRUE(GuiReleaseMouse());
    EXPECT_EQ(GuiGetMouse(), nullptr);

    ASSERT_TRUE(GuiAcquireKey());
    ASSERT_TRUE(GuiAcquireKey());
    GuiKey* key = GuiGetKey();
    EXPECT_TRUE(GuiReleaseKey());
    EXPECT_EQ(GuiGetKey(), key);
    EXPECT_TRUE(GuiReleaseKey());
    EXPECT_EQ(GuiGetKey(), nullptr);
}

namespace {

// Logs each character code OnChar receives and each focus change, so the tests can see what the
// key object forwards.
struct KeyListener : GuiKeyListener {
    guitest::EventLog* log;
    explicit KeyListener(guitest::EventLog* log) : log(log) {}
    bool OnChar(GuiKey*, int32_t code, int32_t) override
    {
        log->push_back("char " + std::to_string(code));
        // Returning true reports the character as consumed.
        return true;
    }
    void OnKeyFocusGained(GuiKey*) override { log->push_back("gained"); }
    void OnKeyFocusLost(GuiKey*) override { log->push_back("lost"); }
};

}  // namespace

TEST_F(WindowTest, KeyObjectFocusAndPlainWindowKeys)
{
    KeyListener first(&log), second(&log);
    GuiKey* key = GuiGetKey();
    key->SetFocus(&first, window.GetHandle());
    key->SetFocus(&first, window.GetHandle());  // current already: nothing
    key->SetFocus(&second, window.GetHandle());  // the previous one is not told
    // One "gained" each for first and second. The repeated SetFocus adds nothing, and first gets
    // no "lost" when second takes over.
    EXPECT_EQ(log, (guitest::EventLog{"gained", "gained"}));
    // SetFocus also moves the backend's platform focus to the window handle.
    EXPECT_EQ(backend.focused, window.GetHandle());

    // Without a key-focus holder the window hands command keys over on key
    // down and every other character as a character.
    log.clear();
    // Each pair puts the same number in keyCode and character, so one loop drives both KeyDown and
    // Char events. Only KeyDown 37 and Char 97 reach OnChar, each with its number unchanged.
    for (auto [kind, code] : {std::pair{InputKind::KeyDown, 37}, std::pair{InputKind::KeyDown, 65},
                              std::pair{InputKind::Char, 97}, std::pair{InputKind::Char, 13}}) {
        InputEvent event;
        event.kind = kind;
        event.keyCode = code;
        event.character = code;
        backend.Inject(window.GetHandle(), event);
    }
    EXPECT_EQ(log, (guitest::EventLog{"char 37", "char 97"}));
    log.clear();
    // Release sends "lost" and clears the listener, after which Char returns false because nobody
    // receives it.
    key->Release();
    EXPECT_EQ(log, (guitest::EventLog{"lost"}));
    EXPECT_EQ(key->GetListener(), nullptr);
    EXPECT_FALSE(key->Char(65, 0));
}

TEST_F(WindowTest, KeyFocusMapsKeysForItsListener)
{
    auto layer = MakeLayer("l", GuiRect{0, 0, 200, 100});
    RecordingControl field("field", &log), other("other", &log);
    field.Place(layer.get(), 0, 0, 50, 20);
    other.Place(layer.get(), 60, 0, 50, 20);
    // Besides the log entry, SetKeyFocus makes the field the listener of the window's key object,
    // which the rows below rely on.
    field.SetKeyFocus(0);
    EXPECT_TRUE(field.HasKeyFocus());
    EXPECT_EQ(log, (guitest::EventLog{"field FocusGained"}));

    struct Row {
        InputKind kind;
        int32_t vk;
        bool repeat;
        uint32_t flags;
        const char* expected;  // nullptr: not delivered
    };
    // Each row's log shows the mapped code. For example, KeyDown 37 arrives as 28 and 46 as 127,
    // while 13 and 16 pass unchanged. The repeat flag turns KeyDown into KeyRepeat, and flags pass
    // through as f<n>.
    const Row rows[] = {
        {InputKind::KeyDown, 37, false, 0, "field KeyDown 28 f0"},
        {InputKind::KeyDown, 39, false, 1, "field KeyDown 29 f1"},
        {InputKind::KeyDown, 38, false, 0, "field KeyDown 30 f0"},
        {InputKind::KeyDown, 40, false, 2, "field KeyDown 31 f2"},
        {InputKind::KeyDown, 46, false, 0, "field KeyDown 127 f0"},
        {InputKind::KeyDown, 13, false, 0, "field KeyDown 13 f0"},
        {InputKind::KeyDown, 39, true, 0, "field KeyRepeat 29 f0"},
        {InputKind::KeyDown, 16, false, 1, nullptr},  // Shift alone: no key down
        {InputKind::KeyUp, 16, false, 0, "field KeyUp 16 f0"},
        {InputKind::KeyDown, 17, false, 2, nullptr},
        {InputKind::KeyUp, 37, false, 4, "field KeyUp 28 f4"},
        {InputKind::Char, 97, false, 0, "field Char 97 f0"},
        {InputKind::Char, 32, false, 0, "field Char 32 f0"},
        {InputKind::Char, 233, false, 0, nullptr},  // above 127: not delivered
        {InputKind::Char, 9, false, 0, nullptr},
    };
    for (const Row& row : rows) {
        log.clear();
        InputEvent event;
        event.kind = row.kind;
        event.keyCode = row.vk;
        // The same value feeds keyCode and character, so one column serves both key rows and Char
        // rows.
        event.character = row.vk;
        event.repeat = row.repeat;
        event.flags = row.flags;
        backend.Inject(window.GetHandle(), event);
        // The log is cleared per row so each row is checked alone. Streaming vk names the failing
        // row.
        if (row.expected)
            EXPECT_EQ(log, (guitest::EventLog{row.expected})) << row.vk;
        else
            EXPECT_TRUE(log.empty()) << row.vk;
    }

    // Losing the window system's focus and getting it back.
    log.clear();
    InputEvent out;
    out.kind = InputKind::FocusOut;
    // FocusOut takes key focus from the field, and FocusIn gives it back to the same control
    // without calling SetKeyFocus again.
    backend.Inject(window.GetHandle(), out);
    EXPECT_FALSE(field.HasKeyFocus());
    InputEvent in;
    in.kind = InputKind::FocusIn;
    backend.Inject(window.GetHandle(), in);
    EXPECT_TRUE(field.HasKeyFocus());
    EXPECT_EQ(log, (guitest::EventLog{"field FocusLost", "field FocusGained"}));

    // Another control takes it: the first is told first.
    log.clear();
    // The previous holder is notified before the new one gains focus, as the log order shows.
    other.SetKeyFocus(0);
    EXPECT_EQ(log, (guitest::EventLog{"field FocusLost", "other FocusGained"}));
    log.clear();
    other.ReleaseKeyFocus();
    EXPECT_EQ(log, (guitest::EventLog{"other FocusLost"}));
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
    Drop(layer);
}

TEST_F(WindowTest, DragEventsReachControlsWithTheirItemsAndEffects)
{
    // Must succeed before any drag event is dispatched in this test.
    ASSERT_TRUE(GuiOleInitialize());
    auto layer = MakeLayer("l", GuiRect{0, 0, 200, 100});
    RecordingControl target("target", &log, true), beside("beside", &log, false);
    target.Place(layer.get(), 10, 10, 50, 50);
    beside.Place(layer.get(), 100, 10, 50, 50);

    GuiDragEvent enter;
    enter.kind = GuiDragEvent::Enter;
    // Written as 100,50 plus the client point 20,20, which lies inside target's box at 10..60.
    enter.screen = GuiPoint{100 + 20, 50 + 20};
    enter.files = {"/tmp/a.fxp", "/tmp/b.fxb", "/tmp/c.cmap"};
    // Each pair is the effect the control writes and the effect DispatchDragEvent returns: 2 gives
    // copy, 3 link, 1 move, and 0, 7 or -1 give none.
    const std::pair<int32_t, GuiDragEffect> effects[] = {{2, kGuiDragCopy}, {3, kGuiDragLink}, {1, kGuiDragMove},
                                                          {0, kGuiDragNone}, {7, kGuiDragNone}, {-1, kGuiDragNone}};
    for (auto [written, reported] : effects) {
        target.dragEffect = written;
        EXPECT_EQ(window.DispatchDragEvent(enter), reported) << written;
    }
    // The control sees all three files, each path prefixed with its index.
    EXPECT_EQ(target.lastItems, 3u);
    ASSERT_GE(target.paths.size(), 3u);
    EXPECT_EQ(target.paths[0], "0:/tmp/a.fxp");
    EXPECT_EQ(target.paths[1], "1:/tmp/b.fxb");
    EXPECT_EQ(target.paths[2], "2:/tmp/c.cmap");
    EXPECT_TRUE(target.IsDragOver());

    // Over the other control: the first is left, the other entered.
    log.clear();
    GuiDragEvent over = enter;
    over.kind = GuiDragEvent::Over;
    // Client point 110,20 lies in beside's 100..150 box. Its DragEnter logs 10,10, the point
    // relative to beside's corner (110-100, 20-10).
    over.screen = GuiPoint{100 + 110, 50 + 20};
    window.DispatchDragEvent(over);
    EXPECT_EQ(log, (guitest::EventLog{"target DragLeave", "beside DragEnter 10,10"}));
    EXPECT_FALSE(target.IsDragOver());
    EXPECT_TRUE(beside.IsDragOver());

    GuiDragEvent leave;
    leave.kind = GuiDragEvent::Leave;
    // A Leave event carries no point, yet it still clears drag-over on whichever control had it.
    window.DispatchDragEvent(leave);
    EXPECT_FALSE(target.IsDragOver());
    EXPECT_FALSE(beside.IsDragOver());
    Drop(layer);
}
