/*
 * Tests MoveUnreadableFileAside. It renames a regular file to the first free name made of its own
 * name plus ".unreadable", then "-2", "-3" and so on, and reports where the file went. Each case
 * builds a folder and calls the function. The full listing afterwards is then compared, so nothing
 * beyond the expected rename may change.
 */
#include "platform/UnreadableFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using pelm::platform::MoveUnreadableFileAside;

namespace {

// Every entry below the folder (links not followed): path -> content, or
// "<folder>", "<link to ...>", "<pipe>".
std::map<std::string, std::string> Listing(const fs::path& folder)
{
    // Uses symlink_status so a link is listed as a link with its target, not as what it points to.
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "<link to " + fs::read_symlink(it->path()).string() + ">";
        } else if (fs::is_directory(status)) {
            entries[name] = "<folder>";
        } else if (fs::is_fifo(status)) {
            entries[name] = "<pipe>";
        } else {
            std::ifstream file(it->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

void Write(const fs::path& path, const std::string& text)
{
    // Creates missing parent folders first, so a case can write a nested path in one call.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct AsideCase {
    const char* name;
    std::function<void(const fs::path& folder)> build;
    std::string path;  // relative to the folder
    bool moved;        // true: nothing is at the path afterwards
    std::string keptAs;  // relative; "" when nothing moved
    std::map<std::string, std::string> after;
};

// 250 + 5 = 255 bytes, the usual Linux limit for one name. Adding ".unreadable" gives 266, so no
// name beside it can be made.
const std::string kLongName = std::string(250, 'n') + ".json";

std::vector<AsideCase> AsideCases()
{
    // A missing file or a dangling link counts as moved with an empty keptAs, and the dangling
    // link itself stays. A folder or a pipe is not a regular file and is left in place with false
    // returned.
    return {
        {"File", [](const fs::path& f) { Write(f / "k.json", "bad"); }, "k.json", true, "k.json.unreadable",
         {{"k.json.unreadable", "bad"}}},
        {"EarlierCopiesStay",
         [](const fs::path& f) {
             Write(f / "k.json", "bad 3");
             // The first two names are taken, so the new copy gets "-3" and the earlier two keep
             // their content.
             Write(f / "k.json.unreadable", "bad 1");
             Write(f / "k.json.unreadable-2", "bad 2");
         },
         "k.json", true, "k.json.unreadable-3",
         {{"k.json.unreadable", "bad 1"}, {"k.json.unreadable-2", "bad 2"}, {"k.json.unreadable-3", "bad 3"}}},
        {"EarlierFolderStays",
         [](const fs::path& f) {
             Write(f / "k.json", "bad");
             // A folder also takes the name, so the next suffix "-2" is used.
             fs::create_directory(f / "k.json.unreadable");
         },
         "k.json", true, "k.json.unreadable-2", {{"k.json.unreadable", "<folder>"}, {"k.json.unreadable-2", "bad"}}},
        // The file a link names moves within its own folder; the link stays.
        {"Link",
         [](const fs::path& f) {
             Write(f / "kept/k.json", "bad");
             // The link target is absolute, so the listing shows the folder's full path, written
             // {folder} here and filled in by the test.
             fs::create_symlink(f / "kept/k.json", f / "k.json");
         },
         "k.json", true, "kept/k.json.unreadable",
         {{"kept", "<folder>"}, {"kept/k.json.unreadable", "bad"}, {"k.json", "<link to {folder}/kept/k.json>"}}},
        {"Missing", [](const fs::path&) {}, "k.json", true, "", {}},
        {"DanglingLink", [](const fs::path& f) { fs::create_symlink(f / "gone.json", f / "k.json"); }, "k.json", true,
         "", {{"k.json", "<link to {folder}/gone.json>"}}},
        {"Folder", [](const fs::path& f) { Write(f / "k.json/inside", "x"); }, "k.json", false, "",
         {{"k.json", "<folder>"}, {"k.json/inside", "x"}}},
        {"Pipe", [](const fs::path& f) { ASSERT_EQ(mkfifo((f / "k.json").c_str(), 0600), 0); }, "k.json", false, "",
         {{"k.json", "<pipe>"}}},
        // No name beside it fits: the file stays where it is.
        {"NameTooLong", [](const fs::path& f) { Write(f / kLongName, "bad"); }, kLongName, false, "",
         {{kLongName, "bad"}}},
    };
}

}  // namespace

TEST(UnreadableFile, MovesOnlyARegularFileAndOnlyToAFreeName)
{
    for (const AsideCase& c : AsideCases()) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment env;
        // The folder is resolved so that paths reported after following a link compare equal as
        // text with folder / keptAs.
        const fs::path folder = fs::canonical(env.root);
        c.build(folder);
        // keptAs starts non-empty, so the check below shows the function empties it when nothing
        // moved.
        std::string keptAs = "stale";
        EXPECT_EQ(MoveUnreadableFileAside((folder / c.path).string(), &keptAs), c.moved);
        EXPECT_EQ(keptAs, c.keptAs.empty() ? "" : (folder / c.keptAs).string());
        std::map<std::string, std::string> expected;
        for (auto [name, content] : c.after) {
            const size_t at = content.find("{folder}");
            if (at != std::string::npos)
                content.replace(at, 8, folder.string());
            expected[name] = content;
        }
        // The listing must match exactly, so a leftover temporary or changed file fails the case.
        EXPECT_EQ(Listing(folder), expected);
    }
}
