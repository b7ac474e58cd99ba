/*
 * Tests of the platform layer under the GUI framework: message boxes, byte swapping, processor
 * feature bits, the instance handle, resource lookups and the millisecond clock. The message box
 * tests run against an in-memory backend that records each request and answers from a script. That
 * lets the codes GuiMessageBox returns be checked against each answer the backend can give. The
 * other tests call the functions directly and check what they return or leave behind.
 */
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"

#include "platform/MessageBoxBackend.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

using pelm::platform::MessageBoxAnswer;
using pelm::platform::MessageBoxButtons;
using pelm::platform::MessageBoxIcon;

namespace {

// Installs the in-memory message box backend before each test and puts back whichever backend was
// there after it, so no test leaves its recorder installed for the next.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { previous = pelm::platform::SetMessageBoxBackend(&backend); }
    void TearDown() override { pelm::platform::SetMessageBoxBackend(previous); }
    pelm::platform::MemoryMessageBoxBackend backend;
    pelm::platform::MessageBoxBackend* previous = nullptr;
};

}  // namespace

TEST_F(MessageBoxTest, ButtonsAndIconCodes)
{
    // buttons and icon are the integer codes passed in; shown and shownIcon are what the backend
    // must be asked to show. Codes 2 and 4 give Yes/No with the error icon, and codes out of range
    // (7 and 9) fall back to OK with no icon.
    struct Case { int32_t buttons, icon; MessageBoxButtons shown; MessageBoxIcon shownIcon; };
    const Case cases[] = {
        {0, 0, MessageBoxButtons::Ok, MessageBoxIcon::None},
        {1, 2, MessageBoxButtons::OkCancel, MessageBoxIcon::Information},
        {2, 4, MessageBoxButtons::YesNo, MessageBoxIcon::Error},
        {2, 3, MessageBoxButtons::Ok, MessageBoxIcon::Warning},  // a warning offers OK alone
        {7, 9, MessageBoxButtons::Ok, MessageBoxIcon::None},
    };
    for (const Case& c : cases) {
        // Cleared on each pass so that the one request checked below is the one this call made.
        backend.requests.clear();
        backend.Script(MessageBoxAnswer::Ok);
        EXPECT_EQ(GuiMessageBox("text", "caption", c.buttons, c.icon), 1);
        ASSERT_EQ(backend.requests.size(), 1u);
        EXPECT_EQ(backend.requests[0].buttons, c.shown) << c.buttons << "/" << c.icon;
        EXPECT_EQ(backend.requests[0].icon, c.shownIcon) << c.buttons << "/" << c.icon;
        EXPECT_EQ(backend.requests[0].text, "text");
        EXPECT_EQ(backend.requests[0].caption, "caption");
        EXPECT_EQ(backend.requests[0].owner, nullptr);
    }
}

TEST_F(MessageBoxTest, AnswerCodes)
{
    // OK and Yes map to 1; Cancel, No and a box that was never shown map to 2; every other answer
    // maps to -1.
    const std::pair<MessageBoxAnswer, int32_t> cases[] = {
        {MessageBoxAnswer::Ok, 1},      {MessageBoxAnswer::Yes, 1},      {MessageBoxAnswer::Cancel, 2},
        {MessageBoxAnswer::No, 2},      {MessageBoxAnswer::NotShown, 2}, {MessageBoxAnswer::Abort, -1},
        {MessageBoxAnswer::Retry, -1},  {MessageBoxAnswer::Ignore, -1},  {MessageBoxAnswer::TryAgain, -1},
        {MessageBoxAnswer::Continue, -1},
    };
    for (auto [answer, code] : cases) {
        backend.Script(answer);
        EXPECT_EQ(GuiMessageBox("t", "c", 1, 0), code) << static_cast<int>(answer);
    }
}

TEST_F(MessageBoxTest, OwnedBoxCarriesItsWindow)
{
    GuiWindow window;  // no window-system window: id 0
    backend.Script(MessageBoxAnswer::Yes);
    EXPECT_EQ(GuiMessageBoxOwned("t", "c", &window, 2, 0), 1);
    EXPECT_EQ(backend.requests.back().owner, &window);
    EXPECT_EQ(backend.requests.back().ownerWindow, 0u);
    // A null text and caption reach the backend as empty strings, and no owner is recorded.
    EXPECT_EQ(GuiMessageBoxOwned(nullptr, nullptr, nullptr, 0, 0), 2);
    EXPECT_EQ(backend.requests.back().owner, nullptr);
    EXPECT_EQ(backend.requests.back().text, "");
}

TEST(GuiMessageBoxDefault, WithoutBackendAnswersNotShown)
{
    // With no backend installed, the box text must still reach stderr, and the call counts as not
    // shown (2).
    testing::internal::CaptureStderr();
    EXPECT_EQ(GuiMessageBox("Failed to load a bank file.", "Halvo", 0, 4), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load a bank file."), std::string::npos);
}

TEST(GuiSwapBytes, SingleAndArrays)
{
    uint32_t value = 0x11223344;
    GuiSwapBytes32(&value);
    EXPECT_EQ(value, 0x44332211u);
    uint32_t values[10];
    for (uint32_t i = 0; i < 10; ++i)
        values[i] = 0x01020300u + i;
    // Counts of 0 and -1 must leave the array untouched.
    GuiSwapBytes32Array(values, 0);
    GuiSwapBytes32Array(values, -1);
    EXPECT_EQ(values[0], 0x01020300u);
    // Nine of the ten values are swapped, so 0x01020305 becomes 0x05030201; the tenth keeps its
    // byte order.
    GuiSwapBytes32Array(values, 9);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], (i << 24) | 0x00030201u);
    EXPECT_EQ(values[9], 0x01020309u);
}

TEST(GuiCpuFeatures, AnswersTheDefinedBitsOnly)
{
    uint32_t bits = GuiGetCpuFeatures();
    // Only the bits 1, 4, 8 and 64 may ever be set.
    EXPECT_EQ(bits & ~(1u | 4u | 8u | 64u), 0u);
#if defined(__x86_64__)
    // Every x86-64 processor has MMX, SSE and SSE2.
    EXPECT_EQ(bits & 13u, 13u);
    // When the compiler's builtin reports SSE3, all four defined bits (77) must be set.
    if (__builtin_cpu_supports("sse3")) {
        EXPECT_EQ(bits, 77u);
    }
#endif
    // A second call must give the same bits, and the cache must read 1 afterwards.
    EXPECT_EQ(GuiGetCpuFeatures(), bits);
    EXPECT_EQ(GuiGetCpuFeatureCache(), 1u);
}

TEST(GuiInstanceHandle, KeepsWhatWasSet)
{
    int module = 0;
    GuiSetInstanceHandle(&module);
    EXPECT_EQ(GuiGetInstanceHandle(), &module);
    GuiSetInstanceHandle(nullptr);
    EXPECT_EQ(GuiGetInstanceHandle(), nullptr);
}

TEST(GuiResources, IntegerIdsAndNamedLookups)
{
    GuiResourceHandle bank = GuiLoadResource("afxb", 3);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(GuiSizeofResource(bank), 4u);
    // The name matches in another case, and the bytes are the resource's own; an unknown name with
    // the same id finds nothing.
    EXPECT_EQ(std::memcmp(GuiLockResource(bank), "AFXB", 4), 0);
    EXPECT_EQ(GuiLoadResource("AFxP", 3), nullptr);
    EXPECT_EQ(GuiLockResource(nullptr), nullptr);
    EXPECT_EQ(GuiSizeofResource(nullptr), 0u);

    // Named lookups find nothing until an override is registered. After that, a lowercase type and
    // name still find it, so the match ignores case. Clearing the overrides at the end keeps them
    // away from later tests.
    EXPECT_EQ(GuiLoadNamedResource("PNG", "KNOB_2X"), nullptr);
    pelm::platform::OverrideResource("PNG", "KNOB_2X", {1, 2});
    GuiResourceHandle knob = GuiLoadNamedResource("png", "knob_2x");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(GuiSizeofResource(knob), 2u);
    pelm::platform::ClearResourceOverrides();
}

TEST(GuiTime, MonotonicMilliseconds)
{
    uint32_t first = timeGetTime();
    uint32_t second = timeGetTime();
    // Unsigned subtraction keeps the difference small even if the counter wraps between the two
    // reads.
    EXPECT_LE(second - first, 1000u);
    // This call is only run; its output is not checked.
    GuiTrace("GuiTest::Trace - %s", "ignored");
}
