// The bridge's editor view on a real X server (the shared Xvfb of the x11
// tests), over the probe's editor: which names make a view, its size, the
// editor opened in the host's window, the frame asked to follow the editor's
// size, the run-loop timer that idles it, and closing. Then the synthesizer's
// own editor through Halvo.vst3, with a screenshot of the host's window,
// compared with the memory back-end's picture of the same state.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "plugin/HalvoPlugin.h"
#include "screenshot/EditorSnapshot.h"
#include "tests/vst3/BridgeSandbox.h"
#include "tests/vst3/Vst3Doubles.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <png.h>

// Last: Xlib's macros (None, Bool, Status) must not meet the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Steinberg;

namespace halvo::test {
namespace {

// A host frame that offers a run loop, records size requests and lets the
// test fire the timers the view registered.
class FrameDouble : public IPlugFrame, public Linux::IRunLoop {
public:
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        resizes.push_back(*newSize);
        if (view)
            view->onSize(newSize);
        return acceptResize ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kNotImplemented; }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back({handler, milliseconds});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        auto before = timers.size();
        timers.erase(std::remove_if(timers.begin(), timers.end(), [&](auto& t) { return t.first == handler; }),
                     timers.end());
        return timers.size() < before ? kResultOk : kResultFalse;
    }
    void fire()
    {
        for (auto& timer : std::vector(timers))
            timer.first->onTimer();
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) && offerRunLoop) {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<ViewRect> resizes;
    std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> timers;
    bool acceptResize = true;
    bool offerRunLoop = true;
};

class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared Xvfb's number, when the test runs under its fixture.
        if (const char* state = std::getenv("HALVO_XVFB_STATE")) {
            std::ifstream file(std::string(state) + "/display");
            std::string number;
            if (file >> number)
                sandbox.env.Set("DISPLAY", ":" + number);
        }
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_SKIP() << "no X display (the x11 tests run under the shared Xvfb)";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << name;
        hostWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
        XMapWindow(display, hostWindow);
        XSync(display, False);
        sandbox.place("Halvo", HALVO_PROBE_PATH);
        sandbox.env.Set("HALVO_PROBE_EDITOR", "320x200");
    }
    void TearDown() override
    {
        if (display) {
            XDestroyWindow(display, hostWindow);
            XCloseDisplay(display);
        }
    }
    std::unique_ptr<Vst3Instance> Create()
    {
        host = LoadBundle("Halvo");
        return host ? host->create() : nullptr;
    }
    // Windows inside the host window, as the server sees them.
    unsigned Children()
    {
        XSync(display, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, hostWindow, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        return count;
    }
    void* Parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow)); }

    BridgeSandbox sandbox;
    ProbeApi probe;
    std::unique_ptr<Vst3TestHost> host;
    Display* display = nullptr;
    Window hostWindow = 0;
};

TEST_F(EditorViewTest, OpensIdlesResizesAndClosesTheEditor)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    AEffect* effect = probe.latest();
    EXPECT_EQ(instance->controller->createView("Editor"), nullptr);
    EXPECT_EQ(instance->controller->createView("editor2"), nullptr);
    EXPECT_EQ(instance->controller->createView(nullptr), nullptr);
    IPtr<IPlugView> view = owned(instance->controller->createView("editor"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.getWidth(), 320);
    EXPECT_EQ(size.getHeight(), 200);
    FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultFalse);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->onWheel(1.0f), kResultFalse);

    FrameDouble frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(view->attached(Parent(), kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(Children(), 0u);
    probe.clearLog(effect);
    ASSERT_EQ(view->attached(Parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(probe.editorParent(effect), hostWindow);
    EXPECT_NE(probe.editorWindow(effect), 0u);
    EXPECT_EQ(Children(), 1u);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].getWidth(), 320);
    EXPECT_EQ(frame.resizes[0].getHeight(), 200);
    ASSERT_EQ(frame.timers.size(), 1u);
    EXPECT_GE(frame.timers[0].second, 10u);
    EXPECT_LE(frame.timers[0].second, 20u);
    // One view at a time.
    EXPECT_EQ(instance->controller->createView("editor"), nullptr);

    std::string opened = probe.log(effect);
    EXPECT_NE(opened.find("disp 14 0 0 0\n"), std::string::npos) << opened;
    probe.clearLog(effect);
    frame.fire();
    frame.fire();
    EXPECT_EQ(probe.log(effect), std::string("disp 19 0 0 0\ndisp 19 0 0 0\n"));

    // The editor asks for another size: the frame gets the request.
    EXPECT_EQ(probe.requestEditorSize(effect, 400, 300), 1);
    ASSERT_EQ(frame.resizes.size(), 2u);
    EXPECT_EQ(frame.resizes[1].getWidth(), 400);
    EXPECT_EQ(frame.resizes[1].getHeight(), 300);
    frame.acceptResize = false;
    EXPECT_EQ(probe.requestEditorSize(effect, 410, 310), 0);
    ViewRect stored(0, 0, 50, 60);
    EXPECT_EQ(view->onSize(&stored), kResultOk);

    probe.clearLog(effect);
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(probe.editorWindow(effect), 0u);
    EXPECT_EQ(Children(), 0u);
    EXPECT_NE(std::string(probe.log(effect)).find("disp 15 0 0 0\n"), std::string::npos);
    EXPECT_EQ(view->removed(), kResultOk);  // a second removed does nothing
    view->setFrame(nullptr);
    view = nullptr;

    // A new view after removed.
    IPtr<IPlugView> again = owned(instance->controller->createView("editor"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->removed(), kResultOk);  // removed without attached
}

// Hosts differ in the order of setFrame and attached, and may replace the
// frame while the view is attached: the editor is idled in every order.
TEST_F(EditorViewTest, FrameSetAfterAttachedIdlesTheEditor)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    AEffect* effect = probe.latest();
    IPtr<IPlugView> view = owned(instance->controller->createView("editor"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->attached(Parent(), kPlatformTypeX11EmbedWindowID), kResultOk);

    FrameDouble frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(frame.timers.size(), 1u);
    probe.clearLog(effect);
    frame.fire();
    EXPECT_EQ(probe.log(effect), std::string("disp 19 0 0 0\n"));
    EXPECT_EQ(probe.requestEditorSize(effect, 400, 300), 1);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].getWidth(), 400);
    EXPECT_EQ(frame.resizes[0].getHeight(), 300);

    // A frame replaced while attached takes the timer over.
    FrameDouble replacement;
    ASSERT_EQ(view->setFrame(&replacement), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(replacement.timers.size(), 1u);
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_TRUE(replacement.timers.empty());
    ASSERT_EQ(view->setFrame(&replacement), kResultOk);
    EXPECT_EQ(replacement.timers.size(), 1u);
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(replacement.timers.empty());
    // Detached, a new frame gets no timer.
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    view->setFrame(nullptr);
}

TEST_F(EditorViewTest, RefusedEditorBlocksViewsUntilRemoved)
{
    sandbox.env.Set("HALVO_PROBE_REFUSE_EDITOR", "1");
    auto instance = Create();
    ASSERT_TRUE(instance);
    IPtr<IPlugView> view = owned(instance->controller->createView("editor"));
    ASSERT_TRUE(view);
    FrameDouble frame;
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(Parent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(Children(), 0u);
    EXPECT_EQ(instance->controller->createView("editor"), nullptr);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    view->setFrame(nullptr);
    IPtr<IPlugView> again = owned(instance->controller->createView("editor"));
    EXPECT_TRUE(again);
}

TEST_F(EditorViewTest, WithoutRunLoopAndWithoutEditor)
{
    {
        auto instance = Create();
        ASSERT_TRUE(instance);
        AEffect* effect = probe.latest();
        IPtr<IPlugView> view = owned(instance->controller->createView("editor"));
        ASSERT_TRUE(view);
        FrameDouble frame;
        frame.offerRunLoop = false;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(Parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_TRUE(frame.timers.empty());
        // Idled only when the plug-in asks.
        probe.clearLog(effect);
        probe.callHost(effect, audioMasterIdle, 0, 0, nullptr, 0.0f);
        EXPECT_NE(std::string(probe.log(effect)).find("disp 19 0 0 0\n"), std::string::npos);
        // The instance goes with its editor still open: the teardown closes it.
        int before = probe.instanceCount();
        instance.reset();
        view->setFrame(nullptr);
        view = nullptr;
        EXPECT_EQ(probe.instanceCount(), before - 1);
        EXPECT_EQ(Children(), 0u);
    }
    sandbox.env.Unset("HALVO_PROBE_EDITOR");
    auto plain = Create();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->controller->createView("editor"), nullptr);
}

// Screenshots go to HALVO_SCREENSHOT_DIR when set, else to the build tree.
bool SavePng(const std::string& name, const std::vector<uint8_t>& rgb, int width, int height)
{
    const char* folder = std::getenv("HALVO_SCREENSHOT_DIR");
    const std::filesystem::path dir = folder && *folder ? std::filesystem::path(folder)
                                                        : std::filesystem::path(HALVO_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, (dir / name).c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The state to show: each effect slot set to a type with a graph panel, and
// the memory back-end's picture of an instance that loaded that state.
struct MemoryPicture {
    std::vector<uint8_t> bank;
    std::vector<uint32_t> pixels;
};

MemoryPicture GraphPanelsInMemory()
{
    // Overdrive/Wah (its three-band curve) in slot 1, Multitap Chorus/Delay
    // (its taps) in slot 2; the type parameter is type / 21.
    const float types[2] = {5.0f / 21.0f, 13.0f / 21.0f};
    MemoryPicture picture;
    {
        halvo::snapshot::EditorSnapshot made;
        EXPECT_TRUE(made.Open());
        for (int32_t unit = 0; unit < 2; ++unit) {
            AEffect* effect = made.Plugin()->GetFxUnit(unit)->GetAEffect();
            effect->setParameter(effect, 15, types[unit]);
        }
        made.Tick(2);
        picture.bank = made.Host().GetChunk(false);
    }
    halvo::snapshot::EditorSnapshot loaded;
    EXPECT_EQ(loaded.Host().SetChunk(picture.bank, false), 1);
    for (int32_t unit = 0; unit < 2; ++unit) {
        AEffect* effect = loaded.Plugin()->GetFxUnit(unit)->GetAEffect();
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 15), types[unit]) << "the bank carries slot " << unit;
    }
    EXPECT_TRUE(loaded.Open());
    loaded.Tick(2);
    EXPECT_EQ(loaded.WindowWidth(), 1024);
    EXPECT_EQ(loaded.WindowHeight(), 700);
    for (uint32_t pixel : loaded.WindowPixels())
        picture.pixels.push_back(pixel & 0xFFFFFFu);
    return picture;
}

TEST_F(EditorViewTest, TheSynthesizerEditorShowsInTheHostWindowAndLeavesNothingBehind)
{
    sandbox.place("Halvo", HALVO_MODULE_PATH);
    sandbox.env.Set("HALVO_DISPLAY_SCALE", "1");
    const MemoryPicture expected = GraphPanelsInMemory();
    ASSERT_EQ(expected.pixels.size(), 1024u * 700u);
    auto instance = Create();
    ASSERT_TRUE(instance);
    // The host loads the state and sets processing up at the memory
    // instance's rate (the equaliser's curve depends on it) before the view.
    TestStream state(expected.bank);
    ASSERT_EQ(instance->component->setState(&state), kResultOk);
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 256, 44100.0};
    ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
    IPtr<IPlugView> view = owned(instance->controller->createView("editor"));
    ASSERT_TRUE(view);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(size.getWidth(), 1024);
    ASSERT_EQ(size.getHeight(), 700);
    FrameDouble frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(Parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(frame.timers.size(), 1u);
    ASSERT_FALSE(frame.resizes.empty());
    // The host follows the size request with its window, then its run loop ticks.
    XResizeWindow(display, hostWindow, static_cast<unsigned>(frame.resizes.back().getWidth()),
                  static_cast<unsigned>(frame.resizes.back().getHeight()));
    XSync(display, False);
    // The view draws on its timer's ticks: they run until it shows the expected picture, for at
    // most 30 s (a loaded machine is slow, not broken).
    auto shows = [&] {
        XImage* shown = XGetImage(display, hostWindow, 0, 0, 1024, 700, AllPlanes, ZPixmap);
        if (!shown)
            return false;
        bool same = true;
        for (int y = 0; y < 700 && same; ++y)
            for (int x = 0; x < 1024 && same; ++x)
                same = (XGetPixel(shown, x, y) & 0xFFFFFF) == expected.pixels[static_cast<size_t>(y * 1024 + x)];
        XDestroyImage(shown);
        return same;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int tick = 0; tick < 12 || !(Children() == 1u && shows()); ++tick) {
        if (std::chrono::steady_clock::now() > giveUp)
            break;
        frame.fire();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Children(), 1u);

    XImage* image = XGetImage(display, hostWindow, 0, 0, 1024, 700, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<uint8_t> rgb;
    std::vector<unsigned long> colours;
    size_t differing = 0;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1024; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            differing += pixel != expected.pixels[static_cast<size_t>(y * 1024 + x)];
            rgb.insert(rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                   static_cast<uint8_t>(pixel)});
            if (colours.size() < 256 && std::find(colours.begin(), colours.end(), pixel) == colours.end())
                colours.push_back(pixel);
        }
    XDestroyImage(image);
    EXPECT_GE(colours.size(), 256u) << "the skinned panel, not a uniform picture";
    EXPECT_TRUE(SavePng("vst3-halvo-editor.png", rgb, 1024, 700));
    EXPECT_EQ(differing, 0u) << "the view shows the memory back-end's picture of the same state";

    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(Children(), 0u);
    view->setFrame(nullptr);
}

}  // namespace
}  // namespace halvo::test
