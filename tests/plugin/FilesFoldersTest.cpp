// Settings folders and default paths, the global settings file, and the user
// preset folders that the editor's imports write into.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "LibraryRig.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;

// Every file below root, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> found;
  // A missing root gives an empty set, so comparisons work before any folder exists.
  if (!fs::is_directory(root)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) found.insert(fs::relative(entry.path(), root).string());
  return found;
}

class FilesFoldersTest : public LibrarySandboxTest {};

// Every folder and default path must resolve inside the sandbox Home. The default files are
// Halvo.fxb, Halvo.cmap and Halvo.global.
TEST_F(FilesFoldersTest, SettingsFoldersAndDefaultPaths) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  char text[1024] = {};
  plugin->GetSettingsFolder(text, sizeof text, true);
  EXPECT_EQ(std::string(text), UserSettings().string());
  plugin->GetSettingsFolder(text, sizeof text, false);
  EXPECT_EQ(std::string(text), CommonSettings().string());
  plugin->GetDefaultBankPath(text, sizeof text, true);
  EXPECT_EQ(std::string(text), (UserSettings() / "Halvo.fxb").string());
  plugin->GetDefaultControllerMapPath(text, sizeof text, false);
  EXPECT_EQ(std::string(text), (CommonSettings() / "Halvo.cmap").string());
  EXPECT_EQ(plugin->GetGlobalFilePath(), (UserSettings() / "Halvo.global").string());
  EXPECT_EQ(pelm::synth::GetCommonMakerFolder(), (Home() / "common" / "PELM").string());
  EXPECT_EQ(pelm::synth::GetUserDocumentsFolder(), (Home() / "documents").string());
  EXPECT_EQ(pelm::synth::GetUserMakerSupportFolder(), (Home() / "config" / "Application Support" / "PELM").string());
  // Asking for the maker support folder computes its path without creating it.
  EXPECT_FALSE(fs::exists(Home() / "config" / "Application Support"));

  // A path that does not fit leaves the buffer as it was.
  const size_t fits = (UserSettings() / "Halvo.fxb").string().size() + 1;
  char small[1024];
  std::strcpy(small, "kept");
  // A size of fits − 1 leaves no room for the terminating zero, so the buffer keeps "kept". A size
  // of exactly length + 1 receives the whole path.
  plugin->GetDefaultBankPath(small, static_cast<int32_t>(fits - 1), true);
  EXPECT_STREQ(small, "kept");
  plugin->GetDefaultBankPath(small, static_cast<int32_t>(fits), true);
  EXPECT_EQ(std::string(small), (UserSettings() / "Halvo.fxb").string());
  std::strcpy(small, "kept");
  // Eight bytes are too few for the common settings path, so nothing is copied.
  plugin->GetSettingsFolder(small, 8, false);
  EXPECT_STREQ(small, "kept");
}

// The saved global file is 2,048 bytes. A second instance must read both the master tune and
// controller 9's parameter from it.
TEST_F(FilesFoldersTest, GlobalFileRoundTripsIntoTheNextInstance) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  plugin->SetGlobalParam(0, 0.75f);  // master tune
  plugin->SetParamOfController(9, 50);
  ASSERT_TRUE(plugin->SaveGlobalFile());
  EXPECT_EQ(fs::file_size(UserSettings() / "Halvo.global"), 2048u);
  LibraryHalvo* next = OpenIn(other);
  ASSERT_NE(next, nullptr);
  EXPECT_FLOAT_EQ(next->GetGlobalParam(0), 0.75f);
  EXPECT_EQ(next->GetGlobalBlock().controllerMap[9], 50);
}

// Files shorter than 2,048 bytes are ignored and the template's master tune stays. Longer files
// are read only up to byte 2,048, so 0x5A padding after that has no effect.
TEST_F(FilesFoldersTest, GlobalFileIsReadFromItsFirst2048BytesOnly) {
  pelm::synth::GlobalBlock stored = pelm::synth::GlobalBlockTemplate();
  stored.masterTune = 0.25f;
  std::vector<uint8_t> bytes = pelm::synth::BuildGlobalFile(stored);
  struct Case {
    const char* what;
    size_t size;
    bool applied;
  };
  for (const Case& c : {Case{"1,000 bytes", 1000, false}, Case{"2,047 bytes", 2047, false},
                        Case{"2,048 bytes", 2048, true}, Case{"4,096 bytes", 4096, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = bytes;
    // resize either cuts the built file, as at 1,000 bytes, or pads it with 0x5A up to the case's
    // size.
    file.resize(c.size, 0x5A);
    WriteBytes(UserSettings() / "Halvo.global", file);
    LibraryHalvo* plugin = Open();
    ASSERT_NE(plugin, nullptr);
    EXPECT_FLOAT_EQ(plugin->GetGlobalBlock().masterTune,
                    c.applied ? 0.25f : pelm::synth::GlobalBlockTemplate().masterTune);
    host.reset();
  }
}

// The file claims version 7 and has every controller entry set to '%' except entry 2. After
// loading, entry 0 reads 0xFF while entry 2 keeps 30.
TEST_F(FilesFoldersTest, OldGlobalFileHasItsControllerMapMigrated) {
  pelm::synth::GlobalBlock stored = pelm::synth::GlobalBlockTemplate();
  stored.header.version = 7;
  std::memset(stored.controllerMap, '%', sizeof stored.controllerMap);
  stored.controllerMap[2] = 30;
  WriteBytes(UserSettings() / "Halvo.global", pelm::synth::BuildGlobalFile(stored));
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetGlobalBlock().controllerMap[0], 0xFF);
  EXPECT_EQ(plugin->GetGlobalBlock().controllerMap[2], 30);
}

// A global file placed only in the common folder is not read, so the template's master tune
// remains.
TEST_F(FilesFoldersTest, OnlyThePerUserGlobalFileIsRead) {
  pelm::synth::GlobalBlock stored = pelm::synth::GlobalBlockTemplate();
  stored.masterTune = 0.25f;
  WriteBytes(CommonSettings() / "Halvo.global", pelm::synth::BuildGlobalFile(stored));
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  EXPECT_FLOAT_EQ(plugin->GetGlobalBlock().masterTune, pelm::synth::GlobalBlockTemplate().masterTune);
}

// With no bank in either folder, LoadDefaultBank returns false. Two banks are then saved whose
// programs are named "Common" and "User". The user bank wins, and once it holds only three bad
// bytes, the common bank is loaded instead and the call still succeeds.
TEST_F(FilesFoldersTest, DefaultBankComesFromTheUserFolderFirst) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  EXPECT_FALSE(plugin->LoadDefaultBank());
  plugin->SetProgramName("Common");
  fs::create_directories(CommonSettings());
  ASSERT_TRUE(plugin->SaveFxFile((CommonSettings() / "Halvo.fxb").c_str(), false, -1, false));
  plugin->SetProgramName("User");
  fs::create_directories(UserSettings());
  ASSERT_TRUE(plugin->SaveFxFile((UserSettings() / "Halvo.fxb").c_str(), false, -1, false));
  plugin->SetProgramName("Neither");

  EXPECT_TRUE(plugin->LoadDefaultBank());
  EXPECT_EQ(pelm::synth::FieldText(plugin->GetEditBuffer().name), "User");
  WriteBytes(UserSettings() / "Halvo.fxb", {'b', 'a', 'd'});
  EXPECT_TRUE(plugin->LoadDefaultBank());
  EXPECT_EQ(pelm::synth::FieldText(plugin->GetEditBuffer().name), "Common");
}

// Characters ';', '/' and '\\' are removed from the name. ".fxp" is appended unless the name
// already ends in it, in any case, so "Pad 2.5" gains the extension and "Lead.FXP" does not. Each
// file is 2,805 bytes.
TEST_F(FilesFoldersTest, ProgramImportGoesIntoTheUserFolderUnderALegalName) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"My;Patch", "MyPatch.fxp"},
      {"Lead.fxp", "Lead.fxp"},
      {"Lead.FXP", "Lead.FXP"},
      {"Pad 2.5", "Pad 2.5.fxp"},
      {"../../escape", "....escape.fxp"},
      {"..", "...fxp"},
      {"/etc/passwd", "etcpasswd.fxp"},
      {"a\\b", "ab.fxp"},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(plugin->SaveProgramToUserFolder(name));
    const fs::path written = UserPresets() / "User" / file;
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(fs::file_size(written), 2805u);
  }
  // Nothing was written anywhere else (the library keeps its lists in Settings).
  std::set<std::string> expected;
  for (const auto& [name, file] : cases) expected.insert((fs::path("documents/PELM/Halvo/Presets/User") / file).string());
  std::set<std::string> written;
  // Paths under config/ and the library's Settings folder are skipped. Everything else below Home
  // must be exactly the expected preset files.
  for (const std::string& f : FilesBelow(Home()))
    if (f.rfind("config/", 0) != 0 && f.rfind("documents/PELM/Halvo/Settings/", 0) != 0) written.insert(f);
  EXPECT_EQ(written, expected);
}

// A folder named Live already exists, so the export goes into Live1. The bank path's folder and
// extension are dropped to form the folder name. Each file is named after its two-digit slot and
// the program's name.
TEST_F(FilesFoldersTest, BankExportNamesItsFolderAfterTheBankAndItsFilesAfterTheSlots) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  fs::create_directories(UserPresets() / "Live");
  plugin->SetBankName("/somewhere/else/Live.fxb", false);
  ASSERT_TRUE(plugin->ExportBankAsPrograms());
  ASSERT_TRUE(fs::is_directory(UserPresets() / "Live1"));
  for (int i = 0; i < 32; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d Init Program.fxp", i);
    const fs::path file = UserPresets() / "Live1" / name;
    ASSERT_TRUE(fs::exists(file)) << name;
    const std::vector<uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 2805u);
    // Each file is a 60-byte header followed by the 2,745-byte program slot (60 + 2,745 = 2,805).
    EXPECT_EQ(std::memcmp(bytes.data() + 60, &plugin->GetProgramSlot(i), 2745), 0) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(UserPresets() / "Live1"), fs::directory_iterator()), 32);

  // A second export finds Live1 taken and uses Live2, while Live stays empty.
  ASSERT_TRUE(plugin->ExportBankAsPrograms());
  EXPECT_TRUE(fs::is_directory(UserPresets() / "Live2"));
  EXPECT_TRUE(fs::is_empty(UserPresets() / "Live"));
}

// A bank loaded from a file names slot 5 "../../x" and has a bank file name starting with "..".
// Slot 5 must become "05 ....x.fxp" inside "..Evil", and every preset file must lie in that
// folder.
TEST_F(FilesFoldersTest, BankExportKeepsNamesFromOutsideDataInsideItsFolder) {
  LibraryHalvo* source = Open();
  ASSERT_NE(source, nullptr);
  // A bank whose slot 5 is named like a path and whose file name climbs out.
  std::vector<uint8_t> chunk = host->GetChunk(false);
  auto* image = reinterpret_cast<pelm::synth::AllDataChunk*>(chunk.data());
  pelm::synth::SetFieldText(image->programs[5].name, "../../x");
  const fs::path bank = Home() / "..Evil.fxb";
  WriteBytes(bank, pelm::synth::BuildFxFile(false, pelm::synth::kHalvoFileId, 1, "", chunk.data(),
                                            static_cast<uint32_t>(chunk.size())));
  LibraryHalvo* plugin = OpenIn(other);
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(plugin->LoadFxFile(bank.c_str(), false));
  ASSERT_TRUE(plugin->ExportBankAsPrograms());
  EXPECT_TRUE(fs::exists(UserPresets() / "..Evil" / "05 ....x.fxp"));
  for (const std::string& f : FilesBelow(UserPresets())) EXPECT_EQ(f.rfind("..Evil/", 0), 0u) << f;
  // Apart from presets and Settings, nothing may be written under documents.
  EXPECT_EQ(FilesBelow(Home() / "documents").size(), FilesBelow(UserPresets()).size() +
                                                           FilesBelow(Home() / "documents" / "PELM" / "Halvo" / "Settings").size());
}

}  // namespace
}  // namespace halvo::test
