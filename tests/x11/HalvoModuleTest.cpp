// Halvo.so in a real X11 window: the module as a host loads it, its editor
// in a child of the host's window, compared with the memory back-end's
// picture of a fresh instance made by the same editor code linked in here.
// Built a second time for HalvoFX.so, with that edition's objects linked in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "screenshot/EditorSnapshot.h"
#include "support/MiniHost.h"
#include "support/ScreenKeyboardPoint.h"
#include "support/TestEnvironment.h"
#include "x11/X11TestRig.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using halvo::test::MiniHost;
using x11test::PrivateServer;

class HalvoModuleX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("HALVO_DISPLAY_SCALE", "1");
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        std::string error;
        host = MiniHost::Load(HALVO_MODULE_PATH, &error);
        ASSERT_NE(host, nullptr) << error;
        ASSERT_NE(host->Open(), nullptr);
        host->Start();
        screen = std::make_unique<x11test::TestHost>(1024, 700);
        x = screen->display;
        ASSERT_NE(x, nullptr);
        parent = screen->window;
    }
    void TearDown() override
    {
        if (host)
            host->Close();
        screen.reset();
    }
    void* Parent() const { return screen->Parent(); }
    std::vector<Window> Children() { return screen->Children(); }
    // Lets the editor's refresh thread and pump run for a while.
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            host->Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Settles until the condition holds (for at most 30 s).
    template <typename Done>
    bool SettleUntil(Done done)
    {
        return x11test::StepUntil([this] { Settle(); }, done);
    }
    std::vector<uint32_t> Picture(Window which, int32_t width, int32_t height)
    {
        return screen->Picture(which, width, height);
    }

    ScopedEnvironment env;
    std::unique_ptr<MiniHost> host;
    std::unique_ptr<x11test::TestHost> screen;
    Display* x = nullptr;  // the host's connection and window
    Window parent = 0;
};

TEST_F(HalvoModuleX11, TheEditorWindowShowsTheMemoryPictureAndSurvivesClicksAndReopening)
{
    ERect* rect = nullptr;
    ASSERT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_EQ(rect->right - rect->left, 1024);
    ASSERT_EQ(rect->bottom - rect->top, 700);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    const std::vector<Window> children = Children();
    ASSERT_EQ(children.size(), 1u);

    // The same fresh instance drawn offscreen by the memory back-end, as the
    // screenshot tool draws it.
    std::vector<uint32_t> expected;
    {
        halvo::snapshot::EditorSnapshot fresh;
        ASSERT_TRUE(fresh.Open());
        for (uint32_t pixel : fresh.WindowPixels())
            expected.push_back(pixel & 0xFFFFFFu);
    }
    // The refresh thread draws the window when it gets to it.
    std::vector<uint32_t> onScreen;
    SettleUntil([&] {
        onScreen = Picture(children[0], 1024, 700);
        return onScreen == expected;
    });
    ASSERT_EQ(onScreen.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += onScreen[i] != expected[i];
    EXPECT_EQ(differing, 0u);

    // A click on the panel background, then 50 open/close cycles.
    screen->Click(40, 40);
    Settle();
    for (int cycle = 0; cycle < 50; ++cycle) {
        host->Dispatch(effEditClose);
        ASSERT_TRUE(Children().empty()) << cycle;
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1) << cycle;
        host->Dispatch(effEditIdle);
    }
    host->Dispatch(effEditClose);
    EXPECT_TRUE(Children().empty());
}

// The loudest sample of the next block.
float BlockPeak(MiniHost& host)
{
    std::vector<float> left, right;
    host.ProcessReplacing(1024, left, right);
    float peak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    return peak;
}

TEST_F(HalvoModuleX11, AKeyClickedOnTheScreenKeyboardSoundsWhileHeldAndLightsUp)
{
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    const std::vector<Window> children = Children();
    ASSERT_EQ(children.size(), 1u);
    const int32_t keyX = halvo::test::kMiddleCKeyOnOpenedEditor.x, keyY = halvo::test::kMiddleCKeyOnOpenedEditor.y;
    auto keyPixel = [&] { return Picture(children[0], 1024, 700)[static_cast<size_t>(keyY * 1024 + keyX)]; };
    const uint32_t released = keyPixel();
    EXPECT_LT(BlockPeak(*host), 1e-6f);

    XTestFakeMotionEvent(x, DefaultScreen(x), keyX, keyY, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XSync(x, False);
    // The editor takes the press when its pump gets to it.
    float held = 0.0f;
    SettleUntil([&] {
        for (int block = 0; block < 4; ++block)
            held = std::max(held, BlockPeak(*host));
        return held > 0.01f;
    });
    EXPECT_GT(held, 0.01f) << "the note sounds while the key is held";
    SettleUntil([&] { return keyPixel() != released; });
    EXPECT_NE(keyPixel(), released) << "the key shows lit";

    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
    Settle();
    float tail = 1.0f;
    for (int block = 0; block < 400 && tail > 1e-5f; ++block)
        tail = BlockPeak(*host);
    EXPECT_LE(tail, 1e-5f) << "silent after the release and its tail";
    SettleUntil([&] { return keyPixel() == released; });
    EXPECT_EQ(keyPixel(), released);
    host->Dispatch(effEditClose);
}

// Whether another client holds the pointer grab (an open popup menu does).
bool PointerGrabbedElsewhere(Display* x, Window window)
{
    const int result =
        XGrabPointer(x, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(x, CurrentTime);
    XSync(x, False);
    return result == AlreadyGrabbed;
}

// Polls until the condition holds, for at most 30 s.
template <typename F>
bool WaitFor(F&& condition)
{
    return x11test::StepUntil([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, condition);
}

TEST_F(HalvoModuleX11, TheBaseNoteFieldOpensItsMenuAndAKnobDragEditsItsParameter)
{
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    ASSERT_EQ(Children().size(), 1u);
    const float baseNote = host->GetParameter(58);

    // The base-note field (panel 790..900 x 476..500, half size on screen).
    // The host's idle call delivers the press and stays in the menu until it
    // closes, as a modal menu does: it runs on a thread of its own here.
    screen->Click(420, 243);
    std::thread ui([&] { host->Dispatch(effEditIdle); });
    const bool opened = WaitFor([&] { return PointerGrabbedElsewhere(x, parent); });
    screen->Key(XK_Escape);
    ui.join();
    EXPECT_TRUE(opened) << "the menu opens";
    EXPECT_TRUE(WaitFor([&] { return !PointerGrabbedElsewhere(x, parent); })) << "Escape closes it";
    Settle();
    EXPECT_EQ(host->GetParameter(58), baseNote);

    // Knob 20 (mixer VCO 1, parameter 8, full in a fresh instance) dragged
    // down 30 screen pixels.
    const float before = host->GetParameter(8);
    const int knobX = (374 + 40) / 2, knobY = (220 + 40) / 2;
    XTestFakeMotionEvent(x, DefaultScreen(x), knobX, knobY, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XSync(x, False);
    Settle();
    for (int step = 1; step <= 3; ++step) {
        XTestFakeMotionEvent(x, DefaultScreen(x), knobX, knobY + 10 * step, 0);
        XSync(x, False);
        Settle();
    }
    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
    SettleUntil([&] { return host->GetParameter(8) < before; });
    EXPECT_LT(host->GetParameter(8), before) << "the drag lowered the parameter";
    host->Dispatch(effEditClose);
}

TEST_F(HalvoModuleX11, ClosingTheEditorWhileAnEffectMenuIsOpenOnTheIdleThreadEndsTheMenu)
{
    // Hosts that idle the editor on one thread and close it on another: the
    // idle thread delivers a press on the first unit's program button (slot corner
    // (72, 1008) + (290, 16), half size on screen) and stays in its menu;
    // this thread closes the editor meanwhile.
    const auto effectParams = [&] {
        std::vector<float> values;
        for (int32_t i = 96; i < 160; ++i)
            values.push_back(host->GetParameter(i));
        return values;
    };
    const std::vector<float> before = effectParams();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
        Settle();
        screen->Click((72 + 290) / 2, (1008 + 16) / 2);
        std::thread ui([&] { host->Dispatch(effEditIdle); });
        const bool opened = WaitFor([&] { return PointerGrabbedElsewhere(x, parent); });
        host->Dispatch(effEditClose);
        ui.join();
        EXPECT_TRUE(opened) << "the menu opens";
        EXPECT_TRUE(WaitFor([&] { return !PointerGrabbedElsewhere(x, parent); })) << "the close ends the menu";
        EXPECT_TRUE(Children().empty());
    }
    EXPECT_EQ(effectParams(), before);
    // The editor opens again and its effect panels answer.
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    EXPECT_EQ(Children().size(), 1u);
    screen->Click((72 + 290) / 2, (1008 + 16) / 2);
    std::thread ui([&] { host->Dispatch(effEditIdle); });
    const bool opened = WaitFor([&] { return PointerGrabbedElsewhere(x, parent); });
    screen->Key(XK_Escape);
    ui.join();
    EXPECT_TRUE(opened) << "the reopened editor's program menu opens";
    host->Dispatch(effEditClose);
}

TEST_F(HalvoModuleX11, TheFootersMenuButtonOpensTheMainMenuAndEscapeChangesNothing)
{
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    const std::vector<uint8_t> bank = host->GetChunk(false);
    // The menu icon (footer 1871..1919 x 28..92, half size on screen).
    XTestFakeMotionEvent(x, DefaultScreen(x), (1871 + 24) / 2, (28 + 32) / 2, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
    std::thread ui([&] { host->Dispatch(effEditIdle); });
    const bool opened = WaitFor([&] { return PointerGrabbedElsewhere(x, parent); });
    const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
    XTestFakeKeyEvent(x, escape, True, 0);
    XTestFakeKeyEvent(x, escape, False, 0);
    XSync(x, False);
    ui.join();
    EXPECT_TRUE(opened) << "the main menu opens";
    EXPECT_TRUE(WaitFor([&] { return !PointerGrabbedElsewhere(x, parent); })) << "Escape closes it";
    Settle();
    EXPECT_EQ(host->GetChunk(false), bank);
    host->Dispatch(effEditClose);
}

// The footer's program name double-clicked as a user does it, about 150 ms
// between the presses: the first press opens the sound browser, and the
// refresh thread lays the browser over the name before the second press is
// delivered. The double click still renames the program, and the browser goes.
TEST_F(HalvoModuleX11, ADoubleClickOnTheFootersProgramNameRenamesTheProgram)
{
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    const std::vector<Window> children = Children();
    ASSERT_EQ(children.size(), 1u);
    std::vector<uint32_t> before;
    SettleUntil([&] {
        const std::vector<uint32_t> previous = before;
        before = Picture(children[0], 1024, 700);
        return before == previous;
    });
    // The name field (footer 396..846 x 32..68) and the left end of the
    // browser's close button (from 1844, 39; the footer's background lies
    // under it), half size on screen.
    const int nameX = (396 + 846) / 4, nameY = (32 + 68) / 4;
    const int closeX = 1850 / 2, closeY = 80 / 2;
    // The browser covers the panel below the footer strip (y 65 on screen).
    auto browserShown = [&] {
        const std::vector<uint32_t> now = Picture(children[0], 1024, 700);
        size_t differing = 0;
        for (size_t i = 1024 * 80; i < std::min(now.size(), before.size()); ++i)
            differing += now[i] != before[i];
        return differing > 50000;
    };
    // Polls the screen without an idle call: no input is delivered meanwhile.
    auto waitWithoutInput = [&](auto done) {
        return x11test::StepUntil([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, done);
    };
    auto closesWithin = [&](std::chrono::seconds limit) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (browserShown() && std::chrono::steady_clock::now() < giveUp)
            Settle();
        return !browserShown();
    };
    // Pixels of the name field that differ from the first picture.
    auto nameChanged = [&] {
        const std::vector<uint32_t> now = Picture(children[0], 1024, 700);
        size_t differing = 0;
        for (int py = 32 / 2; py < 68 / 2; ++py)
            for (int px = 396 / 2; px < 846 / 2; ++px) {
                const auto i = static_cast<size_t>(py * 1024 + px);
                differing += i < now.size() && i < before.size() && now[i] != before[i];
            }
        return differing;
    };
    auto press = [&](bool down, unsigned long delay) { XTestFakeButtonEvent(x, 1, down ? True : False, delay); };

    bool doubleClicked = false;
    for (int attempt = 0; attempt < 10 && !doubleClicked; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        XTestFakeMotionEvent(x, DefaultScreen(x), nameX, nameY, 0);
        press(true, 0);
        press(false, 0);
        XSync(x, False);
        // The host's idle delivers the first click: the browser is wanted.
        host->Dispatch(effEditIdle);
        // The second click about 150 ms after the first, timed by the server.
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        press(true, static_cast<unsigned long>(std::max<long long>(0, 150 - spent)));
        press(false, 0);
        XSync(x, False);
        // It is delivered only once the refresh thread has laid the browser over the name.
        ASSERT_TRUE(waitWithoutInput(browserShown)) << "the browser opens";
        host->Dispatch(effEditIdle);
        // Within the double-click time, as the server counts it, when the
        // second press was sent in time; a late one shows by its outcome.
        if (spent < 400 || closesWithin(std::chrono::seconds(5))) {
            doubleClicked = true;
            break;
        }
        // This machine was too slow for a double click (two single presses,
        // the second on the browser): close the browser and try again.
        screen->Click(closeX, closeY);
        ASSERT_TRUE(SettleUntil([&] { return !browserShown(); })) << "the browser's close button ends it";
    }
    ASSERT_TRUE(doubleClicked) << "no double click within 10 attempts";

    // The name is being edited, all of it selected: typing replaces it.
    ASSERT_TRUE(SettleUntil([&] { return nameChanged() > 0; })) << "the name shows selected";
    for (const char* key : {"r", "e", "n", "a", "m", "e", "d"})
        screen->Key(XStringToKeysym(key));
    screen->Key(XK_Return);
    // The edit buffer's name: the program chunk ends in the program record,
    // whose name field follows its 16-byte head.
    auto editBufferName = [&] {
        constexpr size_t kRecordSize = 2745, kNameAt = 16, kNameSize = 32;
        const std::vector<uint8_t> chunk = host->GetChunk(true);
        if (chunk.size() < kRecordSize)
            return std::string();
        const char* field = reinterpret_cast<const char*>(chunk.data() + chunk.size() - kRecordSize + kNameAt);
        return std::string(field, strnlen(field, kNameSize));
    };
    std::string name;
    const bool renamed = SettleUntil([&] {
        name = editBufferName();
        return name == "renamed";
    });
    EXPECT_TRUE(renamed) << "the edit buffer's name: " << name;
    // The browser has gone, and the footer shows the new name.
    EXPECT_TRUE(SettleUntil([&] { return !browserShown(); })) << "the browser closes";
    EXPECT_GT(nameChanged(), 0u) << "the footer shows the new name";
    host->Dispatch(effEditClose);
}

TEST_F(HalvoModuleX11, WithoutADisplayTheEditorRefusesToOpenAndThePluginKeepsPlaying)
{
    env.Unset("DISPLAY");
    EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 0);
    ERect* rect = nullptr;
    EXPECT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    host->SendMidi({{{0x90, 60, 110}, 0}});
    std::vector<float> left, right;
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block) {
        host->ProcessReplacing(256, left, right);
        for (float s : left)
            peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.001f);
    host->Dispatch(effEditIdle);
    host->Dispatch(effEditClose);
}

// A note through the plug-in: finite and not silent while held.
void ExpectANoteSounds(MiniHost& host)
{
    host.SendMidi({{{0x90, 60, 110}, 0}});
    std::vector<float> left, right;
    float peak = 0.0f;
    bool finite = true;
    for (int block = 0; block < 20; ++block) {
        host.ProcessReplacing(256, left, right);
        for (size_t i = 0; i < left.size(); ++i) {
            finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
            peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        }
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 0.001f);
    host.SendMidi({{{0x80, 60, 0}, 0}});
}

TEST_F(HalvoModuleX11, ARightPressOnAKnobOpensItsControllerMenuAndEscapeClosesIt)
{
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    ASSERT_EQ(Children().size(), 1u);
    // Knob 20 (panel 374..454 x 220..300, half size on screen); the press
    // is delivered by the host's idle call, which stays in the modal menu.
    const int knobX = (374 + 40) / 2, knobY = (220 + 40) / 2;
    XTestFakeMotionEvent(x, DefaultScreen(x), knobX, knobY, 0);
    XTestFakeButtonEvent(x, 3, True, 0);
    XTestFakeButtonEvent(x, 3, False, 0);
    XSync(x, False);
    std::thread ui([&] { host->Dispatch(effEditIdle); });
    const bool opened = WaitFor([&] { return PointerGrabbedElsewhere(x, parent); });
    const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
    for (int level = 0; level < 2; ++level) {
        XTestFakeKeyEvent(x, escape, True, 0);
        XTestFakeKeyEvent(x, escape, False, 0);
        XSync(x, False);
    }
    ui.join();
    EXPECT_TRUE(opened) << "the menu opens";
    EXPECT_TRUE(WaitFor([&] { return !PointerGrabbedElsewhere(x, parent); })) << "Escape closes it";
    Settle();
    ExpectANoteSounds(*host);
    host->Dispatch(effEditClose);
}

void IgnoreExit(Display*, void*) {}

TEST_F(HalvoModuleX11, BadHostInputLeavesThePluginPlaying)
{
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"parent 0", [&] {
             EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 0);
             host->Dispatch(effEditIdle);
             host->Dispatch(effEditClose);
         }},
        {"a made-up parent id", [&] {
             EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x3fffff1)), 0);
             host->Dispatch(effEditIdle);
             host->Dispatch(effEditClose);
         }},
        {"parent destroyed before close", [&] {
             const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1024, 700, 0, 0, 0);
             XMapWindow(x, other);
             XSync(x, False);
             ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(other))), 1);
             Settle();
             XDestroyWindow(x, other);
             XSync(x, False);
             Settle();
             host->Dispatch(effEditClose);
         }},
        {"idle before open, then a second open", [&] {
             host->Dispatch(effEditIdle);
             ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
             host->Dispatch(effEditOpen, 0, 0, Parent());
             Settle();
             EXPECT_EQ(Children().size(), 1u);
             host->Dispatch(effEditClose);
             EXPECT_TRUE(Children().empty());
         }},
        {"the X server killed while open", [&] {
             PrivateServer server;
             ASSERT_FALSE(server.display.empty());
             env.Set("DISPLAY", server.display);
             Display* other = XOpenDisplay(server.display.c_str());
             ASSERT_NE(other, nullptr);
             XSetIOErrorExitHandler(other, IgnoreExit, nullptr);
             const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1024, 700, 0, 0, 0);
             XMapWindow(other, window);
             XSync(other, False);
             ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(window))), 1);
             Settle();
             server.Kill();
             Settle();
             host->Dispatch(effEditClose);
             env.Set("DISPLAY", x11test::g_display);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.run();
        ExpectANoteSounds(*host);
    }
    // The editor still opens in a good window afterwards.
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Settle();
    EXPECT_EQ(Children().size(), 1u);
    host->Dispatch(effEditClose);
}

}  // namespace
