/*
 * Checks three file formats and the rules for loading them. Program and bank files are built by
 * BuildFxFile and read back by ParseFxImage. A program file is a 60-byte big-endian header
 * followed by the 2,745-byte record; a bank file is a 160-byte header followed by the 95,394-byte
 * chunk. ParseFxImage checks the header against an id filter such as AcceptsHalvoFileId and
 * returns a pointer to the chunk inside the caller's buffer. Controller map files are 160 bytes
 * with the map at offset 32 and can be read in either byte order. The last tests cover how a
 * controller assignment keeps one controller per parameter and how a stored global file is checked
 * on load.
 */
#include "StateFixtures.h"

#include "plugin/PresetFiles.h"

#include <gtest/gtest.h>

using namespace state_test;

namespace {

std::vector<uint8_t> ProgramFile(uint32_t fxId = kHalvoFileId)
{
    const ProgramRecord& record = InitProgram();
    return BuildFxFile(true, fxId, kFxProgramParamCount, "Init Program", &record, sizeof record);
}

std::vector<uint8_t> BankFile(uint32_t fxId = kHalvoFileId)
{
    // Filling the chunk with 0x11 lets the layout test find its first byte at offset 160.
    std::vector<uint8_t> chunk(kAllDataChunkSize, 0x11);
    // The count 57 is written as given and read back unchanged.
    return BuildFxFile(false, fxId, 57, nullptr, chunk.data(), static_cast<uint32_t>(chunk.size()));
}

bool ParseImage(const std::vector<uint8_t>& file, bool isProgram, FxFileHeader& header, const uint8_t*& chunk)
{
    return ParseFxImage(file.data(), file.size(), isProgram, AcceptsHalvoFileId, header, chunk);
}

}  // namespace

TEST(FxFiles, ProgramFileLayout)
{
    const std::vector<uint8_t> file = ProgramFile();
    ASSERT_EQ(file.size(), 2805u);
    // Header words are big-endian: bytes 4 to 7 stay zero, then come the type, format version 1,
    // the file id, id version 1 and the count 0xE0, that is 224.
    const uint8_t expected[] = {'C', 'c', 'n', 'K', 0, 0, 0, 0, 'F', 'P', 'C', 'h', 0, 0, 0, 1,
                                'Z', 'W', 'D', 'S', 0, 0, 0, 1, 0, 0, 0, 0xE0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), file.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[28])), "Init Program");
    // The name occupies bytes 28 to 55; after "Init Program" the rest is zero.
    for (size_t i = 28 + 12; i < 56; ++i)
        EXPECT_EQ(file[i], 0) << i;
    // 0x0AB9 is 2,745, the record size, and 60 + 2,745 gives the 2,805-byte file.
    const uint8_t size[] = {0x00, 0x00, 0x0A, 0xB9};
    EXPECT_TRUE(std::equal(std::begin(size), std::end(size), file.begin() + 56));
    EXPECT_EQ(std::memcmp(&file[60], &InitProgram(), kProgramRecordSize), 0);
}

TEST(FxFiles, BankFileLayout)
{
    const std::vector<uint8_t> file = BankFile();
    // The 160-byte header plus the 95,394-byte chunk.
    ASSERT_EQ(file.size(), 95554u);
    EXPECT_EQ(std::memcmp(&file[8], "FBCh", 4), 0);
    EXPECT_EQ(ReadBe32(&file[24]), 57u);  // the number of sounds
    EXPECT_EQ(ReadBe32(&file[28]), 0u);
    // Bytes 32 to 155 are zero filler between the count words and the chunk size.
    for (size_t i = 32; i < 156; ++i)
        EXPECT_EQ(file[i], 0) << i;
    EXPECT_EQ(ReadBe32(&file[156]), 95394u);
    EXPECT_EQ(file[160], 0x11);
}

TEST(FxFiles, ProgramNameIsCutAt24Characters)
{
    const std::vector<uint8_t> header =
        BuildFxHeader(true, kHalvoFileId, 224, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 2745);
    // A 30-character name keeps its first 24 characters, and the last 4 bytes of the 28-byte field
    // are zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&header[28]), 28),
              std::string("ABCDEFGHIJKLMNOPQRSTUVWX") + std::string(4, '\0'));
}

TEST(FxFiles, RoundTripAndAcceptedIds)
{
    for (const char* id : {"ZWDS", "ZWDE", "HLVA", "HLVE"}) {
        // FourCharCode takes a terminated string, so the four letters are copied into a zeroed
        // five-byte array.
        char code[5] = {};
        std::memcpy(code, id, 4);
        const uint32_t fxId = FourCharCode(code);
        FxFileHeader header;
        const uint8_t* chunk = nullptr;
        const std::vector<uint8_t> bank = BankFile(fxId);
        ASSERT_TRUE(ParseImage(bank, false, header, chunk)) << id;
        EXPECT_EQ(header.fxId, fxId);
        EXPECT_EQ(header.count, 57);
        EXPECT_EQ(header.chunkSize, 95394u);
        // The returned pointer points into the caller's buffer: offset 160 in a bank, 60 in a
        // program.
        EXPECT_EQ(chunk, bank.data() + 160);
        const std::vector<uint8_t> program = ProgramFile(fxId);
        ASSERT_TRUE(ParseImage(program, true, header, chunk)) << id;
        EXPECT_EQ(header.count, 224);
        EXPECT_EQ(chunk, program.data() + 60);
    }
}

TEST(FxFiles, RefusesForeignAndMalformedHeaders)
{
    FxFileHeader header;
    const uint8_t* chunk = nullptr;
    auto refused = [&](std::vector<uint8_t> file, bool isProgram) { return !ParseImage(file, isProgram, header, chunk); };

    EXPECT_TRUE(refused(BankFile(FourCharCode("QXFV")), false));
    // The id must appear in big-endian order. Its reversed bytes are refused here, though the
    // little-endian controller map format below accepts them.
    EXPECT_TRUE(refused(BankFile(FourCharCode("SDWZ")), false));  // a byte-swapped id
    EXPECT_TRUE(refused(ProgramFile(), false));                    // a program is not a bank
    EXPECT_TRUE(refused(BankFile(), true));
    std::vector<uint8_t> params = ProgramFile();
    std::memcpy(&params[8], "FxCk", 4);  // a parameter list, not a chunk
    EXPECT_TRUE(refused(params, true));
    std::vector<uint8_t> magic = ProgramFile();
    magic[0] = 'c';
    EXPECT_TRUE(refused(magic, true));

    const std::vector<uint8_t> program = ProgramFile();
    // Files one byte short of each fixed header size are refused.
    EXPECT_TRUE(refused(std::vector<uint8_t>(program.begin(), program.begin() + 59), true));
    const std::vector<uint8_t> bank = BankFile();
    EXPECT_TRUE(refused(std::vector<uint8_t>(bank.begin(), bank.begin() + 159), false));
    // The chunk must be in the file.
    EXPECT_TRUE(refused(std::vector<uint8_t>(program.begin(), program.end() - 1), true));
    EXPECT_FALSE(refused(program, true));
}

TEST(FxFiles, ChunkSizeMustBeSaneAndPresent)
{
    FxFileHeader header;
    const uint8_t* chunk = nullptr;
    // Refused sizes: values that wrap or exceed kMaxFxChunkSize, zero, and 2,746, one byte more
    // than the file holds.
    for (uint32_t size : {0xFFFFFFFFu, 0u, 0x7FFFFFFFu, kMaxFxChunkSize + 1, 2746u}) {
        std::vector<uint8_t> file = ProgramFile();
        WriteBe32(&file[56], size);
        EXPECT_FALSE(ParseImage(file, true, header, chunk)) << size;
    }
    // A header alone passes the header check; the caller then reads the chunk.
    std::vector<uint8_t> file = ProgramFile();
    WriteBe32(&file[56], kMaxFxChunkSize);
    // ParseFxHeader checks only the size field against kMaxFxChunkSize, not that the chunk follows
    // in the file.
    EXPECT_TRUE(ParseFxHeader(file.data(), 60, true, AcceptsHalvoFileId, header));
    EXPECT_EQ(header.chunkSize, kMaxFxChunkSize);
    EXPECT_FALSE(ParseFxHeader(nullptr, 60, true, AcceptsHalvoFileId, header));
}

TEST(FxFiles, OlderProgramChunkLoadsThroughTheUpgrade)
{
    const std::vector<uint8_t> record = Bytes(InitProgram());
    // A 2,048-byte chunk of an older layout still parses as a program file; only
    // UpgradeProgramBlock tells the layout apart, by its size.
    const std::vector<uint8_t> file = BuildFxFile(true, kHalvoFileId, 224, "Old", record.data(), 2048);
    FxFileHeader header;
    const uint8_t* chunk = nullptr;
    ASSERT_TRUE(ParseImage(file, true, header, chunk));
    ProgramRecord upgraded;
    ASSERT_TRUE(UpgradeProgramBlock(chunk, header.chunkSize, upgraded));
    EXPECT_EQ(FieldText(upgraded.soundName), "Init Program");
    EXPECT_EQ(Value(upgraded.infoTypeId), -1);
}

TEST(ControllerMapFiles, LayoutAndRoundTrip)
{
    ControllerMap map;
    std::copy(std::begin(GlobalBlockTemplate().controllerMap), std::end(GlobalBlockTemplate().controllerMap),
              map.begin());
    const auto file = BuildControllerMapFile(map, kHalvoFileId);
    // The big-endian header holds "cmap", size 152 (eight less than the 160-byte file), version
    // 0x02030000 at byte 8, zeros, the id at 16 and the version again at 20.
    const uint8_t head[] = {'c', 'm', 'a', 'p', 0, 0, 0, 152, 2, 3, 0, 0, 0, 0, 0, 0, 'Z', 'W', 'D', 'S', 2, 3, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), file.begin()));
    for (size_t i = 24; i < 32; ++i)
        EXPECT_EQ(file[i], 0);
    for (size_t i = 128; i < 160; ++i)
        EXPECT_EQ(file[i], 0);
    // The template maps controller 5 to parameter 3, stored at offset 32 + 5.
    EXPECT_EQ(file[32 + 5], 3);
    ControllerMap read {};
    ASSERT_TRUE(ParseControllerMapFile(file.data(), file.size(), AcceptsHalvoFileId, read));
    EXPECT_EQ(read, map);
}

TEST(ControllerMapFiles, LittleEndianTwinReadsTheSame)
{
    ControllerMap map;
    map.fill(255);
    map[3] = 7;
    map[10] = 230;
    // Older releases wrote every header number little-endian.
    std::array<uint8_t, 160> twin {};
    std::memcpy(&twin[0], "pamc", 4);
    twin[4] = 152;
    // Every header word is written in reverse byte order: magic, size 152 at byte 4, version and
    // id.
    const uint8_t version[] = {0x00, 0x01, 0x02, 0x01};  // 0x01020100
    std::memcpy(&twin[8], version, 4);
    std::memcpy(&twin[16], "SDWZ", 4);
    std::copy(map.begin(), map.end(), twin.begin() + 32);
    ControllerMap read {};
    ASSERT_TRUE(ParseControllerMapFile(twin.data(), twin.size(), AcceptsHalvoFileId, read));
    EXPECT_EQ(read, map);
    // Recognised by the id alone as well.
    std::memset(&twin[8], 0, 4);
    ASSERT_TRUE(ParseControllerMapFile(twin.data(), twin.size(), AcceptsHalvoFileId, read));
}

TEST(ControllerMapFiles, RefusesBadFiles)
{
    ControllerMap map;
    map.fill(255);
    const auto good = BuildControllerMapFile(map, kHalvoFileId);
    ControllerMap read;
    // Filling the output with 9 shows that each refused file leaves it untouched.
    read.fill(9);
    EXPECT_FALSE(ParseControllerMapFile(good.data(), 159, AcceptsHalvoFileId, read));
    auto wrongMagic = good;
    wrongMagic[0] = 'C';
    EXPECT_FALSE(ParseControllerMapFile(wrongMagic.data(), 160, AcceptsHalvoFileId, read));
    auto wrongSize = good;
    // The size field must say 152.
    WriteBe32(&wrongSize[4], 160);
    EXPECT_FALSE(ParseControllerMapFile(wrongSize.data(), 160, AcceptsHalvoFileId, read));
    const auto foreign = BuildControllerMapFile(map, FourCharCode("QXFV"));
    EXPECT_FALSE(ParseControllerMapFile(foreign.data(), 160, AcceptsHalvoFileId, read));
    EXPECT_EQ(read[0], 9);  // untouched
    // A longer file gives its first 160 bytes.
    std::vector<uint8_t> longer(good.begin(), good.end());
    longer.resize(400, 0xEE);
    EXPECT_TRUE(ParseControllerMapFile(longer.data(), longer.size(), AcceptsHalvoFileId, read));
}

TEST(ControllerMapFiles, AssignmentsKeepOneControllerPerParameter)
{
    GlobalBlock g = GlobalBlockTemplate();
    ControllerMap entries;
    entries.fill(255);
    entries[3] = 7;
    entries[5] = 7;
    entries[8] = 230;
    entries[9] = 223;
    entries[18] = 254;
    for (int c = 0; c < kControllerMapSize; ++c)
        AssignControllerParameter(g.controllerMap, c, entries[c]);
    EXPECT_EQ(g.controllerMap[3], 255);
    EXPECT_EQ(g.controllerMap[5], 7);
    EXPECT_EQ(g.controllerMap[8], 255);
    EXPECT_EQ(g.controllerMap[9], 223);
    EXPECT_EQ(g.controllerMap[18], 255);
    // Controller indexes outside 0 to 95, and negative parameters, return 255.
    EXPECT_EQ(AssignControllerParameter(g.controllerMap, 96, 3), 255);
    EXPECT_EQ(AssignControllerParameter(g.controllerMap, -1, 3), 255);
    EXPECT_EQ(AssignControllerParameter(g.controllerMap, 0, -4), 255);
    EXPECT_EQ(g.controllerMap[0], 255);
}

TEST(GlobalFiles, SizeRulesAndChecks)
{
    GlobalBlock stored = GlobalBlockTemplate();
    stored.header.version = 7;
    // Byte 300 lies in the controller area. With the stored version 7, loading clears it to 0xFF.
    reinterpret_cast<uint8_t*>(&stored)[300] = '%';
    stored.masterTune = -3.0f;
    std::vector<uint8_t> file = BuildGlobalFile(stored);
    ASSERT_EQ(file.size(), 2048u);
    GlobalBlock block = GlobalBlockTemplate();
    block.scale = 0.75f;
    // Files shorter than 2,048 bytes are refused and leave the block as it was.
    EXPECT_FALSE(ParseGlobalFile(file.data(), 1000, block));
    EXPECT_FALSE(ParseGlobalFile(file.data(), 2047, block));
    EXPECT_EQ(Value(block.scale), 0.75f);
    // Longer files are accepted.
    file.resize(4096, 0x33);
    ASSERT_TRUE(ParseGlobalFile(file.data(), file.size(), block));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&block)[300], 0xFF);
    EXPECT_EQ(Value(block.header.version), 0x02030000u);
    // The stored master tune of -3 is clamped to 0, and scale comes from the file instead of the
    // caller's 0.75.
    EXPECT_EQ(Value(block.masterTune), 0.0f);
    EXPECT_EQ(Value(block.scale), 0.0f);
    EXPECT_EQ(Value(block.reserved1024[255]), 0u);
}
