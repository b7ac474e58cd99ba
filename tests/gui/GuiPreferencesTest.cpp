#include "gui/GuiPreferences.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { env.Set("XDG_CONFIG_HOME", (env.root / "config").string()); }
    ScopedEnvironment env;
};

class CTestPreferences : public GuiPreferences, public GuiSharedInstance<CTestPreferences> {};
class COtherPreferences : public GuiPreferences, public GuiSharedInstance<COtherPreferences> {};

// A user of the singleton as the editors are: acquire on construction, release on destruction.
class PreferencesUser {
public:
    PreferencesUser() : prefs(GuiSharedInstance<CTestPreferences>::Acquire("com.example.halvo_test")) {}
    ~PreferencesUser() { GuiSharedInstance<CTestPreferences>::Release(); }
    CTestPreferences* prefs;
};

}  // namespace

TEST_F(PreferencesTest, OpenCreatesTheKeyFileAndValuesPersist)
{
    GuiPreferences prefs;
    ASSERT_TRUE(prefs.Open("com.example.halvo_test"));
    EXPECT_TRUE(fs::is_regular_file(env.root / "config/com.example.halvo_test.json"));
    EXPECT_EQ(prefs.GetInt("ViewScalingIndex", 2), 2);
    prefs.SetInt("ViewScalingIndex", 5);
    EXPECT_EQ(prefs.GetInt("ViewScalingIndex", 2), 5);

    GuiPreferences later;
    ASSERT_TRUE(later.Open("com.example.halvo_test"));
    EXPECT_EQ(later.GetInt("ViewScalingIndex", 2), 5);
    EXPECT_EQ(later.GetInt("Other", -3), -3);
}

TEST_F(PreferencesTest, ClosedOrFailedKeyGivesDefaultsAndIgnoresWrites)
{
    GuiPreferences prefs;
    EXPECT_EQ(prefs.GetInt("A", 9), 9);
    prefs.SetInt("A", 1);
    EXPECT_FALSE(prefs.Open("../escape"));
    EXPECT_FALSE(prefs.Open(""));
    EXPECT_FALSE(prefs.IsOpen());
    // A file in the way of the settings folder makes Open fail.
    std::ofstream(env.root / "config") << "not a folder";
    EXPECT_FALSE(prefs.Open("com.example.halvo_test"));
    EXPECT_EQ(prefs.GetInt("A", 9), 9);
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A view-size change rewrites the key's file; what the store does not read
// stays as it was.
TEST_F(PreferencesTest, ValuesTheStoreDoesNotReadSurviveAWrite)
{
    fs::create_directories(env.root / "config");
    std::ofstream(env.root / "config/k.json") << "{\"Skin\": \"Night\", \"ViewScalingIndex\": 1, \"Gain\": 1.5}";
    GuiPreferences prefs;
    ASSERT_TRUE(prefs.Open("k"));
    EXPECT_EQ(prefs.GetInt("Skin", 7), 7);
    prefs.SetInt("ViewScalingIndex", 4);
    EXPECT_EQ(prefs.GetInt("ViewScalingIndex", 0), 4);
    EXPECT_EQ(ReadText(env.root / "config/k.json"),
              "{\n  \"Skin\": \"Night\",\n  \"ViewScalingIndex\": 4,\n  \"Gain\": 1.5\n}\n");
}

// A file that cannot be read gives the defaults and is kept: the first write
// moves it aside (never over an earlier kept copy) and starts a new file.
TEST_F(PreferencesTest, DamagedFileIsKeptAsideWhenAValueIsWritten)
{
    fs::create_directories(env.root / "config");
    std::ofstream(env.root / "config/k.json.unreadable") << "kept before";
    const std::string damaged = "{ \"A\": 4, \"Skin\": \"Night\", broken";
    std::ofstream(env.root / "config/k.json") << damaged;
    GuiPreferences prefs;
    ASSERT_TRUE(prefs.Open("k"));
    EXPECT_EQ(prefs.GetInt("A", 1), 1);
    EXPECT_EQ(ReadText(env.root / "config/k.json"), damaged);  // reading changes nothing
    prefs.SetInt("B", 6);
    EXPECT_EQ(prefs.GetInt("B", 1), 6);
    EXPECT_EQ(ReadText(env.root / "config/k.json.unreadable"), "kept before");
    EXPECT_EQ(ReadText(env.root / "config/k.json.unreadable-2"), damaged);
    prefs.SetInt("B", 7);  // the new file reads: nothing more is moved
    EXPECT_FALSE(fs::exists(env.root / "config/k.json.unreadable-3"));
    EXPECT_EQ(ReadText(env.root / "config/k.json"), "{\n  \"B\": 7\n}\n");
    prefs.Close();
    EXPECT_EQ(prefs.GetInt("B", 1), 1);
}

TEST_F(PreferencesTest, SingletonIsSharedAndDeletedByTheLastRelease)
{
    {
        PreferencesUser first;
        ASSERT_NE(first.prefs, nullptr);
        EXPECT_TRUE(first.prefs->IsOpen());
        {
            PreferencesUser second;
            EXPECT_EQ(second.prefs, first.prefs);
            EXPECT_EQ(GuiSharedInstance<CTestPreferences>::GetUseCount(), 2);
            // Each type has its own instance and count.
            EXPECT_EQ(GuiSharedInstance<COtherPreferences>::GetInstance(), nullptr);
        }
        EXPECT_EQ(GuiSharedInstance<CTestPreferences>::GetInstance(), first.prefs);
        EXPECT_EQ(GuiSharedInstance<CTestPreferences>::GetUseCount(), 1);
    }
    EXPECT_EQ(GuiSharedInstance<CTestPreferences>::GetInstance(), nullptr);
    EXPECT_EQ(GuiSharedInstance<CTestPreferences>::GetUseCount(), 0);
    // A release without users changes nothing.
    GuiSharedInstance<CTestPreferences>::Release();
    EXPECT_EQ(GuiSharedInstance<CTestPreferences>::GetUseCount(), 0);
}
