// The editor in a real X11 window under Xvfb: a small test host (its own
// connection, a top-level window, XTest input, XGetImage read-back) drives a
// test editor through the X11 back-end, compared with the memory back-end.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "gui/GuiTestSupport.h"
#include "gui/GuiTextField.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiVstEditor.h"
#include "gui/WindowFixture.h"
#include "platform/MemoryWindowBackend.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/x11/X11WindowBackend.h"
#include "x11/X11TestRig.h"

// Xlib last: its macros (None, Status, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using pelm::platform::InputKind;

using x11test::g_display;
using x11test::PrivateServer;
using x11test::TestHost;

namespace {

// A test editor: a picture with detail everywhere, a control that records.
// The plug-in side: no host callback, so the host is never asked to resize.
struct SilentEffect : AudioEffectX {
    SilentEffect() : AudioEffectX(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};
SilentEffect g_effect;

class SmokeEditor : public GuiVstEditor {
public:
    explicit SmokeEditor(int32_t width = 320, int32_t height = 200)
        : GuiVstEditor(&g_effect)
        , control("control", &log)
    {
        SetSize(width, height, 0, 1.0f);
        SetThreaded(false);
    }
    ~SmokeEditor() override { close(); }
    bool OnCreate() override
    {
        if (!GuiVstEditor::OnCreate())
            return false;
        layer = std::make_unique<guitest::RecordingLayer>("layer", &log, false);
        layer->Create(0, 0, m_size.Width(), m_size.Height(), this);
        GuiOffscreenContext& context = *layer->GetContext();
        GuiBitmap& bitmap = *context.GetBitmap();
        for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
            for (int32_t x = 0; x < bitmap.m_iWidth; ++x)
                guitest::SetPixel(bitmap, x, y,
                                  0xFF000000u | static_cast<uint32_t>((x * 5) & 0xFF) << 16 |
                                      static_cast<uint32_t>((y * 3) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF));
        context.SetFillColor(0xFFF0F0F0);
        context.FillRoundRect(20, 20, 120, 60, 12);
        context.DrawText(20, 20, 120, 60, "Halvo", "Arial", 14, 0xFF202020, 0);
        layer->Show(false);
        control.Place(layer.get(), 200, 100, 80, 60);
        glyphs.Create(8, 16 * 128);
        GuiTextFieldParam param;
        param.x = 10;
        param.y = 90;
        param.glyphs = &glyphs;
        param.columns = 12;
        field.CreateColored(&param, GuiTag('e', 't', 'x', 't'), 0);
        field.SetListener(&entries);
        layer->AddControl(&field, false);
        field.Show(false);
        RedrawAll(false);
        return true;
    }
    void OnDestroy() override
    {
        field.Destroy();
        GuiVstEditor::OnDestroy();
        if (layer) {
            layer->Destroy();
            layer.reset();
        }
    }
    // The refresh: queued areas are composed and shown.
    void Update() override { FlushRedraw(); }
    // A synchronous tick, as the refresh thread would run it.
    void Tick()
    {
        idle();
        OnTimer();
    }

    struct Entries : GuiControlListener {
        void OnControlDataChanged(GuiControl*, const void* text) override
        {
            texts.push_back(static_cast<const char*>(text));
        }
        std::vector<std::string> texts;
    } entries;
    guitest::EventLog log;
    guitest::RecordingControl control;
    GuiBitmap glyphs;
    GuiTextField field;
    std::unique_ptr<guitest::RecordingLayer> layer;
};

int32_t OpenFileCount()
{
    int32_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// Lets the server deliver, then pumps the editor a few times.
void Settle(SmokeEditor& editor)
{
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        editor.Tick();
    }
}

// Settles until the condition holds (for at most 30 s).
template <typename Done>
bool SettleUntil(SmokeEditor& editor, Done done)
{
    return x11test::StepUntil([&] { Settle(editor); }, done);
}

class X11Test : public ::testing::Test {
protected:
    void SetUp() override { previous = pelm::platform::SetWindowBackend(&backend); }
    void TearDown() override { pelm::platform::SetWindowBackend(previous); }
    pelm::platform::X11WindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
};

}  // namespace

TEST_F(X11Test, PictureEqualsTheMemoryBackEndPixelForPixel)
{
    for (float scale : {1.0f, 0.35f, 1.5f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // The reference: the same editor on the memory back-end.
        std::vector<uint32_t> reference;
        int32_t width = 0, height = 0;
        {
            pelm::platform::MemoryWindowBackend memory;
            pelm::platform::SetWindowBackend(&memory);
            SmokeEditor editor;
            ASSERT_TRUE(editor.open(nullptr));
            editor.SetScale(scale);
            editor.Tick();
            const auto* window = memory.Find(editor.GetHandle());
            width = window->width;
            height = window->height;
            for (uint32_t p : window->picture)
                reference.push_back(p & 0xFFFFFFu);
            editor.close();
            pelm::platform::SetWindowBackend(&backend);
        }
        TestHost host(width, height);
        ASSERT_NE(host.display, nullptr);
        SmokeEditor editor;
        ASSERT_TRUE(editor.open(host.Parent()));
        editor.SetScale(scale);
        std::vector<uint32_t> onScreen;
        SettleUntil(editor, [&] {
            onScreen = host.Picture(static_cast<Window>(editor.GetHandle()), width, height);
            return onScreen == reference;
        });
        ASSERT_EQ(onScreen.size(), reference.size());
        // The reference shows the editor: its gradient, the panel and the text.
        EXPECT_GT(std::set<uint32_t>(reference.begin(), reference.end()).size(), 1000u);
        size_t differing = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            differing += onScreen[i] != reference[i];
        EXPECT_EQ(differing, 0u);
        if (scale == 1.0f) {
            GuiBitmap shot;
            ASSERT_TRUE(shot.Create(width, height));
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    guitest::SetPixel(shot, x, y, 0xFF000000u | onScreen[static_cast<size_t>(y) * width + x]);
            guitest::SaveScreenshot(shot, "x11_editor_1_0.png");
        }
        EXPECT_EQ(backend.GetErrorCount(), 0);
        editor.close();
    }
}

TEST_F(X11Test, ClicksWheelAndKeysArriveMapped)
{
    const float scale = 0.75f;
    TestHost host(240, 150);
    ASSERT_NE(host.display, nullptr);
    SmokeEditor editor;
    ASSERT_TRUE(editor.open(host.Parent()));
    editor.SetScale(scale);
    Settle(editor);

    // The control at (200, 100) of the editor: window pixel (170, 90) is
    // editor (226, 120), control (26, 20).
    // Pointer moves are logged too; only the buttons are compared.
    auto buttons = [&editor] {
        guitest::EventLog out;
        for (const std::string& entry : editor.log)
            if (entry.find(" Move ") == std::string::npos)
                out.push_back(entry);
        return out;
    };
    editor.log.clear();
    host.Click(170, 90);
    const guitest::EventLog click{"control LDown 26,20", "control LUp 26,20"};
    SettleUntil(editor, [&] { return buttons() == click; });
    EXPECT_EQ(buttons(), click);

    // Two clicks within 500 ms and 4 px: press, then double click (after a
    // pause, so the click above does not pair with the first).
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    editor.log.clear();
    host.Click(171, 91);
    host.Click(172, 92);
    const guitest::EventLog doubleClick{"control LDown 28,21", "control LUp 28,21", "control LDbl 29,22",
                                        "control LUp 29,22"};
    SettleUntil(editor, [&] { return buttons() == doubleClick; });
    EXPECT_EQ(buttons(), doubleClick);

    // Wheel buttons: 4 up (+120 vertical), 7 right (+120 horizontal), off the control.
    editor.log.clear();
    host.Click(30, 30, 4);
    host.Click(30, 30, 7);
    const guitest::EventLog wheels{"layer Wheel1:120 40,40", "layer Wheel0:120 40,40"};
    SettleUntil(editor, [&] { return buttons() == wheels; });
    EXPECT_EQ(buttons(), wheels);

    // Keys while the control holds the key focus.
    editor.control.SetKeyFocus(0);
    Settle(editor);
    editor.log.clear();
    host.Key(XK_Left);
    host.Key(XK_a);
    const auto logged = [&](const std::string& entry) {
        return std::find(editor.log.begin(), editor.log.end(), entry) != editor.log.end();
    };
    SettleUntil(editor, [&] { return logged("control KeyDown 28 f0") && logged("control Char 97 f0"); });
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "control KeyDown 28 f0"), editor.log.end());
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "control Char 97 f0"), editor.log.end());
    // The numeric pad's plus and minus keep codes of their own, apart from the
    // main keyboard's minus; space and Esc arrive as 32 and 27.
    for (auto [sym, keyCode] : {std::pair{KeySym{XK_KP_Add}, 107}, {XK_KP_Subtract, 109}, {XK_minus, 189},
                                {XK_space, 32}, {XK_Escape, 27}}) {
        const int code = keyCode;  // a copy the lambda can capture (clang 14 captures no structured binding)
        editor.log.clear();
        host.Key(sym);
        SettleUntil(editor, [&] { return logged("control KeyDown " + std::to_string(code) + " f0"); });
        EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "control KeyDown " + std::to_string(code) + " f0"),
                  editor.log.end())
            << code;
    }
    EXPECT_EQ(backend.GetErrorCount(), 0);
    editor.close();
}

TEST_F(X11Test, EditingTakesTheKeyboardAndGivesItBackToTheHost)
{
    TestHost host(320, 200);
    ASSERT_NE(host.display, nullptr);
    SmokeEditor editor;
    ASSERT_TRUE(editor.open(host.Parent()));
    // The pointer inside the editor: focus changes then also bring
    // pointer-detail focus events, which must not end an edit.
    XTestFakeMotionEvent(host.display, DefaultScreen(host.display), 60, 60, 0);
    Settle(editor);
    auto focus = [&] {
        Window window = 0;
        int revert = 0;
        XSync(host.display, False);
        XGetInputFocus(host.display, &window, &revert);
        return window;
    };
    XSetInputFocus(host.display, host.window, RevertToParent, CurrentTime);
    ASSERT_EQ(focus(), host.window);
    ASSERT_TRUE(editor.field.BeginEdit("Pad"));
    SettleUntil(editor, [&] { return focus() == static_cast<Window>(editor.GetHandle()); });
    EXPECT_EQ(focus(), static_cast<Window>(editor.GetHandle()));
    host.Key(XK_BackSpace);
    host.Key(XK_2);
    host.Key(XK_Return);
    SettleUntil(editor, [&] { return !editor.entries.texts.empty() && focus() == host.window; });
    EXPECT_EQ(editor.entries.texts, (std::vector<std::string>{"Pa2"}));
    EXPECT_FALSE(editor.field.IsEditing());
    EXPECT_EQ(focus(), host.window);
    // The host took the keyboard while a field was being edited: the edit
    // ends, and the keyboard stays where the host put it.
    ASSERT_TRUE(editor.field.BeginEdit("Lead"));
    Settle(editor);
    XSetInputFocus(host.display, host.window, RevertToParent, CurrentTime);
    XSync(host.display, False);
    SettleUntil(editor, [&] { return !editor.field.IsEditing(); });
    EXPECT_FALSE(editor.field.IsEditing());
    EXPECT_EQ(focus(), host.window);
    EXPECT_EQ(editor.entries.texts.size(), 1u);
    EXPECT_EQ(backend.GetErrorCount(), 0);

    // A host that keeps its keyboard in a window beside ours (JUCE's key
    // proxy next to an XEmbed socket) gets it back there; when that window
    // went away meanwhile, the parent gets it.
    for (const bool proxyGone : {false, true}) {
        SCOPED_TRACE(proxyGone ? "proxy gone" : "proxy");
        const Window proxy = XCreateSimpleWindow(host.display, host.window, 300, 0, 1, 1, 0, 0, 0);
        XMapWindow(host.display, proxy);
        XSync(host.display, False);
        XSetInputFocus(host.display, proxy, RevertToParent, CurrentTime);
        ASSERT_EQ(focus(), proxy);
        ASSERT_TRUE(editor.field.BeginEdit("Pad"));
        SettleUntil(editor, [&] { return focus() == static_cast<Window>(editor.GetHandle()); });
        if (proxyGone)
            XDestroyWindow(host.display, proxy);
        host.Key(XK_Escape);
        const Window expected = proxyGone ? host.window : proxy;
        SettleUntil(editor, [&] { return !editor.field.IsEditing() && focus() == expected; });
        EXPECT_FALSE(editor.field.IsEditing());
        EXPECT_EQ(focus(), expected);
        if (!proxyGone)
            XDestroyWindow(host.display, proxy);
    }
    editor.close();
}

// Keys pressed while the pointer is over the editor reach the host's window
// unless the editor holds the keyboard: a field being edited takes them, and
// Escape or a click on the panel's background hands them back.
TEST_F(X11Test, KeysReachTheHostUnlessAFieldOfTheEditorHoldsTheKeyboard)
{
    TestHost host(320, 200);
    ASSERT_NE(host.display, nullptr);
    XSelectInput(host.display, host.window, StructureNotifyMask | KeyPressMask);
    SmokeEditor editor;
    ASSERT_TRUE(editor.open(host.Parent()));
    XSetInputFocus(host.display, host.window, RevertToParent, CurrentTime);
    XTestFakeMotionEvent(host.display, DefaultScreen(host.display), 60, 60, 0);
    Settle(editor);
    const KeyCode q = XKeysymToKeycode(host.display, XK_q);
    // Key presses of q the host's window got since the last call.
    auto hostPresses = [&] {
        XSync(host.display, False);
        int count = 0;
        XEvent event;
        while (XCheckTypedWindowEvent(host.display, host.window, KeyPress, &event))
            count += event.xkey.keycode == q;
        return count;
    };
    auto hostGetsQ = [&] {
        hostPresses();
        host.Key(XK_q);
        int got = 0;
        SettleUntil(editor, [&] { return (got += hostPresses()) > 0; });
        return got == 1;
    };
    auto fieldGetsQ = [&] {
        host.Key(XK_q);
        SettleUntil(editor, [&] { return std::string(static_cast<const char*>(editor.field.GetData())) == "q"; });
        return std::string(static_cast<const char*>(editor.field.GetData())) == "q" && hostPresses() == 0;
    };
    // A double click into the field starts an edit of an empty text.
    auto editField = [&] {
        editor.field.SetData("", false);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // no pairing with an earlier click
        host.Click(40, 97);
        host.Click(40, 97);
        SettleUntil(editor, [&] { return editor.field.IsEditing(); });
        return editor.field.IsEditing();
    };

    EXPECT_TRUE(hostGetsQ()) << "no control focused";
    // A click on the background first: the editor's own listener becomes
    // current, and stays so through the edits below.
    host.Click(200, 30);
    Settle(editor);
    EXPECT_TRUE(hostGetsQ()) << "after a first click on the background";
    ASSERT_TRUE(editField());
    EXPECT_TRUE(fieldGetsQ()) << "editing";
    host.Key(XK_Escape);
    SettleUntil(editor, [&] { return !editor.field.IsEditing(); });
    EXPECT_FALSE(editor.field.IsEditing());
    EXPECT_TRUE(hostGetsQ()) << "after Escape";

    ASSERT_TRUE(editField());
    EXPECT_TRUE(fieldGetsQ()) << "editing again";
    host.Click(200, 30);  // the panel's background: no control there
    SettleUntil(editor, [&] { return !editor.field.IsEditing(); });
    EXPECT_FALSE(editor.field.IsEditing());
    EXPECT_TRUE(hostGetsQ()) << "after a click on the background";
    EXPECT_EQ(backend.GetErrorCount(), 0);
    editor.close();
}

// A dialog of ours closing hands the keyboard back; when the window that had
// it is our editor, which stopped taking keys meanwhile (the dialog's focus
// ended its edit), the host's window gets it instead.
TEST_F(X11Test, ADialogGivesTheKeyboardToTheHostWhenTheEditorNoLongerTakesKeys)
{
    TestHost host(320, 200);
    ASSERT_NE(host.display, nullptr);
    SmokeEditor editor;
    ASSERT_TRUE(editor.open(host.Parent()));
    auto focus = [&] {
        Window window = 0;
        int revert = 0;
        XSync(host.display, False);
        XGetInputFocus(host.display, &window, &revert);
        return window;
    };
    XSetInputFocus(host.display, host.window, RevertToParent, CurrentTime);
    ASSERT_EQ(focus(), host.window);
    Settle(editor);
    ASSERT_TRUE(editor.field.BeginEdit("Pad"));
    SettleUntil(editor, [&] { return focus() == static_cast<Window>(editor.GetHandle()); });
    ASSERT_EQ(focus(), static_cast<Window>(editor.GetHandle()));
    struct Ignore : pelm::platform::WindowEventSink {
        void OnWindowEvent(const pelm::platform::InputEvent&) override {}
    } ignore;
    const pelm::platform::WindowId dialog = backend.CreateDialogWindow(editor.GetHandle(), 120, 80, "Box", &ignore);
    ASSERT_NE(dialog, 0u);
    backend.TakeFocus(dialog);
    SettleUntil(editor, [&] { return !editor.field.IsEditing(); });
    ASSERT_FALSE(editor.field.IsEditing());
    backend.ReturnFocus(dialog);
    EXPECT_EQ(focus(), host.window);
    backend.DestroyWindow(dialog);
    EXPECT_EQ(backend.GetErrorCount(), 0);
    editor.close();
}

// Each auto-repeat of a held letter is a key down and a character: the field
// gets one letter for the press and one for every repeat.
TEST_F(X11Test, AHeldLetterTypesOneCharacterPerRepeat)
{
    TestHost host(320, 200);
    ASSERT_NE(host.display, nullptr);
    struct Repeats : SmokeEditor::Entries {
        bool OnControlKeyDown(GuiControl*, int32_t key, int32_t, GuiModifiers) override
        {
            downs += key == 'A';
            return false;
        }
        bool OnControlKeyRepeat(GuiControl*, int32_t key, int32_t, GuiModifiers) override
        {
            count += key == 'A';
            return false;
        }
        int downs = 0;
        int count = 0;
    } repeats;
    SmokeEditor editor;
    ASSERT_TRUE(editor.open(host.Parent()));
    editor.field.SetListener(&repeats);
    ASSERT_TRUE(editor.field.BeginEdit(""));
    Settle(editor);
    const KeyCode a = XKeysymToKeycode(host.display, XK_a);
    XTestFakeKeyEvent(host.display, a, True, 0);
    XSync(host.display, False);
    auto typed = [&] { return std::string(static_cast<const char*>(editor.field.GetData())); };
    SettleUntil(editor, [&] { return repeats.count >= 3; });
    XTestFakeKeyEvent(host.display, a, False, 0);
    XSync(host.display, False);
    Settle(editor);
    // A press and its character come in one pump, so the counts agree at any time.
    EXPECT_GE(repeats.count, 3);
    EXPECT_EQ(typed(), std::string(static_cast<size_t>(repeats.downs + repeats.count), 'a'));
    EXPECT_EQ(backend.GetErrorCount(), 0);
    editor.close();
}

TEST_F(X11Test, OpenCloseCyclesLeaveNothingBehind)
{
    TestHost host(200, 120);
    ASSERT_NE(host.display, nullptr);
    const int32_t files = OpenFileCount();
    SmokeEditor editor(200, 120);
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(editor.open(host.Parent()));
        editor.Tick();
        editor.Tick();
        ASSERT_EQ(backend.GetErrorCount(), 0) << cycle;
        editor.close();
    }
    EXPECT_EQ(host.ChildCount(), 0);
    EXPECT_FALSE(backend.IsConnected());
    EXPECT_EQ(OpenFileCount(), files);
}

TEST_F(X11Test, TwoEditorsOpenTickAndCloseInEitherOrder)
{
    TestHost first(200, 120), second(200, 120);
    for (bool firstCloses : {true, false}) {
        SmokeEditor a(200, 120), b(200, 120);
        ASSERT_TRUE(a.open(first.Parent()));
        ASSERT_TRUE(b.open(second.Parent()));
        Settle(a);
        Settle(b);
        if (firstCloses) {
            a.close();
            Settle(b);
            b.close();
        } else {
            b.close();
            Settle(a);
            a.close();
        }
        EXPECT_EQ(first.ChildCount(), 0);
        EXPECT_EQ(second.ChildCount(), 0);
    }
}

namespace {


void IgnoreExit(Display*, void*) {}

}  // namespace

TEST_F(X11Test, BadHostInputLeavesTheProcessRunning)
{
    struct Row {
        const char* name;
        void (*run)(pelm::platform::X11WindowBackend&);
    };
    const Row rows[] = {
        {"DISPLAY unset", [](pelm::platform::X11WindowBackend&) {
             unsetenv("DISPLAY");
             SmokeEditor editor;
             ERect* rect = nullptr;
             EXPECT_TRUE(editor.getRect(&rect));
             EXPECT_FALSE(editor.open(reinterpret_cast<void*>(0x200001)));
             editor.idle();
             editor.close();
             setenv("DISPLAY", g_display.c_str(), 1);
         }},
        {"parent 0", [](pelm::platform::X11WindowBackend& backend) {
             SmokeEditor editor;
             EXPECT_FALSE(editor.open(nullptr));
             editor.idle();
             editor.close();
             EXPECT_FALSE(backend.IsConnected());
         }},
        {"a made-up parent id", [](pelm::platform::X11WindowBackend& backend) {
             SmokeEditor editor;
             EXPECT_FALSE(editor.open(reinterpret_cast<void*>(0x3fffff1)));
             EXPECT_FALSE(backend.IsConnected());  // nothing left behind
             editor.idle();
             editor.close();
         }},
        {"parent destroyed before close", [](pelm::platform::X11WindowBackend& backend) {
             auto host = std::make_unique<TestHost>(200, 120);
             SmokeEditor editor(200, 120);
             ASSERT_TRUE(editor.open(host->Parent()));
             Settle(editor);
             XDestroyWindow(host->display, host->window);
             host->window = 0;
             XSync(host->display, False);
             SettleUntil(editor, [&] { return editor.GetHandle() == 0u; });
             EXPECT_EQ(editor.GetHandle(), 0u);  // the editor knows its window is gone
             editor.close();
             EXPECT_FALSE(backend.IsConnected());
         }},
        {"second open and idle before open", [](pelm::platform::X11WindowBackend&) {
             TestHost host(200, 120);
             SmokeEditor editor(200, 120);
             editor.idle();
             ASSERT_TRUE(editor.open(host.Parent()));
             ASSERT_TRUE(editor.open(host.Parent()));
             Settle(editor);
             EXPECT_EQ(host.ChildCount(), 1);
             editor.close();
             EXPECT_EQ(host.ChildCount(), 0);
         }},
        {"the X server killed while open", [](pelm::platform::X11WindowBackend& backend) {
             PrivateServer server;
             ASSERT_FALSE(server.display.empty());
             setenv("DISPLAY", server.display.c_str(), 1);
             {
                 Display* host = XOpenDisplay(server.display.c_str());
                 ASSERT_NE(host, nullptr);
                 XSetIOErrorExitHandler(host, IgnoreExit, nullptr);
                 const Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 200, 120, 0, 0, 0);
                 XMapWindow(host, parent);
                 XSync(host, False);
                 SmokeEditor editor(200, 120);
                 ASSERT_TRUE(editor.open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
                 editor.Tick();
                 server.Kill();
                 editor.Tick();
                 editor.Tick();
                 EXPECT_TRUE(backend.IsDisplayDead());
                 editor.close();
             }
             setenv("DISPLAY", g_display.c_str(), 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.run(backend);
    }
}

TEST_F(X11Test, ClassHintAndDisplayScale)
{
    TestHost host(200, 120);
    SmokeEditor editor(200, 120);
    ASSERT_TRUE(editor.open(host.Parent()));
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(host.display, static_cast<Window>(editor.GetHandle()), &hint), 0);
    EXPECT_STREQ(hint.res_name, "QelVstEditor");
    EXPECT_STREQ(hint.res_class, GuiGetEditorClassName());
    EXPECT_EQ(std::string(hint.res_class).rfind("QelVstEditorClass_", 0), 0u);
    XFree(hint.res_name);
    XFree(hint.res_class);
    editor.close();

    // "Xft.dpi" / 96 of a server that has it, read through a short connection
    // when no window is open; a server without it answers nothing (0).
    PrivateServer server;
    ASSERT_FALSE(server.display.empty());
    setenv("DISPLAY", server.display.c_str(), 1);
    EXPECT_EQ(backend.GetDisplayScale(), 0.0f);
    Display* other = XOpenDisplay(server.display.c_str());
    ASSERT_NE(other, nullptr);
    const char resources[] = "Xft.dpi:\t144\n";
    XChangeProperty(other, DefaultRootWindow(other), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), sizeof resources - 1);
    XSync(other, False);
    EXPECT_FLOAT_EQ(backend.GetDisplayScale(), 1.5f);
    XCloseDisplay(other);
    setenv("DISPLAY", g_display.c_str(), 1);
}
