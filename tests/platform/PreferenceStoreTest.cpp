/*
 * Tests the preference store. ParsePreferenceText reads one JSON object and keeps only members
 * whose value is an integer that fits in 32 bits. The document functions keep each member's
 * original text, so SetPreferenceInteger can rewrite one value while FormatPreferenceDocument
 * writes the others back unchanged. Files go through WritePreferenceFile, ReadPreferenceFile and
 * ReadPreferenceDocument, and PreferenceFilePath places them in the user settings folder.
 */
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace pelm::platform;

TEST(PreferenceStore, ParsesIntegersAndSkipsOtherValues)
{
    auto values = ParsePreferenceText(
        R"({ "ViewScalingIndex": 5, "Neg": -7, "Big": 4294967295, "Float": 1.5, "Text": "x",)"
        R"( "List": [1, {"a": 2}], "Huge": 99999999999, "Esc\"aped": 3, "Flag": true })");
    ASSERT_TRUE(values);
    // Of nine members, four survive: 5, −7, 4294967295 and the escaped name. The fraction, string,
    // array, boolean and 99999999999, which needs more than 32 bits, are skipped without failing
    // the parse.
    EXPECT_EQ(values->size(), 4u);
    EXPECT_EQ(values->at("ViewScalingIndex"), 5);
    EXPECT_EQ(values->at("Neg"), -7);
    EXPECT_EQ(values->at("Big"), -1);  // a full 32-bit unsigned word reads back as its bits
    // The name is stored unescaped, with a plain quote inside it.
    EXPECT_EQ(values->at("Esc\"aped"), 3);
}

TEST(PreferenceStore, RejectsTextThatIsNotOneObject)
{
    for (const char* text : {"", "[]", "{", "{\"a\" 1}", "{\"a\": 1,}", "{\"a\": 1} x", "{\"a\": \"unterminated}",
                             "{\"a\": -}", "\"\\u12\"", "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                                          "[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                                                          "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"})
        EXPECT_FALSE(ParsePreferenceText(text)) << text;
    // Whitespace around the object is allowed, and an empty object parses.
    EXPECT_TRUE(ParsePreferenceText(" {} \n"));
}

TEST(PreferenceStore, WriteReadRoundTripLeavesNoTemporaryFile)
{
    ScopedEnvironment env;
    const std::string path = (env.root / "key.json").string();
    // The newline inside "B\n" and both int32 limits must survive a write and a read back.
    PreferenceValues values {{"A", 1}, {"B\n", INT32_MIN}, {"C", INT32_MAX}};
    ASSERT_TRUE(WritePreferenceFile(path, values));
    EXPECT_EQ(ReadPreferenceFile(path), values);
    // Counts the folder's entries; one means the write left only key.json behind.
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(env.root))
        ++files;
    EXPECT_EQ(files, 1);
    // The write does not create a missing folder.
    EXPECT_FALSE(WritePreferenceFile((env.root / "missing/key.json").string(), values));
    EXPECT_FALSE(ReadPreferenceFile((env.root / "absent.json").string()));
}

// Setting one integer rewrites that member alone: every other member keeps
// the text it had (names with escapes, strings, fractions, numbers too wide,
// nested values), in file order.
TEST(PreferenceStore, SettingAnIntegerKeepsEveryOtherMemberAsItWas)
{
    const std::string text = "{\"Theme\": \"dark \\u00e4\",\n\"Ratio\":1.5, \"Huge\": 99999999999,"
                             " \"Big\": 4294967295, \"L\\u00e4nge\": [1, {\"a\": null}],"
                             " \"ViewScalingIndex\": 2, \"ViewScalingIndex\": \"x\", \"Flag\": true}";
    auto document = ParsePreferenceDocument(text);
    ASSERT_TRUE(document);
    // The string duplicate of ViewScalingIndex adds nothing, and "Big" reads as −1, as in the
    // parse test.
    EXPECT_EQ(IntegerValues(*document), (PreferenceValues {{"Big", -1}, {"ViewScalingIndex", 2}}));
    // The ViewScalingIndex holding 2 becomes 5, and the later duplicate holding "x" is absent from
    // the output. "New" is not yet in the document, so it is appended after the last member.
    SetPreferenceInteger(*document, "ViewScalingIndex", 5);
    SetPreferenceInteger(*document, "New", -3);
    // Each member goes on its own line with two spaces of indent and ": " after the name, and the
    // text ends with a newline. Nested values stay on one line as they were, so "Ratio":1.5 only
    // gains a space.
    EXPECT_EQ(FormatPreferenceDocument(*document),
              "{\n  \"Theme\": \"dark \\u00e4\",\n  \"Ratio\": 1.5,\n  \"Huge\": 99999999999,\n"
              "  \"Big\": 4294967295,\n  \"L\\u00e4nge\": [1, {\"a\": null}],\n  \"ViewScalingIndex\": 5,\n"
              "  \"Flag\": true,\n  \"New\": -3\n}\n");
}

TEST(PreferenceStore, FileStatesTellMissingFromUnreadable)
{
    ScopedEnvironment env;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> build;
        PreferenceFileState state;
        size_t members;
    };
    auto text = [](const char* content) {
        return [content](const std::filesystem::path& path) { std::ofstream(path, std::ios::binary) << content; };
    };
    // Empty and blank files read as an empty object, not as unreadable. A top-level array or a
    // folder at the path is Unreadable rather than Missing.
    const Case cases[] = {
        {"Missing", [](const std::filesystem::path&) {}, PreferenceFileState::Missing, 0},
        {"Empty", text(""), PreferenceFileState::Read, 0},
        {"Blank", text(" \r\n"), PreferenceFileState::Read, 0},
        {"Object", text("{\"A\": \"x\"}"), PreferenceFileState::Read, 1},
        {"Broken", text("{\"A\": 4, broken"), PreferenceFileState::Unreadable, 0},
        {"Array", text("[1]"), PreferenceFileState::Unreadable, 0},
        {"Folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
         PreferenceFileState::Unreadable, 0},
    };
    for (const Case& c : cases) {
        const auto path = env.root / c.name;
        c.build(path);
        // Starts with one stale member, so the count below shows that every read replaces the
        // document, leaving it empty after a missing or failed read.
        PreferenceDocument document {{"stale", "\"stale\"", "1", 1}};
        EXPECT_EQ(ReadPreferenceDocument(path.string(), document), c.state) << c.name;
        EXPECT_EQ(document.size(), c.members) << c.name;
    }
}

TEST(PreferenceStore, KeyFileLivesInUserSettingsFolderAndNamesAreSafe)
{
    ScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", env.root.string());
    // The file name is the key plus ".json", placed directly in XDG_CONFIG_HOME.
    EXPECT_EQ(PreferenceFilePath("com.pelm.halvo_vst"), env.root.string() + "/com.pelm.halvo_vst.json");
    // Empty and dot names, and any name containing a slash, would name the settings folder, its
    // parent or a path elsewhere, so they give "".
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
        EXPECT_EQ(PreferenceFilePath(bad), "") << bad;
}
