// The clipboard shared between two processes through the X11 CLIPBOARD
// selection under Xvfb. The second process is this test program again, run
// in helper mode: it copies what it is told, says "ready" and serves the
// selection until its input closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/GuiClipboard.h"
#include "platform/x11/ClipboardBridge.h"
#include "x11/X11TestRig.h"

namespace {

const std::string kText = "Halvo \xFC text";  // Latin-1, as the framework's strings are

std::vector<uint8_t> ProgramBlock()
{
    std::vector<uint8_t> block(2745);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    return block;
}

bool Copy(const std::string& what)
{
    GuiClipboard clipboard;
    if (!clipboard.Open(nullptr) || !clipboard.Empty())
        return false;
    bool set = false;
    if (what == "text") {
        set = clipboard.SetText(kText);
    } else {
        const auto block = ProgramBlock();
        set = clipboard.SetData(GuiRegisterClipboardFormat("HLVP"), block.data(), static_cast<uint32_t>(block.size()));
    }
    return clipboard.Close() && set;
}

// Helper mode: runs before the tests and never returns.
const bool g_helper = [] {
    const char* what = std::getenv("HALVO_CLIPBOARD_HELPER");
    if (!what)
        return false;
    auto* bridge = new pelm::platform::X11ClipboardBridge;
    pelm::platform::SetClipboardSelection(bridge);
    const bool copied = Copy(what) && bridge->OwnsSelection();
    std::printf("%s\n", copied ? "ready" : "failed");
    std::fflush(stdout);
    char buffer[16];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    bridge->Stop();
    _exit(0);
}();

// The other process, copying `what`.
class OtherProcess : public x11test::HelperProcess {
public:
    explicit OtherProcess(const std::string& what) : HelperProcess("HALVO_CLIPBOARD_HELPER=" + what, {}) {}
};

class X11ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { previous = pelm::platform::SetClipboardSelection(&bridge); }
    void TearDown() override
    {
        pelm::platform::SetClipboardSelection(previous);
        bridge.Stop();
    }
    pelm::platform::X11ClipboardBridge bridge;
    pelm::platform::ClipboardSelection* previous = nullptr;
    GuiClipboard clipboard;
};

}  // namespace

TEST(ClipboardText, Latin1AndUtf8BothWays)
{
    const std::vector<uint8_t> block {'a', 0xFC, 'b', 0, 'x'};
    EXPECT_EQ(pelm::platform::ClipboardTextToUtf8(block), (std::vector<uint8_t> {'a', 0xC3, 0xBC, 'b'}));
    // A character beyond Latin-1 (the euro sign) and a broken sequence become '?'.
    const std::vector<uint8_t> utf8 {'a', 0xC3, 0xBC, 0xE2, 0x82, 0xAC, 0xC3};
    EXPECT_EQ(pelm::platform::ClipboardTextFromUtf8(utf8), (std::vector<uint8_t> {'a', 0xFC, '?', '?', 0}));
}

TEST_F(X11ClipboardTest, TextCopiedInAnotherProcessIsPastedHereAndOursComesBackAfterIt)
{
    // Our own copy first: we own the selection.
    ASSERT_TRUE(clipboard.Open(nullptr));
    ASSERT_TRUE(clipboard.Empty());
    ASSERT_TRUE(clipboard.SetText("mine"));
    ASSERT_TRUE(clipboard.Close());
    EXPECT_TRUE(bridge.OwnsSelection());

    OtherProcess other("text");
    ASSERT_TRUE(other.Ready());
    EXPECT_FALSE(bridge.OwnsSelection());
    char buffer[64] = {};
    ASSERT_TRUE(clipboard.Open(nullptr));
    EXPECT_TRUE(clipboard.IsFormatAvailable(kGuiClipboardText));
    EXPECT_TRUE(clipboard.GetText(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), kText);
    ASSERT_TRUE(clipboard.Close());

    // The other program goes: losing the selection dropped nothing here.
    other.Finish();
    std::memset(buffer, 0, sizeof buffer);
    ASSERT_TRUE(clipboard.Open(nullptr));
    EXPECT_TRUE(clipboard.GetText(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "mine");
    ASSERT_TRUE(clipboard.Close());
}

TEST_F(X11ClipboardTest, AProgramBlockOfAnotherProcessEnablesPasteAndPastesWhole)
{
    const uint32_t program = GuiRegisterClipboardFormat("HLVP");
    ASSERT_TRUE(clipboard.Open(nullptr));
    ASSERT_TRUE(clipboard.Empty());
    ASSERT_TRUE(clipboard.SetText("mine"));
    ASSERT_TRUE(clipboard.Close());
    EXPECT_FALSE(clipboard.IsFormatAvailable(program));

    OtherProcess other("program");
    ASSERT_TRUE(other.Ready());
    ASSERT_TRUE(clipboard.Open(nullptr));
    EXPECT_TRUE(clipboard.IsFormatAvailable(program));
    // The other program holds no text: its answer stands over our store.
    EXPECT_FALSE(clipboard.IsFormatAvailable(kGuiClipboardText));
    std::vector<uint8_t> pasted(2745);
    EXPECT_TRUE(clipboard.GetData(program, pasted.data(), static_cast<uint32_t>(pasted.size())));
    EXPECT_EQ(pasted, ProgramBlock());
    ASSERT_TRUE(clipboard.Close());
}

TEST_F(X11ClipboardTest, WithoutADisplayOnlyTheProcessStoreIsUsed)
{
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    ASSERT_TRUE(clipboard.Open(nullptr));
    ASSERT_TRUE(clipboard.Empty());
    ASSERT_TRUE(clipboard.SetText("local"));
    ASSERT_TRUE(clipboard.Close());
    char buffer[16] = {};
    ASSERT_TRUE(clipboard.Open(nullptr));
    EXPECT_TRUE(clipboard.IsFormatAvailable(kGuiClipboardText));
    EXPECT_TRUE(clipboard.GetText(buffer, sizeof buffer));
    ASSERT_TRUE(clipboard.Close());
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_STREQ(buffer, "local");
    EXPECT_FALSE(bridge.IsRunning());
}
