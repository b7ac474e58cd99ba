/*
 * Exercises the sound library: the fixed tag table, the id lists, and the browser data source over
 * factory and user folders the fixture lays out in a sandbox. Each test places program files made
 * by the byte builders, then constructs a data source, which scans at construction; later files
 * appear only after Reload. Checks cover ordering, what each file size yields, refresh, reload, a
 * second product folder and reading during reload.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "library/SoundTagTable.h"

using namespace pelm::synth;
using pelm::synth::halvo::HalvoBrowserDatasource;
using ::halvo::test::CurrentProgramFile;
using ::halvo::test::LibraryFixture;
using ::halvo::test::ProgramFileOfSize;
namespace fs = std::filesystem;

namespace {

// Index 0 is the no-tag entry with id -1, and the shown ids are the index minus one (3 gives 2, 13
// gives 12). Name lookup needs the exact long name: a short name, another case or a trailing space
// gives -1.
TEST(SoundTagTable, LookUpsByIndexIdAndLongName) {
    EXPECT_EQ(GetSoundTagCount(), 14);
    EXPECT_EQ(GetSoundTagId(0), -1);
    EXPECT_STREQ(GetSoundTagName(3), "Synth Hard");
    EXPECT_STREQ(GetSoundTagShortName(3), "Hard");
    EXPECT_EQ(GetSoundTagId(13), 12);
    EXPECT_STREQ(GetSoundTagShortName(13), "Drum");

    const struct {
        const char* text;
        int32_t id;
    } byName[] = {{"Hard", -1}, {"Synth Hard", 2}, {"synth hard", -1}, {"Synth Hard ", -1},
                  {"Drum/Perc", 12}, {"No tag", -1}, {"", -1}};
    for (const auto& c : byName) {
        EXPECT_EQ(FindSoundTagByName(c.text), c.id) << c.text;
    }
    EXPECT_EQ(GetSoundTagNameById(5), "Pad/Strings");
    EXPECT_EQ(GetSoundTagNameById(-1), "No tag");
    EXPECT_EQ(GetSoundTagNameById(13), "");
}

// Without duplicates, Add skips an id already held and SetAt leaves the slot alone rather than
// repeat an id. With duplicates allowed, one id may fill several slots. An index outside the list
// reads -1, and SetAt or RemoveAt there change nothing.
TEST(SoundIdList, DuplicateRulesAndPositions) {
    SoundIdList favorites;
    favorites.Add(4);
    favorites.Add(7);
    favorites.Add(4);
    EXPECT_EQ(favorites.GetIds(), (std::vector<int32_t>{4, 7}));
    favorites.SetAt(1, 4);  // already present: unchanged
    EXPECT_EQ(favorites.GetIds(), (std::vector<int32_t>{4, 7}));
    favorites.SetAt(1, 9);
    EXPECT_EQ(favorites.GetIds(), (std::vector<int32_t>{4, 9}));
    favorites.RemoveAt(0);
    EXPECT_EQ(favorites.GetIds(), (std::vector<int32_t>{9}));
    EXPECT_TRUE(favorites.Contains(9));
    EXPECT_FALSE(favorites.Contains(4));

    SoundIdList slots;
    slots.SetAllowDuplicates(true);
    for (int i = 0; i < 3; ++i) {
        slots.Add(-1);
    }
    slots.SetAt(0, 5);
    slots.SetAt(2, 5);
    EXPECT_EQ(slots.GetIds(), (std::vector<int32_t>{5, -1, 5}));
    EXPECT_EQ(slots.GetAt(3), -1);
    slots.SetAt(3, 1);  // outside the list: nothing
    slots.RemoveAt(-1);
    EXPECT_EQ(slots.GetCount(), 3);
    slots.Clear();
    EXPECT_EQ(slots.GetCount(), 0);
}

// Construction creates the User bank folder even with no sounds, but the bank is listed only after
// Reload. Lists 0 and 1 start empty, list 2 has 128 slots of -1, and a failed GetSoundInfo leaves
// the record as it was.
TEST_F(LibraryFixture, EmptyLibraryWithoutRootsCreatesTheUserBankForTheNextScan) {
    HalvoBrowserDatasource library;
    EXPECT_TRUE(fs::is_directory(UserRoot() / "User"));
    EXPECT_EQ(library.GetSoundCount(), 0);
    EXPECT_EQ(library.GetBankCount(), 0);
    EXPECT_TRUE(Ids(library, 0).empty());
    EXPECT_TRUE(Ids(library, 1).empty());
    EXPECT_EQ(Ids(library, 2), std::vector<int32_t>(128, -1));
    SoundInfoRecord record;
    record.name = "untouched";
    EXPECT_FALSE(library.GetSoundInfo(0, record));
    EXPECT_EQ(record.name, "untouched");

    library.Reload();
    EXPECT_EQ(BankNames(library), (std::vector<std::string>{"User"}));
    EXPECT_EQ(library.GetSoundCount(), 0);
    EXPECT_EQ(Ids(library, 2), std::vector<int32_t>(128, -1));
}

// The type index is the tag id plus one, and an id or index past the table gives -1 or an empty
// name.
TEST_F(LibraryFixture, TypeListIsTheTagTable) {
    HalvoBrowserDatasource library;
    ASSERT_EQ(library.GetTypeCount(), 14);
    EXPECT_EQ(library.FindTypeIndex(-1), 0);
    EXPECT_EQ(library.FindTypeIndex(12), 13);
    EXPECT_EQ(library.FindTypeIndex(13), -1);
    EXPECT_EQ(library.GetTypeName(3, true), "Hard");
    EXPECT_EQ(library.GetTypeName(3, false), "Synth Hard");
    EXPECT_EQ(library.GetTypeName(14, false), "");
    EXPECT_EQ(library.GetTypeId(0), -1);
    EXPECT_EQ(library.GetTypeId(-1), -1);
    EXPECT_EQ(library.GetTypeId(6), 5);
    EXPECT_EQ(library.GetBankName(0), "");
}

// Banks list the factory root first, then the user root, each sorted after upper-casing, so "_x"
// (0x5F) follows "B" (0x42). Sounds of both roots are merged and sorted after lower-casing, so
// "_under" (0x5F) precedes "A" as "a" (0x61). Sound 1, "A", lies in bank 4, User.
TEST_F(LibraryFixture, BanksFoldUpperAndSoundsFoldLower) {
    FactorySound("B", "b.fxp");
    FactorySound("a", "_under.fxp");
    FactorySound("_x", "Zed.fxp");
    UserSound("User", "A.fxp");
    UserSound("Mine", "alpha.fxp");

    HalvoBrowserDatasource library;
    // Factory banks first, each root in upper-fold order ("_" above "Z").
    EXPECT_EQ(BankNames(library), (std::vector<std::string>{"a", "B", "_x", "Mine", "User"}));
    // Sounds of both roots in lower-fold order ("_" below "a").
    EXPECT_EQ(SoundNames(library), (std::vector<std::string>{"_under", "A", "alpha", "b", "Zed"}));

    SoundInfoRecord record;
    ASSERT_TRUE(library.GetSoundInfo(1, record));
    EXPECT_EQ(record.id, 1u);
    EXPECT_EQ(record.bankIndex, 4u);
    EXPECT_EQ(record.path, (UserRoot() / "User" / "A.fxp").string());
    ASSERT_TRUE(library.GetSoundInfo(3, record));
    EXPECT_EQ(record.bankIndex, 1u);
    // List 0 holds every sound id in order.
    EXPECT_EQ(Ids(library, 0), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(LibraryFixture, FactoryAndUserSoundsShareOneNumbering) {
    FactorySound("Bank", "b.fxp");
    UserSound("User", "A.fxp");
    HalvoBrowserDatasource library;
    EXPECT_EQ(SoundNames(library), (std::vector<std::string>{"A", "b"}));
}

// A sound is an ASCII-named .fxp file, in any case, lying directly in a bank folder. Non-ASCII
// names, other extensions, nested files, files loose in the root and folders named .fxp are
// skipped, while an empty bank folder is still a bank.
TEST_F(LibraryFixture, OnlyAsciiProgramFilesDirectlyInBanksAreSounds) {
    FactorySound("Bank", "Bass.FXP");
    FactorySound("Bank", "Bass_\xC3\xA9.fxp");
    FactorySound("Bank", "notes.txt");
    FactorySound("Bank", "Lead.fxp.bak");
    FactorySound("Bank", "Deep/Nested.fxp");
    Place(FactoryRoot() / "Loose.fxp", CurrentProgramFile(0, "Lead"));
    fs::create_directories(FactoryRoot() / "Bank" / "Folder.fxp");
    fs::create_directories(FactoryRoot() / "Empty");

    HalvoBrowserDatasource library;
    EXPECT_EQ(SoundNames(library), (std::vector<std::string>{"Bass"}));
    EXPECT_EQ(BankNames(library), (std::vector<std::string>{"Bank", "Empty"}));
}

struct SizeCase {
    const char* file;
    std::vector<uint8_t> bytes;
    int32_t typeId;
    const char* typeText;
    const char* infoName;
    const char* infoText;
};

// bytes with a 4-byte text or big-endian number put at offset.
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t offset, const char* text) {
    std::copy_n(text, 4, bytes.begin() + long(offset));
    return bytes;
}
// Big-endian, so 2746 is stored as 00 00 0A BA.
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
    for (size_t k = 0; k < 4; ++k) {
        bytes[offset + k] = uint8_t(value >> (24 - 8 * k));
    }
    return bytes;
}

// The fixed seed gives the same bytes, and so the same expected result, on every run.
std::vector<uint8_t> RandomBytes(size_t count) {
    std::mt19937 random(2805);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

// A file's size decides what is read from it, once its header is a program
// file's; a damaged file of a program file's size gives no texts.
TEST_F(LibraryFixture, FilesAreClassifiedBySize) {
    const std::vector<uint8_t> current = CurrentProgramFile(5, "Pad/Strings", "Warm Pad", "Slow attack");
    // With a valid header, 2108 or 2700 bytes give "No tag" and empty info, 2805 bytes give the
    // stored type and texts, and any other size gives empty texts. A changed tag at 0, 8 or 16, or
    // a length at 56 of 0 or of 2746 (one past the 2745 bytes after the header), also yields
    // nothing. "HLVE" at 16 reads like the current tag.
    const SizeCase cases[] = {
        {"a2108.fxp", ProgramFileOfSize(2108), -1, "No tag", "", ""},
        {"b2700.fxp", ProgramFileOfSize(2700), -1, "No tag", "", ""},
        {"c2805.fxp", CurrentProgramFile(5, "Pad/Strings", "Warm Pad", "Slow attack"), 5, "Pad/Strings", "Warm Pad",
         "Slow attack"},
        {"d1000.fxp", ProgramFileOfSize(1000), -1, "", "", ""},
        {"e2806.fxp", ProgramFileOfSize(2806), -1, "", "", ""},
        {"f0.fxp", {}, -1, "", "", ""},
        {"g2805.fxp", CurrentProgramFile(99, "Anything"), 99, "Anything", "", ""},
        {"h_random2805.fxp", RandomBytes(2805), -1, "", "", ""},
        {"i_container.fxp", With(current, 0, "XcnK"), -1, "", "", ""},
        {"j_bank.fxp", With(current, 8, "FBCh"), -1, "", "", ""},
        {"k_foreign.fxp", With(current, 16, "QXFV"), -1, "", "", ""},
        {"l_chunk_past_end.fxp", With(current, 56, uint32_t(2746)), -1, "", "", ""},
        {"m_no_chunk.fxp", With(current, 56, uint32_t(0)), -1, "", "", ""},
        {"n_random2108.fxp", RandomBytes(2108), -1, "", "", ""},
        {"o_hlve.fxp", With(current, 16, "HLVE"), 5, "Pad/Strings", "Warm Pad", "Slow attack"},
    };
    for (const SizeCase& c : cases) {
        // The file names start with a to o, so sound order matches case order and index i below is
        // case i. The dangling link, named with z, comes last.
        FactorySound("Bank", c.file, c.bytes);
    }
    // A link to nothing cannot be read but is still a sound.
    fs::create_symlink(sandbox.Root() / "nowhere.fxp", FactoryRoot() / "Bank" / "z_dangling.fxp");

    HalvoBrowserDatasource library;
    ASSERT_EQ(library.GetSoundCount(), int32_t(std::size(cases)) + 1);
    SoundInfoRecord record;
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
        const SizeCase& c = cases[i];
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(library.GetSoundInfo(i, record));
        EXPECT_EQ(record.typeId, c.typeId);
        EXPECT_EQ(record.typeText, c.typeText);
        EXPECT_EQ(record.infoName, c.infoName);
        EXPECT_EQ(record.infoText, c.infoText);
    }
    ASSERT_TRUE(library.GetSoundInfo(int32_t(std::size(cases)), record));
    EXPECT_EQ(record.name, "z_dangling");
    EXPECT_EQ(record.typeId, -1);
    EXPECT_EQ(record.typeText, "");
}

TEST_F(LibraryFixture, UnreadableFileIsStillASound) {
    // A named pipe under the preset's name: no reader gets program bytes from
    // it, whatever the permissions, so the test holds when run as root.
    const std::string path = FactorySound("Bank", "Locked.fxp", CurrentProgramFile(3, "Synth Soft"));
    // Opening a FIFO for reading blocks until a writer appears unless it is opened non-blocking,
    // so a scan that did a blocking open would hang here. The record must keep the name with type
    // -1.
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    HalvoBrowserDatasource library;
    SoundInfoRecord record;
    ASSERT_TRUE(library.GetSoundInfo(0, record));
    EXPECT_EQ(record.name, "Locked");
    EXPECT_EQ(record.typeId, -1);
    EXPECT_EQ(record.typeText, "");
}

// Texts are cut to their fields of 32, 24 and 24 bytes, so the 26 letters become A to X.
TEST_F(LibraryFixture, TextsEndAtTheirFieldWhenNoNulIsStored) {
    FactorySound("Bank", "Full.fxp",
                 CurrentProgramFile(2, std::string(40, 'T'), std::string(30, 'N'), "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    HalvoBrowserDatasource library;
    SoundInfoRecord record;
    ASSERT_TRUE(library.GetSoundInfo(0, record));
    EXPECT_EQ(record.typeText, std::string(32, 'T'));
    EXPECT_EQ(record.infoName, std::string(24, 'N'));
    EXPECT_EQ(record.infoText, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// Folders differing only in case give two sounds with distinct ids. FindSoundByPath compares
// case-sensitively, and a miss overwrites position 7 with -1.
TEST_F(LibraryFixture, PathsThatDifferInCaseAreDifferentSounds) {
    const std::string upper = FactorySound("Pads", "Soft.fxp");
    const std::string lower = FactorySound("pads", "Soft.fxp");
    HalvoBrowserDatasource library;
    ASSERT_EQ(library.GetSoundCount(), 2);
    const int32_t a = IdOfPath(library, upper);
    const int32_t b = IdOfPath(library, lower);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(a, b);
    int32_t position = 7;
    EXPECT_FALSE(library.FindSoundByPath((FactoryRoot() / "PADS" / "Soft.fxp").string(), position));
    EXPECT_EQ(position, -1);
}

// RefreshSound rereads the type and texts of a 2805-byte file and keeps its name and path. A
// 2700-byte file, which a scan reads as No tag, leaves the old values. So do a removed file and
// the indexes -1 and 2, both outside the two sounds.
TEST_F(LibraryFixture, RefreshSoundRereadsOnlyCurrentSizeFiles) {
    const std::string path = UserSound("User", "Mine.fxp", CurrentProgramFile(1, "Bass", "Old name", "Old text"));
    UserSound("User", "Other.fxp");
    HalvoBrowserDatasource library;
    const int32_t index = IdOfPath(library, path);
    ASSERT_EQ(index, 0);

    Place(path, CurrentProgramFile(7, "Arp/Seq", "New name", "New text"));
    library.RefreshSound(index);
    SoundInfoRecord record;
    ASSERT_TRUE(library.GetSoundInfo(index, record));
    EXPECT_EQ(record.typeId, 7);
    EXPECT_EQ(record.typeText, "Arp/Seq");
    EXPECT_EQ(record.infoName, "New name");
    EXPECT_EQ(record.infoText, "New text");
    EXPECT_EQ(record.name, "Mine");
    EXPECT_EQ(record.path, path);

    Place(path, ProgramFileOfSize(2700));
    library.RefreshSound(index);
    ASSERT_TRUE(library.GetSoundInfo(index, record));
    EXPECT_EQ(record.typeId, 7);
    EXPECT_EQ(record.infoName, "New name");

    fs::remove(path);
    library.RefreshSound(index);
    library.RefreshSound(-1);
    library.RefreshSound(2);
    ASSERT_TRUE(library.GetSoundInfo(index, record));
    EXPECT_EQ(record.typeText, "Arp/Seq");
}

// Files added after construction stay unseen until Reload. Reload renumbers all sounds, adds the
// new bank and the User bank made at construction, and keeps selectedTypeId.
TEST_F(LibraryFixture, ReloadRebuildsWholesaleAndKeepsTheTypeFilter) {
    FactorySound("Bank", "One.fxp");
    HalvoBrowserDatasource library;
    library.selectedTypeId = 4;
    FactorySound("Bank", "Two.fxp");
    FactorySound("New", "Three.fxp");
    EXPECT_EQ(library.GetSoundCount(), 1);

    library.Reload();
    EXPECT_EQ(SoundNames(library), (std::vector<std::string>{"One", "Three", "Two"}));
    EXPECT_EQ(BankNames(library), (std::vector<std::string>{"Bank", "New", "User"}));
    EXPECT_EQ(Ids(library, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(library.selectedTypeId.load(), 4);
}

// The product name given to the constructor selects its own factory, user and settings folders.
// Only that product's factory sound is listed, its User folder is created, and Favorite.json is
// written to its settings folder.
TEST_F(LibraryFixture, EffectInputEditionUsesItsOwnProductFolder) {
    Place(FactoryRoot("HalvoFX") / "FX Bank" / "Gated.fxp", CurrentProgramFile(11, "SE/Complex"));
    FactorySound("Bank", "Synth.fxp");
    HalvoBrowserDatasource library("HalvoFX");
    EXPECT_EQ(SoundNames(library), (std::vector<std::string>{"Gated"}));
    EXPECT_TRUE(fs::is_directory(UserRoot("HalvoFX") / "User"));
    EXPECT_TRUE(fs::exists(SettingsFolder("HalvoFX") / "Favorite.json"));
}

// Reload on one thread while another keeps reading program-change slots and
// records, as the audio thread does on a MIDI program change.
TEST_F(LibraryFixture, ReloadWhileAnotherThreadReadsSlotsAndRecords) {
    for (int i = 0; i < 40; ++i) {
        FactorySound("Bank", "Sound" + std::to_string(i) + ".fxp");
    }
    HalvoBrowserDatasource library;
    // Slot s holds id s % 40, so slot 41 holds id 1.
    for (int slot = 0; slot < 128; ++slot) {
        library.GetIdList(2).SetAt(slot, slot % 40);
    }

    std::atomic<bool> done{false};
    std::atomic<int64_t> reads{0};
    std::thread reader([&] {
        SoundInfoRecord record;
        while (!done.load()) {
            for (int slot = 0; slot < 128; ++slot) {
                const int32_t id = library.GetIdList(2).GetAt(slot);
                if (library.GetSoundInfo(id, record)) {
                    reads.fetch_add(record.path.empty() ? 0 : 1);
                }
            }
        }
    });
    // Each round adds a sound, reloads and writes slot i, so reloads and slot writes overlap the
    // reader's loop. The reads tally is never checked; only the counts after join are.
    for (int i = 0; i < 20; ++i) {
        FactorySound("Bank", "Extra" + std::to_string(i) + ".fxp");
        library.Reload();
        library.GetIdList(2).SetAt(i, i);
    }
    done = true;
    reader.join();
    // The 40 first sounds plus 20 extras give 60, and list 2 keeps its 128 slots through every
    // reload.
    EXPECT_EQ(library.GetSoundCount(), 60);
    EXPECT_EQ(library.GetIdList(2).GetCount(), 128);
}

}  // namespace
