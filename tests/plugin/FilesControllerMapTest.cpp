// Controller-map files: both byte orders, the header checks, the one
// controller per parameter rule, saving, and the default map of the settings
// folders read at start-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "LibraryRig.h"
#include "platform/BufferedFile.h"

namespace halvo::test {
namespace {

using pelm::synth::ControllerMap;
using pelm::synth::FourCharCode;
namespace fs = std::filesystem;

// Every entry is 255, which the loads below use as "this controller drives no parameter".
ControllerMap NoAssignments() {
  ControllerMap map;
  map.fill(255);
  return map;
}

// Copies the bytes from BuildControllerMapFile into a vector. The fxId defaults to the plugin's id
// so that tests can write a foreign one.
std::vector<uint8_t> MapFile(const ControllerMap& map, uint32_t fxId = FourCharCode("ZWDS")) {
  const auto bytes = pelm::synth::BuildControllerMapFile(map, fxId);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The same map as older releases wrote it: header numbers little-endian.
std::vector<uint8_t> LittleEndianMapFile(const ControllerMap& map, uint32_t version) {
  return LittleEndianMap(MapFile(map), version);
}

class FilesControllerMapTest : public LibrarySandboxTest {
 protected:
  // Writes the bytes to map.cmap under Home, opens it for binary reading and hands it to
  // ReadControllerMap. The result is false if the open fails or the reader refuses. A dry run only
  // checks the file and leaves the live map alone.
  bool Load(LibraryHalvo* plugin, const std::vector<uint8_t>& bytes, bool dryRun = false) {
    const fs::path path = Home() / "map.cmap";
    WriteBytes(path, bytes);
    BufferedFile file;
    return file.Open(path.c_str(), BufferedFile::kRead | BufferedFile::kBinary) && plugin->ReadControllerMap(file, dryRun);
  }
};

// The map is indexed by controller number and holds a parameter number. Entry 95 = 223 shows that
// the highest parameter is accepted.
TEST_F(FilesControllerMapTest, LittleEndianMapLoadsLikeItsBigEndianTwin) {
  ControllerMap map = NoAssignments();
  map[1] = 12;
  map[7] = 0;
  map[64] = 95;
  map[95] = 223;
  LibraryHalvo* big = Open();
  // Two instances, one per byte order, must end with identical live maps.
  LibraryHalvo* little = OpenIn(other);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(little, nullptr);
  ASSERT_TRUE(Load(big, MapFile(map)));
  ASSERT_TRUE(Load(little, LittleEndianMapFile(map, 0x01020100)));
  EXPECT_EQ(LiveMap(*big), map);
  EXPECT_EQ(LiveMap(*little), map);
  // The other old version, and a little-endian file known by its id alone.
  EXPECT_TRUE(Load(little, LittleEndianMapFile(map, 0x01010900), true));
  EXPECT_TRUE(Load(little, LittleEndianMapFile(map, 0x02030000), true));
}

TEST_F(FilesControllerMapTest, BrokenMapsAreRefusedWithoutChange) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  ControllerMap map = NoAssignments();
  map[3] = 40;
  const std::vector<uint8_t> good = MapFile(map);
  // Overwrites four header bytes at the given offset, most significant first. The cases use offset
  // 0 (magic), 4 (byteSize) and 16 (fx id).
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
    return bytes;
  };
  // Each case breaks one rule: a file one byte short of 160, a wrong magic, a byteSize field equal
  // to the file length, and another plugin's id.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"159 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"wrong magic", patched(0, FourCharCode("cmaq"))},
      {"byteSize 160", patched(4, 160)},
      {"foreign id", patched(16, FourCharCode("QXFV"))},
  };
  // The live map is compared before and after all the refused loads, dry or real.
  const ControllerMap before = LiveMap(*plugin);
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(Load(plugin, bytes));
    EXPECT_FALSE(Load(plugin, bytes, true));
  }
  EXPECT_EQ(LiveMap(*plugin), before);
  // The good file passes the dry run, but the map must not change.
  EXPECT_TRUE(Load(plugin, good, true));
  EXPECT_EQ(LiveMap(*plugin), before);  // a check changes nothing
}

// When controllers 3 and 5 both name parameter 7, only controller 5 keeps it and 3 falls back to
// 255. Parameters 230 and 224 lie past the last one (223) and become 255, while 223 is kept.
TEST_F(FilesControllerMapTest, EachParameterEndsOnOneControllerAndStrayEntriesMeanNone) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  ControllerMap map = NoAssignments();
  map[3] = 7;
  map[5] = 7;
  map[10] = 230;
  map[11] = 224;
  map[12] = 223;
  ASSERT_TRUE(Load(plugin, MapFile(map)));
  const ControllerMap live = LiveMap(*plugin);
  EXPECT_EQ(live[3], 255);
  EXPECT_EQ(live[5], 7);
  EXPECT_EQ(live[10], 255);
  EXPECT_EQ(live[11], 255);
  EXPECT_EQ(live[12], 223);
}

// The last argument of SaveControllerMapFile decides whether the path is remembered, so
// GetControllerMapPath reports first.cmap even though second.cmap was saved later.
TEST_F(FilesControllerMapTest, SavedMapHasTheFileLayoutAndOnlyARememberedSaveIsKept) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  plugin->SetParamOfController(20, 33);
  const fs::path first = Home() / "first.cmap";
  const fs::path second = Home() / "second.cmap";
  ASSERT_TRUE(plugin->SaveControllerMapFile(first.c_str(), true));
  ASSERT_TRUE(plugin->SaveControllerMapFile(second.c_str(), false));
  char remembered[1024] = {};
  plugin->GetControllerMapPath(remembered, sizeof remembered);
  EXPECT_EQ(std::string(remembered), first.string());

  const std::vector<uint8_t> bytes = ReadBytes(first);
  // The file is 160 bytes with the bytes 2, 3, 0, 0 at offsets 8–11. The map starts at byte 32
  // with one byte per controller, so controller 20 sits at byte 52 and holds 33.
  ASSERT_EQ(bytes.size(), 160u);
  EXPECT_EQ(bytes, MapFile(LiveMap(*plugin)));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<uint8_t>{2, 3, 0, 0}));
  EXPECT_EQ(bytes[32 + 20], 33);

  BufferedFile out;
  ASSERT_TRUE(out.Open((Home() / "open.cmap").c_str(), BufferedFile::kWrite | BufferedFile::kBinary));
  // Writing into an already open file must produce the same bytes as the saved file.
  ASSERT_TRUE(plugin->WriteControllerMap(out));
  out.Close();
  EXPECT_EQ(ReadBytes(Home() / "open.cmap"), bytes);
}

// Each case fills the two settings folders differently and starts a new instance. In the "user
// broken" case the user file is cut to 100 bytes, so it is refused and the common file's 22 is
// used. With no file at all, the template's value stays.
TEST_F(FilesControllerMapTest, DefaultMapComesFromTheUserFolderFirstThenTheCommonOne) {
  ControllerMap user = NoAssignments(), common = NoAssignments();
  user[1] = 11;
  common[1] = 22;
  struct Case {
    const char* what;
    bool hasUser, hasCommon, userBroken;
    int expected;  // parameter of controller 1 after start-up; -1: the template's
  };
  const Case cases[] = {{"none", false, false, false, -1},
                        {"common only", false, true, false, 22},
                        {"both", true, true, false, 11},
                        {"user broken", true, true, true, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both folders are cleared so that files from the previous case cannot be read.
    fs::remove_all(UserSettings());
    fs::remove_all(CommonSettings());
    if (c.hasUser) {
      std::vector<uint8_t> bytes = MapFile(user);
      if (c.userBroken) bytes.resize(100);
      WriteBytes(UserSettings() / "Halvo.cmap", bytes);
    }
    if (c.hasCommon) WriteBytes(CommonSettings() / "Halvo.cmap", MapFile(common));
    LibraryHalvo* plugin = Open();
    ASSERT_NE(plugin, nullptr);
    const int expected = c.expected >= 0 ? c.expected : pelm::synth::GlobalBlockTemplate().controllerMap[1];
    EXPECT_EQ(plugin->GetGlobalBlock().controllerMap[1], expected);
    // Releasing the host ends this instance, so the next case's Open reads the folders again.
    host.reset();
  }
}

// SaveDefaultControllerMap writes Halvo.cmap into the user settings folder. GetControllerMapPath
// must then overwrite "x" with an empty string. A second instance must read controller 40 as
// parameter 77.
TEST_F(FilesControllerMapTest, DefaultMapSavedIsTheOneTheNextInstanceReads) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  plugin->SetParamOfController(40, 77);
  ASSERT_TRUE(plugin->SaveDefaultControllerMap());
  EXPECT_TRUE(fs::exists(UserSettings() / "Halvo.cmap"));
  char remembered[16] = "x";
  plugin->GetControllerMapPath(remembered, sizeof remembered);
  EXPECT_STREQ(remembered, "");  // the default map is not remembered
  LibraryHalvo* next = OpenIn(other);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetGlobalBlock().controllerMap[40], 77);
}

}  // namespace
}  // namespace halvo::test
