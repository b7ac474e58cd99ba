// Message boxes on the desktop under Xvfb: the framework's message box call
// owned by a window in a test host, answered by XTest keys and clicks.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"
#include "platform/x11/MessageBoxWindow.h"
#include "platform/x11/X11WindowBackend.h"
#include "x11/X11TestRig.h"

#include <X11/keysym.h>

using pelm::platform::MenuBox;
using pelm::platform::MessageBoxAnswer;
using pelm::platform::MessageBoxButtons;

namespace {

// Installs the X11 window and message box back-ends and puts a window at (20, 20) to (480, 340) in
// a 500 x 360 host, which the centring test depends on.
class X11MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBackend = pelm::platform::SetWindowBackend(&backend);
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
        host = std::make_unique<x11test::TestHost>(500, 360);
        ASSERT_NE(host->display, nullptr);
        ASSERT_TRUE(window.CreateIn(static_cast<uintptr_t>(host->window), GuiRect {20, 20, 480, 340}));
    }
    void TearDown() override
    {
        window.DestroyHandle();
        host.reset();
        pelm::platform::SetMessageBoxBackend(previousBoxes);
        pelm::platform::SetWindowBackend(previousBackend);
    }

    // Shows a box owned by the window on another thread and waits until it is up.
    std::future<int32_t> Open(int32_t buttons, int32_t icon, const char* text = "The file could not be read.")
    {
        // The box call blocks until it is answered, so it runs on its own thread while this one
        // sends the input.
        auto result = std::async(std::launch::async, [this, buttons, icon, text] {
            return GuiMessageBoxOwned(text, "Halvo", &window, buttons, icon);
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!boxes.IsShowing() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // An EXPECT rather than an ASSERT, because the function has to return the future either
        // way.
        EXPECT_TRUE(boxes.IsShowing());
        return result;
    }
    // Top-level windows from the bottom up.
    std::vector<Window> Stacking()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(host->display, DefaultRootWindow(host->display), &root, &parent, &children, &count);
        std::vector<Window> order(children, children + count);
        if (children)
            XFree(children);
        return order;
    }
    bool IsAbove(Window upper, Window lower)
    {
        const auto order = Stacking();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        // False whenever either window is not a top-level child of the root.
        return u != order.end() && l != order.end() && u > l;
    }

    pelm::platform::X11WindowBackend backend;
    pelm::platform::WindowBackend* previousBackend = nullptr;
    pelm::platform::X11MessageBoxBackend boxes;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
    std::unique_ptr<x11test::TestHost> host;
    GuiWindow window;
};

}  // namespace

TEST(MessageBoxLayoutTest, ButtonsAnswersAndWrapping)
{
    // For each button set: the answers of its buttons from left to right, and the answer Escape
    // gives.
    struct Case {
        MessageBoxButtons buttons;
        std::vector<MessageBoxAnswer> answers;
        MessageBoxAnswer cancel;
    };
    const Case cases[] = {
        {MessageBoxButtons::Ok, {MessageBoxAnswer::Ok}, MessageBoxAnswer::Ok},
        {MessageBoxButtons::OkCancel, {MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel}, MessageBoxAnswer::Cancel},
        {MessageBoxButtons::YesNo, {MessageBoxAnswer::Yes, MessageBoxAnswer::No}, MessageBoxAnswer::No},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pelm::platform::MessageBoxButtonAnswers(c.buttons), c.answers);
        EXPECT_EQ(pelm::platform::MessageBoxCancelAnswer(c.buttons), c.cancel);
    }
    // 10 pixels a character: 380 pixels hold 38; a long text wraps at words,
    // an unbroken word is cut, line breaks are kept.
    pelm::platform::MessageBoxRequest request;
    // The first line is 41 characters, or 410 pixels, which is over 380, so it wraps at the space;
    // the 50 c's have no space and are cut into 38 and 12.
    request.text = std::string(20, 'a') + " " + std::string(20, 'b') + "\n" + std::string(50, 'c');
    request.buttons = MessageBoxButtons::YesNo;
    // Scale 1.0 with a measure of 10 pixels for each character.
    const auto layout = pelm::platform::LayoutMessageBox(
        request, 1.0f, [](const std::string& text) { return 10.0f * static_cast<float>(text.size()); });
    EXPECT_EQ(layout.lines, (std::vector<std::string> {std::string(20, 'a'), std::string(20, 'b'), std::string(38, 'c'),
                                                       std::string(12, 'c')}));
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_LT(layout.buttons[0].x + layout.buttons[0].width, layout.buttons[1].x);
    EXPECT_LE(layout.buttons[1].x + layout.buttons[1].width, layout.width);
    // The buttons sit below all four text lines.
    EXPECT_GE(layout.buttons[0].y, layout.textY + 4 * layout.lineHeight);
}

TEST_F(X11MessageBoxTest, EnterAnswersTheFirstButtonAndEscapeCancelOrNo)
{
    struct Case {
        int32_t buttons;
        KeySym key;
        int32_t answer;
    };
    // The answers are 1 for the first button and 2 for the second; with a single OK button, Escape
    // also answers 1.
    const Case cases[] = {
        {1, XK_Return, 1},  // OK
        {1, XK_Escape, 2},  // Cancel
        {2, XK_Return, 1},  // Yes
        {2, XK_Escape, 2},  // No
        {0, XK_Escape, 1},  // OK alone: Escape is OK
    };
    for (const Case& c : cases) {
        auto result = Open(c.buttons, 0);
        host->Key(c.key);
        // On a failure, the case's buttons and key are printed.
        EXPECT_EQ(result.get(), c.answer) << c.buttons << " " << c.key;
        EXPECT_FALSE(boxes.IsShowing());
    }
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(X11MessageBoxTest, TheBoxSitsOverItsOwnerStaysAboveItAndAnswersClicks)
{
    auto result = Open(2, 4, "Failed to load the cable layer. The editor goes on without it.");
    MenuBox box;
    ASSERT_TRUE(boxes.GetScreenBox(&box));
    // Centred over the owner window (460 x 320 at screen (20, 20)).
    EXPECT_NEAR(box.x + box.width / 2, 20 + 230, 1);
    EXPECT_NEAR(box.y + box.height / 2, 20 + 160, 1);
    const Window boxWindow = boxes.GetWindow();
    EXPECT_TRUE(IsAbove(boxWindow, host->window));
    // The host raises its window: the box comes back on top.
    XRaiseWindow(host->display, host->window);
    XSync(host->display, False);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsAbove(boxWindow, host->window) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(IsAbove(boxWindow, host->window));

    // The picture: what a user sees.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    host->SaveScreenArea(box.x, box.y, box.width, box.height, "x11_message_box.png");

    // A click on "No".
    MenuBox no;
    // Button 1 is No, which answers 2.
    ASSERT_TRUE(boxes.GetButtonScreenBox(1, &no));
    host->Click(no.x + no.width / 2, no.y + no.height / 2);
    EXPECT_EQ(result.get(), 2);
}

TEST_F(X11MessageBoxTest, WithoutADisplayTheTextGoesToStderr)
{
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    // With no display the call still answers: one OK button gives 2 here, and the text is printed
    // as "title: text".
    EXPECT_EQ(GuiMessageBox("No display here.", "Halvo Error", 1, 0), 2);
    const std::string printed = testing::internal::GetCapturedStderr();
    // DISPLAY is put back before the check, so the later tests have it again.
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_NE(printed.find("Halvo Error: No display here."), std::string::npos);
}
