#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pelm::platform;

TEST(PreferenceStore, ParsesIntegersAndSkipsOtherValues)
{
    auto values = ParsePreferenceText(
        R"({ "ViewScalingIndex": 5, "Neg": -7, "Big": 4294967295, "Float": 1.5, "Text": "x",)"
        R"( "List": [1, {"a": 2}], "Huge": 99999999999, "Esc\"aped": 3, "Flag": true })");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 4u);
    EXPECT_EQ(values->at("ViewScalingIndex"), 5);
    EXPECT_EQ(values->at("Neg"), -7);
    EXPECT_EQ(values->at("Big"), -1);  // a full 32-bit unsigned word reads back as its bits
    EXPECT_EQ(values->at("Esc\"aped"), 3);
}

TEST(PreferenceStore, RejectsTextThatIsNotOneObject)
{
    for (const char* text : {"", "[]", "{", "{\"a\" 1}", "{\"a\": 1,}", "{\"a\": 1} x", "{\"a\": \"unterminated}",
                             "{\"a\": -}", "\"\\u12\"", "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                                          "[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                                                          "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"})
        EXPECT_FALSE(ParsePreferenceText(text)) << text;
    EXPECT_TRUE(ParsePreferenceText(" {} \n"));
}

TEST(PreferenceStore, WriteReadRoundTripLeavesNoTemporaryFile)
{
    ScopedEnvironment env;
    const std::string path = (env.root / "key.json").string();
    PreferenceValues values {{"A", 1}, {"B\n", INT32_MIN}, {"C", INT32_MAX}};
    ASSERT_TRUE(WritePreferenceFile(path, values));
    EXPECT_EQ(ReadPreferenceFile(path), values);
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(env.root))
        ++files;
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(WritePreferenceFile((env.root / "missing/key.json").string(), values));
    EXPECT_FALSE(ReadPreferenceFile((env.root / "absent.json").string()));
}

TEST(PreferenceStore, KeyFileLivesInUserSettingsFolderAndNamesAreSafe)
{
    ScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", env.root.string());
    EXPECT_EQ(PreferenceFilePath("com.pelm.halvo_vst"), env.root.string() + "/com.pelm.halvo_vst.json");
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
        EXPECT_EQ(PreferenceFilePath(bad), "") << bad;
}
