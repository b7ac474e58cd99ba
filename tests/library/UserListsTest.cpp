/*
 * Tests the two JSON user lists, favourites and program-change slots, from three sides: the
 * writer's exact CRLF layout, the parser that filters their elements, and the file replace that
 * creates the folder and keeps links. The fixture tests then drive HalvoBrowserDatasource. An
 * instance reads both files when it is built. It writes them only after an edit, either when it is
 * destroyed or before the rescan in Reload. GetIdList(1) holds the favourites in order, and
 * GetIdList(2) holds 128 program-change slots where -1 marks an empty one. Files that cannot be
 * read are copied aside only when an edit is saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "LibraryFixture.h"
#include "library/UserListFiles.h"

using namespace pelm::synth;
using pelm::synth::halvo::HalvoBrowserDatasource;
using ::halvo::test::LibraryFixture;
using ::halvo::test::Sandbox;
namespace fs = std::filesystem;

namespace {

// Builds one object as FormatUserList lays it out: two-space indent, four-space fields, CRLF line
// ends, and keys in the order index, patch, path. The path goes in without escaping, so only plain
// ASCII paths with no quotes or backslashes compare equal.
std::string Entry(int index, int patch, const std::string& path) {
    return "  {\r\n    \"index\": " + std::to_string(index) + ",\r\n    \"patch\": " + std::to_string(patch) +
           ",\r\n    \"path\": \"" + path + "\"\r\n  }";
}

// Wraps entries the way the writer does. An empty vector gives "[]" with no line breaks, matching
// FormatUserList({}). Two entries give "[\r\n" + e0 + ",\r\n" + e1 + "\r\n]".
std::string ListText(const std::vector<std::string>& entries) {
    if (entries.empty()) {
        return "[]";
    }
    std::string text = "[\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only the last entry goes without a comma.
        text += entries[i] + (i + 1 < entries.size() ? ",\r\n" : "\r\n");
    }
    return text + "]";
}

// Reads and writes the fixture's two list files as raw text, so a test can plant exact bytes,
// including damaged ones.
class UserListsTest : public LibraryFixture {
protected:
    std::string ReadFavorites() const { return Sandbox::ReadText(FavoritesFile()); }
    std::string ReadProgramChanges() const { return Sandbox::ReadText(ProgramChangeFile()); }
    void WriteFavorites(const std::string& text) const { Place(FavoritesFile(), {text.begin(), text.end()}); }
    void WriteProgramChanges(const std::string& text) const { Place(ProgramChangeFile(), {text.begin(), text.end()}); }
};

TEST(UserListFiles, ExactLayoutOfTheWriter) {
    EXPECT_EQ(FormatUserList({{0, 1, "/a/b.fxp"}}),
              "[\r\n  {\r\n    \"index\": 0,\r\n    \"patch\": 1,\r\n    \"path\": \"/a/b.fxp\"\r\n  }\r\n]");
    // An empty list is the only case without the CRLF layout.
    EXPECT_EQ(FormatUserList({}), "[]");
    // The second entry keeps index 3 as given, so the writer copies indexes rather than
    // renumbering them.
    EXPECT_EQ(FormatUserList({{0, 1, "/x"}, {3, 2, "/y"}}), ListText({Entry(0, 1, "/x"), Entry(3, 2, "/y")}));
}

TEST(UserListFiles, ParserKeepsObjectsAndValidSlots) {
    const std::string text = R"([
        {"index": 5, "patch": 0, "path": "/p5"},
        {"index": 300, "path": "/p300"},
        {"index": -1, "path": "/pm1"},
        {"index": "x", "path": "/px"},
        {"index": 2.5, "path": "/p2.5"},
        {"index": 7.0, "path": "/p7"},
        {"path": "/noindex"},
        {"index": 127},
        "not an object", 12, [1, 2], null
    ])";
    // With true, an index must be an integer from 0 to 127: 300, -1, "x" and 2.5 are dropped while
    // 7.0 reads as 7. An object with no index is dropped, but one with no path is kept with an
    // empty path. That leaves 5, 7 and 127.
    const std::vector<UserListEntry> slots = ParseUserList(text, true);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].index, 5);
    EXPECT_EQ(slots[0].path, "/p5");
    EXPECT_EQ(slots[1].index, 7);
    EXPECT_EQ(slots[2].index, 127);
    EXPECT_EQ(slots[2].path, "");

    // The array has twelve elements: four are not objects and are skipped either way, which leaves
    // eight.
    EXPECT_EQ(ParseUserList(text, false).size(), 8u);  // every object, index unread

    // The inputs are empty text, a lone brace, a single object, a bare number, an unclosed array
    // and two stray bytes. None of them is an array, so each gives nothing under either flag.
    for (const char* bad : {"", "{", "{\"index\": 1, \"path\": \"/a\"}", "42", "[1, 2", "\xEF\xBB"}) {
        EXPECT_TRUE(ParseUserList(bad, true).empty()) << bad;
        EXPECT_TRUE(ParseUserList(bad, false).empty()) << bad;
    }
}

TEST(UserListFiles, ReplaceLeavesNoTemporaryFileAndFailsWithoutAFolder) {
    Sandbox sandbox;
    const fs::path target = sandbox.Root() / "Settings" / "Favorite.json";
    // The Settings folder does not exist yet, so the replace must create it.
    ASSERT_TRUE(ReplaceUserListFile(target.string(), "[]"));
    ASSERT_TRUE(ReplaceUserListFile(target.string(), "[1]"));
    EXPECT_EQ(Sandbox::ReadText(target), "[1]");
    // A single entry in the folder shows that no temporary file is left behind after two replaces.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // A file where the folder should be: the write fails and changes nothing.
    sandbox.WriteText("Blocked", "keep");
    // The parent path is an ordinary file, so the folder cannot be made. The call returns false
    // and leaves that file's text as it was.
    EXPECT_FALSE(ReplaceUserListFile((sandbox.Root() / "Blocked" / "Favorite.json").string(), "[]"));
    EXPECT_EQ(Sandbox::ReadText(sandbox.Root() / "Blocked"), "keep");
}

// A list kept elsewhere and linked in (as dotfile managers do) stays linked.
TEST(UserListFiles, ReplaceWritesThroughALink) {
    Sandbox sandbox;
    sandbox.WriteText("Elsewhere/Favorite.json", "[]");
    const fs::path link = sandbox.Root() / "Settings" / "Favorite.json";
    fs::create_directories(link.parent_path());
    fs::create_symlink(sandbox.Root() / "Elsewhere" / "Favorite.json", link);
    ASSERT_TRUE(ReplaceUserListFile(link.string(), "[1]"));
    // The replace must keep the link itself and send the new text to the file it points at.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Sandbox::ReadText(sandbox.Root() / "Elsewhere" / "Favorite.json"), "[1]");
}

TEST_F(UserListsTest, FirstRunCreatesEmptyFilesThatStayUntouchedWithoutEdits) {
    const std::string sound = UserSound("Mine", "Lead.fxp");
    {
        HalvoBrowserDatasource library;
        ASSERT_TRUE(fs::is_directory(SettingsFolder()));
        EXPECT_TRUE(fs::exists(FavoritesFile()));
        EXPECT_TRUE(fs::exists(ProgramChangeFile()));
        // Both files start with zero bytes, not "[]".
        EXPECT_EQ(fs::file_size(FavoritesFile()), 0u);
        EXPECT_EQ(fs::file_size(ProgramChangeFile()), 0u);
        // Reload with no edit must not turn the empty files into "[]".
        library.Reload();
    }
    EXPECT_EQ(fs::file_size(FavoritesFile()), 0u);
    EXPECT_EQ(fs::file_size(ProgramChangeFile()), 0u);

    {
        HalvoBrowserDatasource library;
        // Favourites store the sound's id as "patch" and its position as "index". Program-change
        // entries store the slot number, here 9, as "index".
        library.GetIdList(1).Add(0);
        library.GetIdList(2).SetAt(9, 0);
    }
    EXPECT_EQ(ReadFavorites(), ListText({Entry(0, 0, sound)}));
    EXPECT_EQ(ReadProgramChanges(), ListText({Entry(9, 0, sound)}));
    // An empty file is an empty list, written over with nothing kept aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(SettingsFolder()), fs::directory_iterator()), 2);

    {
        HalvoBrowserDatasource library;
        library.GetIdList(1).RemoveAt(0);
        // Setting a slot to -1 empties it, so the saved list is "[]".
        library.GetIdList(2).SetAt(9, -1);
    }
    EXPECT_EQ(ReadFavorites(), "[]");
    EXPECT_EQ(ReadProgramChanges(), "[]");
}

TEST_F(UserListsTest, FavoritesFollowTheirFilesAndDropDeletedOnes) {
    const std::string a = UserSound("Mine", "A.fxp");
    const std::string b = UserSound("Mine", "B.fxp");
    const std::string c = UserSound("Mine", "C.fxp");
    HalvoBrowserDatasource library;
    for (int32_t id : {0, 1, 2}) {
        library.GetIdList(1).Add(id);
    }

    fs::remove(b);
    library.Reload();
    // The save ran before the rescan, while B's record still existed.
    EXPECT_EQ(ReadFavorites(), ListText({Entry(0, 0, a), Entry(1, 1, b), Entry(2, 2, c)}));
    // After the rescan B's id is gone, and the favourites keep A and C under the ids their paths
    // now have.
    EXPECT_EQ(Ids(library, 1), (std::vector<int32_t>{IdOfPath(library, a), IdOfPath(library, c)}));

    // A new sound renumbers the others; the favourites keep their files.
    const std::string first = UserSound("Mine", "0first.fxp");
    library.Reload();
    EXPECT_EQ(Ids(library, 1), (std::vector<int32_t>{1, 2}));

    library.GetIdList(1).Add(0);
    library.Reload();
    // Add(0) appends the new sound last. Indexes run 0 to 2 by position, and each patch is the
    // sound's id at save time.
    EXPECT_EQ(ReadFavorites(), ListText({Entry(0, 1, a), Entry(1, 2, c), Entry(2, 0, first)}));
}

// The sounds get ids 0first=0, Pad=1 and Quartet=2. On reading, each slot comes from its path, and
// a stale "patch" such as 9 is ignored. A path that matches no sound leaves its slot at -1, and
// indexes of 300, -1 or "x" are skipped.
TEST_F(UserListsTest, ProgramChangeSlotsAreReadByIndexAndPath) {
    UserSound("Mine", "0first.fxp");
    const std::string p = UserSound("Mine", "Pad.fxp");
    const std::string q = UserSound("Mine", "Quartet.fxp");
    WriteProgramChanges(R"([
        {"index": 5, "patch": 0, "path": ")" + p + R"("},
        {"index": 3, "patch": 9, "path": ")" + q + R"("},
        {"index": 7, "patch": 9, "path": ")" + q + R"("},
        {"index": 8, "path": ")" + p + R"("},
        {"index": 8, "path": ")" + q + R"("},
        {"index": 9, "path": "/no/such/sound.fxp"},
        {"index": 300, "path": ")" + p + R"("},
        {"index": -1, "path": ")" + p + R"("},
        {"index": "x", "path": ")" + p + R"("}
    ])");

    HalvoBrowserDatasource library;
    std::vector<int32_t> expected(128, -1);
    expected[5] = 1;
    expected[3] = 2;
    expected[7] = 2;
    expected[8] = 2;  // a later element for the same slot replaces an earlier one
    EXPECT_EQ(Ids(library, 2), expected);
    // Duplicates are allowed because one sound may fill several slots, here 3, 7 and 8.
    EXPECT_TRUE(library.GetIdList(2).GetAllowDuplicates());

    library.GetIdList(2).SetAt(0, 0);
    library.Reload();
    // Entries are saved in slot order, and each patch is rewritten to the sound's current id.
    EXPECT_EQ(ReadProgramChanges(), ListText({Entry(0, 0, (UserRoot() / "Mine" / "0first.fxp").string()),
                                              Entry(3, 2, q), Entry(5, 1, p), Entry(7, 2, q), Entry(8, 2, q)}));
}

// What a list file may hold that gives no list. Each reads as an empty list,
// stays as it is while nothing is edited, and survives the save of an edit:
// a file is moved aside under a name that says so, a folder is left alone
// (the edit is then not written).
struct UnreadableListCase {
    const char* name;
    // Writes the case's content at the given list path. The sound path lets JSON-like cases point
    // at a real sound.
    std::function<void(const fs::path& file, const std::string& sound)> build;
    // True when the save of an edit should move the file to "<name>.unreadable". False when the
    // list path must be left as it is.
    bool movedAside;
};

std::vector<UnreadableListCase> UnreadableListCases() {
    // Wraps a text generator in a builder that creates the folder and writes the text in binary
    // mode, so the bytes on disk are exactly the generated ones.
    auto text = [](std::string (*make)(const std::string&)) {
        return [make](const fs::path& file, const std::string& sound) {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << make(sound);
        };
    };
    return {
        {"Object", text([](const std::string& a) { return R"({"index": 0, "patch": 0, "path": ")" + a + R"("})"; }),
         true},
        {"CutShort", text([](const std::string& a) { return "[{\"index\": 0, \"path\": \"" + a + "\""; }), true},
        {"NotJson", text([](const std::string&) { return std::string("favourites: A, B\n"); }), true},
        {"Number", text([](const std::string&) { return std::string("42"); }), true},
        {"Folder", [](const fs::path& file, const std::string&) { fs::create_directories(file / "inside"); }, false},
    };
}

// A folder is reduced to a marker so that folder and file cases compare the same way.
std::string Snapshot(const fs::path& path) {
    return fs::is_directory(path) ? "<folder>" : Sandbox::ReadText(path);
}

TEST_F(UserListsTest, AListThatCannotBeReadSurvivesAnEdit) {
    for (const UnreadableListCase& c : UnreadableListCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts with no settings folder, so nothing carries over from the case before.
        fs::remove_all(SettingsFolder());
        const std::string a = UserSound("Mine", "A.fxp");
        c.build(FavoritesFile(), a);
        c.build(ProgramChangeFile(), a);
        // Both files come from the same builder and sound, so this one snapshot serves as the
        // reference for both.
        const std::string before = Snapshot(FavoritesFile());
        {
            HalvoBrowserDatasource library;
            EXPECT_TRUE(Ids(library, 1).empty());
            // An unreadable slot list still gives all 128 slots, each empty.
            EXPECT_EQ(Ids(library, 2), std::vector<int32_t>(128, -1));
            library.Reload();  // no edit: nothing written
        }
        EXPECT_EQ(Snapshot(FavoritesFile()), before);
        EXPECT_EQ(Snapshot(ProgramChangeFile()), before);
        // With no edit, nothing is moved aside.
        EXPECT_FALSE(fs::exists(SettingsFolder() / "Favorite.json.unreadable"));

        {
            HalvoBrowserDatasource library;
            library.GetIdList(1).Add(0);
            library.GetIdList(2).SetAt(6, 0);
        }
        for (const fs::path& file : {FavoritesFile(), ProgramChangeFile()}) {
            SCOPED_TRACE(file.filename().string());
            // The kept copy takes the list's full file name plus ".unreadable".
            const fs::path aside = file.string() + ".unreadable";
            if (c.movedAside) {
                EXPECT_EQ(Snapshot(aside), before);
            } else {
                EXPECT_FALSE(fs::exists(aside));
                EXPECT_EQ(Snapshot(file), before);
            }
        }
        if (c.movedAside) {
            // Once the bad file is moved aside, the edit is written as a normal list in its place.
            EXPECT_EQ(ReadFavorites(), ListText({Entry(0, 0, a)}));
            EXPECT_EQ(ReadProgramChanges(), ListText({Entry(6, 0, a)}));
        }
    }
}

// Moving aside never replaces an earlier kept copy, and happens only to what
// cannot be read at the time of the save: once one instance has put a good
// list in place, another that loaded the damaged file writes over that list.
TEST_F(UserListsTest, KeptCopiesAreNeverReplaced) {
    const std::string a = UserSound("Mine", "A.fxp");
    const std::string b = UserSound("Mine", "B.fxp");
    WriteFavorites("damaged once");
    {
        HalvoBrowserDatasource library;
        library.GetIdList(1).Add(0);
    }
    WriteFavorites("damaged twice");
    auto first = std::make_unique<HalvoBrowserDatasource>();
    auto second = std::make_unique<HalvoBrowserDatasource>();
    // Both instances loaded "damaged twice". The first to save finds .unreadable taken and keeps
    // the damage as .unreadable-2. The second finds a good list at save time, so it writes over it
    // with [B] and keeps no copy.
    first->GetIdList(1).Add(0);
    second->GetIdList(1).Add(1);
    first.reset();
    second.reset();
    EXPECT_EQ(Sandbox::ReadText(SettingsFolder() / "Favorite.json.unreadable"), "damaged once");
    EXPECT_EQ(Sandbox::ReadText(SettingsFolder() / "Favorite.json.unreadable-2"), "damaged twice");
    EXPECT_FALSE(fs::exists(SettingsFolder() / "Favorite.json.unreadable-3"));
    EXPECT_EQ(ReadFavorites(), ListText({Entry(0, 1, b)}));
}

TEST_F(UserListsTest, DuplicateFavoriteEntriesAddOneSound) {
    const std::string a = UserSound("Mine", "A.fxp");
    // A is listed twice but counted once. The number and the object with no path match no sound
    // and add nothing.
    WriteFavorites("[{\"path\": \"" + a + "\"}, {\"path\": \"" + a + "\"}, 7, {\"index\": 4}]");
    HalvoBrowserDatasource library;
    EXPECT_EQ(Ids(library, 1), (std::vector<int32_t>{0}));
}

TEST_F(UserListsTest, AnInstanceWithoutEditsKeepsAnotherInstancesSave) {
    const std::string a = UserSound("Mine", "A.fxp");
    const std::string b = UserSound("Mine", "B.fxp");
    auto first = std::make_unique<HalvoBrowserDatasource>();
    auto second = std::make_unique<HalvoBrowserDatasource>();
    // The first instance was built before this save, so it holds the old, empty lists.
    second->GetIdList(1).Add(1);
    second->GetIdList(2).SetAt(4, 0);
    second.reset();
    const std::string savedFavorites = ReadFavorites();
    const std::string savedSlots = ReadProgramChanges();
    ASSERT_EQ(savedFavorites, ListText({Entry(0, 1, b)}));

    first->Reload();  // nothing edited here: nothing written, and the other save is read
    EXPECT_EQ(Ids(*first, 1), (std::vector<int32_t>{1}));
    // Slot 4 holds id 0, which is A, as the second instance set it.
    EXPECT_EQ(first->GetIdList(2).GetAt(4), 0);
    first.reset();
    EXPECT_EQ(ReadFavorites(), savedFavorites);
    EXPECT_EQ(ReadProgramChanges(), savedSlots);
}

TEST_F(UserListsTest, PathsOutsideAsciiSurviveTheRoundTrip) {
    const std::string pad = UserSound("P\xC3\xA4" "ds", "Warm.fxp");
    {
        HalvoBrowserDatasource library;
        library.GetIdList(1).Add(0);
    }
    EXPECT_NE(ReadFavorites().find("\\u00e4"), std::string::npos);
    HalvoBrowserDatasource library;
    EXPECT_EQ(Ids(library, 1), (std::vector<int32_t>{IdOfPath(library, pad)}));
}

}  // namespace
