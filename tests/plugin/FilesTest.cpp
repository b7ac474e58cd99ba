// Program and bank files of the plug-in object: the container bytes written,
// the file ids and chunks accepted, refusals that change nothing, and saves
// that never leave a half-written file behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "LibraryRig.h"
#include "support/Permissions.h"
#include "platform/BufferedFile.h"

namespace halvo::test {
namespace {

using pelm::synth::FourCharCode;
namespace fs = std::filesystem;

// Reads four bytes at `at` as one big-endian value, most significant byte first; the caller must
// keep `at + 3` inside `bytes`.
uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Writes `value` over the four bytes at `at` in big-endian order, so that Be32 at the same offset
// reads it back unchanged.
void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// A file whose writes stop short after a number of bytes.
class ShortWriteFile : public BufferedFile {
 public:
  // `room` is the total number of bytes this file will pass on, counted across all Write calls.
  explicit ShortWriteFile(int32_t room) : m_room(room) {}
  // Hands the base at most the remaining room and returns how many bytes it took. With a room of
  // 10, a 16-byte write returns 10, and every later write returns 0 without touching the file,
  // which the caller sees as a short write.
  int32_t Write(const void* buffer, int32_t count) override {
    const int32_t n = std::min(count, m_room);
    m_room -= n;
    return n > 0 ? BufferedFile::Write(buffer, n) : 0;
  }

 private:
  int32_t m_room;
};

class FilesTest : public LibrarySandboxTest {
 protected:
  // Each test gets an empty `files` folder under the sandbox home, so the directory count in the
  // short-write test sees only files that test made.
  void SetUp() override {
    LibrarySandboxTest::SetUp();
    files = Home() / "files";
    fs::create_directories(files);
  }
  // The plug-in's whole state as a host would save it.
  std::vector<uint8_t> BankChunk(MiniHost& h) { return h.GetChunk(false); }
  // Saves through the path-based entry point and returns the bytes on disk. EXPECT rather than
  // ASSERT lets the caller still inspect whatever was written when the save reports failure.
  std::vector<uint8_t> SavedFile(LibraryHalvo* plugin, bool isProgram, const std::string& name) {
    const fs::path path = files / name;
    EXPECT_TRUE(plugin->SaveFxFile(path.c_str(), isProgram, -1, false));
    return ReadBytes(path);
  }
  // Routes the bytes through a real file so ReadFxFile sees them as a host would. If the file
  // cannot be opened, the `&&` returns false without calling ReadFxFile.
  bool Load(LibraryHalvo* plugin, const std::vector<uint8_t>& bytes, bool isProgram, bool dryRun = false) {
    const fs::path path = files / "load.bin";
    WriteBytes(path, bytes);
    BufferedFile file;
    return file.Open(path.c_str(), BufferedFile::kRead | BufferedFile::kBinary) && plugin->ReadFxFile(file, isProgram, dryRun);
  }
  fs::path files;
};

TEST_F(FilesTest, ProgramFileOfTheInitStateHasTheContainerLayout) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  const std::vector<uint8_t> file = SavedFile(plugin, true, "init.fxp");
  // 2805 bytes is the 60-byte program header plus the 2745-byte chunk whose size is stored at
  // offset 56.
  ASSERT_EQ(file.size(), 2805u);
  // Offsets 0, 8 and 16 hold the container magic, the opaque-program magic and the plug-in id.
  // Offsets 4, 12, 20 and 24 hold the byte size (zero here), the format version, the plug-in
  // version and the 224 (0xE0) parameter count.
  const std::vector<uint8_t> head = {'C', 'c', 'n', 'K', 0, 0, 0, 0, 'F', 'P', 'C', 'h', 0, 0, 0, 1,
                                     'Z', 'W', 'D', 'S', 0, 0, 0, 1, 0, 0, 0, 0xE0};
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 28), head);
  // The 28-byte name field at offset 28 holds the NUL-terminated name with zero padding, compared
  // byte for byte.
  char name[28] = "Init Program";
  EXPECT_EQ(std::memcmp(&file[28], name, sizeof name), 0);
  EXPECT_EQ(Be32(file, 56), 2745u);
  // Everything after the header must be exactly the program chunk the host itself would fetch.
  const std::vector<uint8_t> chunk = host->GetChunk(true);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 60, file.end()), chunk);

  // The editor's road through an open file writes the same bytes.
  BufferedFile out;
  ASSERT_TRUE(out.Open((files / "open.fxp").c_str(), BufferedFile::kWrite | BufferedFile::kBinary));
  ASSERT_TRUE(plugin->WriteFxFile(out, true));
  out.Close();
  EXPECT_EQ(ReadBytes(files / "open.fxp"), file);
}

TEST_F(FilesTest, BankFileCountsTheSoundsAndHoldsTheBankImage) {
  // Three factory sounds make the program count at offset 24 read 3.
  for (const char* name : {"a", "b", "c"}) FactorySound("Bank", name);
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  const std::vector<uint8_t> file = SavedFile(plugin, false, "all.fxb");
  // 95554 is the 160-byte bank header plus the 95394-byte chunk whose size is stored at offset
  // 156.
  ASSERT_EQ(file.size(), 95554u);
  EXPECT_EQ(Be32(file, 8), FourCharCode("FBCh"));
  EXPECT_EQ(Be32(file, 16), FourCharCode("ZWDS"));
  EXPECT_EQ(Be32(file, 24), 3u);
  // Offset 28 is the current program, then 124 reserved bytes (32 to 155) must all be zero.
  EXPECT_EQ(Be32(file, 28), 0u);
  EXPECT_TRUE(std::all_of(file.begin() + 32, file.begin() + 156, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(Be32(file, 156), 95394u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 160, file.end()), BankChunk(*host));
}

TEST_F(FilesTest, BanksOfEveryProductIdLoad) {
  LibraryHalvo* source = Open();
  ASSERT_NE(source, nullptr);
  source->SetProgramName("From a bank");
  std::vector<uint8_t> bank = SavedFile(source, false, "source.fxb");
  // One saved bank is re-stamped at offset 16 with each id, and each is loaded into a fresh
  // plug-in in the other host, so every id must be accepted on its own.
  for (const char* id : {"ZWDS", "ZWDE", "HLVA", "HLVE"}) {
    SCOPED_TRACE(id);
    PutBe32(bank, 16, pelm::synth::ReadBe32(reinterpret_cast<const uint8_t*>(id)));
    LibraryHalvo* target = OpenIn(other);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(Load(target, bank, false));
    EXPECT_EQ(pelm::synth::FieldText(target->GetEditBuffer().name), "From a bank");
  }
}

TEST_F(FilesTest, ForeignAndBrokenContainersAreRefusedWithoutChange) {
  LibraryHalvo* source = Open();
  ASSERT_NE(source, nullptr);
  source->SetProgramName("Elsewhere");
  const std::vector<uint8_t> bank = SavedFile(source, false, "source.fxb");
  const std::vector<uint8_t> program = SavedFile(source, true, "source.fxp");
  // Each case is tried three ways: loading the file, a dry run of the file, and applying the bytes
  // from memory. The final comparison shows that none of them altered the target.
  struct Case {
    const char* what;
    bool isProgram;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    PutBe32(bytes, at, value);
    return bytes;
  };
  // A well-formed bank whose id is not one the plug-in accepts.
  cases.push_back({"effect unit bank", false, patched(bank, 16, FourCharCode("QXFV"))});
  cases.push_back({"swapped id", false, patched(bank, 16, FourCharCode("SDWZ"))});
  // A program stored as a parameter list rather than an opaque chunk.
  cases.push_back({"parameter list", true, patched(program, 8, FourCharCode("FxCk"))});
  cases.push_back({"bank as program", true, patched(program, 8, FourCharCode("FBCh"))});
  cases.push_back({"no container", true, patched(program, 0, FourCharCode("CcnX"))});
  // 59 bytes is one short of the 60-byte program header; 159 below is one short of the 160-byte
  // bank header.
  cases.push_back({"short header", true, std::vector<uint8_t>(program.begin(), program.begin() + 59)});
  cases.push_back({"short bank header", false, std::vector<uint8_t>(bank.begin(), bank.begin() + 159)});
  // Zero, sizes that overflow or exceed the data, one above 1 MiB, and 2746, one more than the
  // 2745 bytes actually present.
  for (uint32_t size : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 1024u * 1024u + 1u, 2746u})
    cases.push_back({"chunk size", true, patched(program, 56, size)});
  // 95395 claims one byte more than the 95394 chunk bytes the file holds.
  cases.push_back({"bank chunk past the end", false, patched(bank, 156, 95395u)});

  LibraryHalvo* target = OpenIn(other);
  ASSERT_NE(target, nullptr);
  const std::vector<uint8_t> before = BankChunk(*other);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Load(target, c.bytes, c.isProgram));
    EXPECT_FALSE(Load(target, c.bytes, c.isProgram, true));
    EXPECT_FALSE(target->ReadFxData(c.bytes.data(), c.bytes.size(), c.isProgram, false));
  }
  EXPECT_EQ(BankChunk(*other), before);
}

TEST_F(FilesTest, ARefusedChunkFailsTheLoad) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  const std::vector<uint8_t> tiny(100, 0x11);
  // A container that is well formed for this plug-in, but whose 100-byte chunk of 0x11 bytes the
  // plug-in refuses, so only the chunk check can fail.
  const std::vector<uint8_t> file =
      pelm::synth::BuildFxFile(true, pelm::synth::kHalvoFileId, 224, "Tiny", tiny.data(), uint32_t(tiny.size()));
  WriteBytes(files / "tiny.fxp", file);
  const std::vector<uint8_t> before = BankChunk(*host);

  // The path loader, the open-file reader and the in-memory reader must each report the refused
  // chunk.
  EXPECT_FALSE(plugin->LoadFxFile((files / "tiny.fxp").c_str(), true));
  EXPECT_FALSE(Load(plugin, file, true));
  EXPECT_FALSE(plugin->ReadFxData(file.data(), file.size(), true, false));
  EXPECT_TRUE(Load(plugin, file, true, true));  // a check alone does not parse the chunk
  EXPECT_EQ(BankChunk(*host), before);
}

TEST_F(FilesTest, DryRunChecksWithoutApplying) {
  LibraryHalvo* source = Open();
  ASSERT_NE(source, nullptr);
  source->SetProgramName("Checked");
  const std::vector<uint8_t> program = SavedFile(source, true, "checked.fxp");
  LibraryHalvo* target = OpenIn(other);
  ASSERT_NE(target, nullptr);
  const std::vector<uint8_t> before = BankChunk(*other);
  // Both the file and the in-memory dry runs succeed, yet the state compared next stays as it was.
  EXPECT_TRUE(Load(target, program, true, true));
  EXPECT_TRUE(target->ReadFxData(program.data(), program.size(), true, true));
  EXPECT_EQ(BankChunk(*other), before);
  // The same bytes applied for real do change the edit buffer, proving the dry run had something
  // to apply.
  EXPECT_TRUE(Load(target, program, true));
  EXPECT_EQ(pelm::synth::FieldText(target->GetEditBuffer().name), "Checked");
}

TEST_F(FilesTest, ProgramOfTheFirstLayoutLoadsThroughTheUpgrade) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  pelm::synth::ProgramRecord record = pelm::synth::InitProgramTemplate();
  pelm::synth::SetFieldText(record.name, "Old Layout");
  // A 2048-byte program record under the HLVA id, giving 60 + 2048 = 2108 bytes of file.
  const std::vector<uint8_t> file =
      pelm::synth::BuildFxFile(true, FourCharCode("HLVA"), 224, "Old Layout", &record, 2048);
  ASSERT_EQ(file.size(), 2108u);
  EXPECT_TRUE(Load(plugin, file, true));
  EXPECT_EQ(pelm::synth::FieldText(plugin->GetEditBuffer().name), "Old Layout");
}

TEST_F(FilesTest, AppliedBankImageSelectsTheFirstSound) {
  FactorySound("Bank", "a");
  FactorySound("Bank", "b");
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  // Selecting sound 1 first makes the switch back to 0 observable when the bank is applied.
  plugin->SelectSound(1);
  const std::vector<uint8_t> bank = SavedFile(plugin, false, "bank.fxb");
  // Dropping the last byte leaves the declared chunk one byte past the data; the refusal leaves
  // sound 1 selected.
  EXPECT_FALSE(plugin->ReadFxData(bank.data(), bank.size() - 1, false, false));  // chunk past the image
  EXPECT_EQ(plugin->getProgram(), 1);
  EXPECT_TRUE(plugin->ReadFxData(bank.data(), bank.size(), false, false));
  EXPECT_EQ(plugin->getProgram(), 0);
  EXPECT_FALSE(plugin->LoadFxResource(1, false, false));
}

TEST_F(FilesTest, ShortWritesFailAndSavesKeepTheOldFile) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  // Rooms of 0, 59, 60 and 2804 stop the 2805-byte program file before the header, one byte short
  // of it, right after it and one byte short of the end. Each must fail.
  for (int32_t room : {0, 59, 60, 2804}) {
    ShortWriteFile file(room);
    ASSERT_TRUE(file.Open((files / "short.fxp").c_str(), BufferedFile::kWrite | BufferedFile::kBinary));
    EXPECT_FALSE(plugin->WriteFxFile(file, true)) << room;
  }

  const fs::path target = files / "keep.fxp";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteBytes(target, old);
  // The file system refuses to grow any file past 1,000 bytes.
  signal(SIGXFSZ, SIG_IGN);
  // The limit is saved so it can be restored at once after the single save that must hit it.
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit small = limit;
  // A 1000-byte limit is below the 2805-byte program file, so the save cannot complete.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = plugin->SaveFxFile(target.c_str(), true, -1, false);
  setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(target), old);
  // Only short.fxp and keep.fxp may remain; a third entry would be a temporary file the failed
  // save left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 2);  // no leftovers
}

TEST_F(FilesTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  const fs::path folder = files / "locked";
  const fs::path target = folder / "keep.fxb";
  WriteBytes(target, {'o', 'l', 'd'});
  // Read and enter rights only, so no new file can be created in the folder; full rights are given
  // back before any check, so the sandbox can be cleaned up.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  bool saved = true;
  const bool restricted = RunWithoutPermissionOverride(folder, [&] {
    saved = plugin->SaveFxFile(target.c_str(), false, -1, true);
  });
  fs::permissions(folder, fs::perms::owner_all);
  // When the helper reports that the restriction did not hold, the failure below could not be
  // produced.
  if (!restricted) GTEST_SKIP() << "this process may write into read-only folders";
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The buffer starts non-empty so that an empty result proves GetDefaultFileName wrote it.
  char remembered[64] = "unchanged";
  plugin->GetDefaultFileName(remembered, sizeof remembered, false);
  EXPECT_STREQ(remembered, "");  // a failed save is not remembered
}

TEST_F(FilesTest, DefaultFileNamesFollowTheProgramAndTheRememberedBank) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  pelm::synth::SetFieldText(plugin->GetEditBuffer().soundName, "A/B:\"C'*?<>;\\");
  char text[64] = {};
  plugin->GetDefaultFileName(text, sizeof text, true);
  EXPECT_STREQ(text, "A_B__C_______");
  // A 4-byte buffer keeps three characters and the terminator.
  plugin->GetDefaultFileName(text, 4, true);
  EXPECT_STREQ(text, "A_B");

  const fs::path bank = files / "Live.fxb";
  ASSERT_TRUE(plugin->SaveFxFile(bank.c_str(), false, -1, true));
  plugin->GetDefaultFileName(text, sizeof text, false);
  // A 64-byte buffer holds at most 63 characters of the remembered path.
  EXPECT_EQ(std::string(text), bank.string().substr(0, 63));
  plugin->SaveFxFile((files / "program.fxp").c_str(), true, -1, true);  // programs are not remembered
  plugin->GetDefaultFileName(text, sizeof text, false);
  EXPECT_EQ(std::string(text), bank.string().substr(0, 63));
  // A bank name set directly replaces the remembered save path.
  plugin->SetBankName("Named.fxb", false);
  plugin->GetDefaultFileName(text, sizeof text, false);
  EXPECT_STREQ(text, "Named.fxb");
}

TEST_F(FilesTest, LoadedBankFileIsRemembered) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  const fs::path bank = files / "Remember.fxb";
  // The last argument is false here, so this save is not remembered and the name stays empty until
  // the load below.
  ASSERT_TRUE(plugin->SaveFxFile(bank.c_str(), false, -1, false));
  char text[1024] = {};
  plugin->GetDefaultFileName(text, sizeof text, false);
  EXPECT_STREQ(text, "");
  ASSERT_TRUE(plugin->LoadFxFile(bank.c_str(), false));
  plugin->GetDefaultFileName(text, sizeof text, false);
  EXPECT_EQ(std::string(text), bank.string());
}

}  // namespace
}  // namespace halvo::test
