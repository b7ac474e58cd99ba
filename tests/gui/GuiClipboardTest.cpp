/*
 * Exercises GuiClipboard's rules: it registers formats by name, round-trips text and raw blocks,
 * copies no more than the caller asks for, empties the clipboard, and lets only one holder open it
 * across threads. The ClipboardTest fixture opens and empties the clipboard before each test and
 * closes it afterwards. Each TEST_F body therefore starts holding an open clipboard with no
 * formats on it. A body that closes the clipboard must reopen it before returning, so that
 * TearDown's Close pairs with an Open.
 */
#include "gui/GuiClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened with no owner window. If this or the Empty fails, the fatal assertion skips the
        // body, so no test runs against a clipboard it does not hold.
        ASSERT_TRUE(clipboard.Open(nullptr));
        ASSERT_TRUE(clipboard.Empty());
    }
    void TearDown() override { clipboard.Close(); }
    GuiClipboard clipboard;
};

}  // namespace

TEST(GuiClipboardFormats, RegisteredByNameFromC000)
{
    // The id is registered through the platform call directly, then looked up through the wrapper
    // with different letter case. Both must give the same id at or above 0xC000, so names
    // differing only in case share one format.
    uint32_t program = RegisterClipboardFormatA("HLVP-test");
    EXPECT_GE(program, 0xC000u);
    EXPECT_EQ(GuiRegisterClipboardFormat("hlvp-TEST"), program);
    uint32_t other = GuiRegisterClipboardFormat("Zq4B-test");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, program);
    // An empty or null name registers nothing and yields 0, the format number SetData refuses at
    // the end of MissingFormatAndEmptyingFail.
    EXPECT_EQ(GuiRegisterClipboardFormat(""), 0u);
    EXPECT_EQ(GuiRegisterClipboardFormat(nullptr), 0u);
}

TEST_F(ClipboardTest, TextRoundTripKeepsTheTerminatingZero)
{
    ASSERT_TRUE(clipboard.SetText("abc"));
    EXPECT_TRUE(clipboard.IsFormatAvailable(kGuiClipboardText));
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The buffer is pre-filled with 'x', so the zero checked in byte 3 must come from the stored
    // text, not from the buffer.
    ASSERT_TRUE(clipboard.GetText(buffer, 4));
    EXPECT_EQ(std::memcmp(buffer, "abc\0", 4), 0);
}

TEST_F(ClipboardTest, EmptyStringStoresOneZeroByte)
{
    // SetText stores the terminating zero, so "" becomes a one-byte block: GetText into 4 bytes
    // writes only buffer[0] and leaves buffer[1] as 'x'.
    ASSERT_TRUE(clipboard.SetText(""));
    char buffer[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(clipboard.GetText(buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

TEST_F(ClipboardTest, ReadingMoreThanStoredCopiesOnlyTheBlock)
{
    const uint32_t format = GuiRegisterClipboardFormat("HLVP-test");
    const uint8_t block[3] = {1, 2, 3};
    ASSERT_TRUE(clipboard.SetData(format, block, sizeof block));
    uint8_t buffer[2745];
    std::memset(buffer, 0xAA, sizeof buffer);
    // Three bytes are stored and far more are asked for; GetData still succeeds and copies
    // min(stored, asked) = 3 bytes, so buffer[3] keeps the 0xAA fill.
    ASSERT_TRUE(clipboard.GetData(format, buffer, sizeof buffer));
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(buffer[3], 0xAA);
    // Asking fewer bytes copies fewer.
    std::memset(buffer, 0, sizeof buffer);
    ASSERT_TRUE(clipboard.GetData(format, buffer, 1));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 0);
}

TEST_F(ClipboardTest, MissingFormatAndEmptyingFail)
{
    const uint32_t format = GuiRegisterClipboardFormat("Zq4P-test");
    uint8_t byte = 0;
    EXPECT_FALSE(clipboard.GetData(format, &byte, 1));
    // A zero-length block still makes the format available, and a one-byte read of it succeeds.
    ASSERT_TRUE(clipboard.SetData(format, nullptr, 0));
    EXPECT_TRUE(clipboard.IsFormatAvailable(format));
    EXPECT_TRUE(clipboard.GetData(format, &byte, 1));
    ASSERT_TRUE(clipboard.Empty());
    EXPECT_FALSE(clipboard.IsFormatAvailable(format));
    EXPECT_FALSE(clipboard.SetData(0, &byte, 1));
}

TEST_F(ClipboardTest, AnotherThreadCannotUseItWhileOpen)
{
    bool opened = true, set = true;
    // While the fixture holds the clipboard open, a GuiClipboard on another thread can neither
    // open it nor set text without opening.
    std::thread([&] {
        GuiClipboard other;
        opened = other.Open(nullptr);
        set = other.SetText("intruder");
    }).join();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(set);
    // Closed, the data stays for the next user.
    ASSERT_TRUE(clipboard.SetText("kept"));
    ASSERT_TRUE(clipboard.Close());
    // Once closed, Empty fails because this object no longer holds the clipboard, yet the text
    // stays for the other thread to read.
    EXPECT_FALSE(clipboard.Empty());
    char buffer[8] = {};
    std::thread([&] {
        GuiClipboard other;
        opened = other.Open(nullptr) && other.GetText(buffer, sizeof buffer) && other.Close();
    }).join();
    EXPECT_TRUE(opened);
    EXPECT_STREQ(buffer, "kept");
    // Reopened so that TearDown's Close has an open clipboard to close.
    ASSERT_TRUE(clipboard.Open(nullptr));
}
