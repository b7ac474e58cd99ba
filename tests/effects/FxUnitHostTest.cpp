/*
 * Checks the unit as a VST host sees it: identity fields and dispatcher answers, parameter
 * clamping and special parameters, text lengths, the byte layout of program and bank chunks,
 * refusal of bad chunks and files without side effects, failed saves, start-up bank lookup,
 * host-name flags and creation failures. Each TEST_F starts from the unit the fixture opened in
 * SetUp. Tests that need another host product or rate call OpenUnit again with it. The helpers in
 * the anonymous namespace read dispatcher strings, give each test its own temporary folder, and
 * move raw file bytes in and out so tests can corrupt saved images.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FxUnitFixture.h"
#include "engine/ParamQuantise.h"
#include "support/SaveTargets.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// The buffer starts zeroed, so an opcode that writes nothing yields an empty string; 256 bytes
// leaves room beyond the 24-character limit the tests check.
std::string HostString(MiniHost& host, VstInt32 opcode, VstInt32 index = 0) {
    char text[256] = {};
    host.Dispatch(opcode, index, 0, text);
    return text;
}

// A fresh temporary folder, removed with the object.
struct TempFolder {
    // mkdtemp replaces the six X's in the writable array with a unique suffix and creates the
    // folder, so parallel runs do not share files.
    TempFolder() {
        char pattern[] = "/tmp/halvo-fx-XXXXXX";
        path = mkdtemp(pattern);
    }
    // remove_all deletes the folder with everything written into it, so each test's saved files
    // vanish when the object leaves scope.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator reads every byte unformatted; a missing or unreadable file gives an
    // empty vector, which the comparisons then treat as different content.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The default ofstream mode truncates, so WriteBytes replaces the whole file rather than
    // patching it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST_F(FxUnitTest, IdentityTable) {
    AEffect* e = host.effect();
    EXPECT_EQ(e->uniqueID, 0x51584656);  // QXFV
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, 64);
    EXPECT_EQ(e->numPrograms, 128);
    // Only these three flags may be set; any extra flag fails the exact comparison.
    EXPECT_EQ(e->flags, effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(HostString(host, effGetEffectName), "Ostrel");
    EXPECT_EQ(HostString(host, effGetProductString), "Ostrel");
    EXPECT_EQ(HostString(host, effGetVendorString), "PELM");
    EXPECT_EQ(host.Dispatch(effGetVendorVersion), 0x02030000);
    char receive[] = "receiveVstMidiEvent";
    char events[] = "receiveVstEvents";
    char bypass[] = "bypass";
    // effCanDo answers 1 for both MIDI strings and -1 for "bypass", so the host is told the unit
    // cannot be bypassed by it.
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, receive), 1);
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, events), 1);
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, bypass), -1);
    // Inputs and outputs must answer alike: pins 0 and 1 are the stereo pair Lch and Rch, while 2
    // and -1 are refused with 0 and leave the struct unread.
    for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
        VstPinProperties pin{};
        EXPECT_EQ(host.Dispatch(opcode, 0, 0, &pin), 1);
        EXPECT_STREQ(pin.label, "Lch");
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(host.Dispatch(opcode, 1, 0, &pin), 1);
        EXPECT_STREQ(pin.label, "Rch");
        EXPECT_EQ(host.Dispatch(opcode, 2, 0, &pin), 0);
        EXPECT_EQ(host.Dispatch(opcode, -1, 0, &pin), 0);
    }
    // Index 4 is reported as not automatable while 5 and 40 are; 64 and -1 fall outside the 64
    // parameters and also give 0.
    EXPECT_EQ(host.Dispatch(effCanBeAutomated, 4), 0);
    EXPECT_EQ(host.Dispatch(effCanBeAutomated, 5), 1);
    EXPECT_EQ(host.Dispatch(effCanBeAutomated, 40), 1);
    EXPECT_EQ(host.Dispatch(effCanBeAutomated, 64), 0);
    EXPECT_EQ(host.Dispatch(effCanBeAutomated, -1), 0);
}

// Parameters 0, 11, 13, 14, 16 and 10 do not simply store what is set: some snap, latch, ignore
// the value or show fixed texts, and out-of-range writes must leave the edit buffer untouched.
TEST_F(FxUnitTest, SpecialParameters) {
    host.SetParameter(0, 0.7f);
    EXPECT_EQ(host.GetParameter(0), 1.0f);
    host.SetParameter(16, 0.5f);
    EXPECT_EQ(host.GetParameter(16), 0.5f);
    // Worked value: 0.52 * 12 = 6.24 snaps to step 6, and 6 / 12 reads back as 0.5.
    host.SetParameter(16, 0.52f);
    EXPECT_EQ(host.GetParameter(16), 0.5f);  // sources are always s / 12
    host.SetParameter(13, 1.0f);
    EXPECT_EQ(host.GetParameter(13), 1.0f);
    host.SetParameter(13, 0.0f);
    EXPECT_EQ(host.GetParameter(13), 1.0f);  // latched
    EXPECT_EQ(host.GetParameter(11), 0.0f);  // channel -1
    host.SetParameter(11, 1.0f);
    EXPECT_EQ(host.GetParameter(11), 0.0f);  // only the Tandrel host sets the channel
    // A display request for index 13 writes nothing, so the pre-filled text survives.
    char text[64] = "untouched";
    host.Dispatch(effGetParamDisplay, 13, 0, text);
    EXPECT_STREQ(text, "untouched");
    host.Dispatch(effGetParamDisplay, 14, 0, text);
    EXPECT_STREQ(text, "Generic PPC");
    host.Dispatch(effGetParamDisplay, 10, 0, text);
    EXPECT_STREQ(text, "No Effect");
    // Clamped values and ignored indexes.
    host.SetParameter(1, 3.0f);
    EXPECT_EQ(host.GetParameter(1), 1.0f);
    host.SetParameter(1, -2.0f);
    EXPECT_EQ(host.GetParameter(1), 0.0f);
    // The whole edit buffer is copied so the memcmp below proves that indexes -1, 64 and 1000
    // change no byte of it.
    const FxProgramRecord before = unit->GetEditBuffer();
    host.SetParameter(-1, 0.5f);
    host.SetParameter(64, 0.5f);
    host.SetParameter(1000, 0.5f);
    EXPECT_EQ(std::memcmp(&before, &unit->GetEditBuffer(), sizeof(before)), 0);
    // Reading an index outside 0..63 returns 0 instead of failing.
    EXPECT_EQ(host.GetParameter(-1), 0.0f);
    EXPECT_EQ(host.GetParameter(64), 0.0f);
}

TEST_F(FxUnitTest, TandrelHostSetsTheMidiChannel) {
    OpenUnit(44100.0f, "Tandrel");
    EXPECT_TRUE(unit->IsHostTandrel());
    // With 17 steps starting at -1, channel 3 is step 4 of 16 gaps, so it reads back as 4/16.
    host.SetParameter(11, StepToNorm(3, 17, -1));  // channel 3
    EXPECT_EQ(host.GetParameter(11), 4.0f / 16.0f);
}

TEST_F(FxUnitTest, TextsForTheHostAreAtMost24Characters) {
    // Every effect type is checked, because the names, labels and display texts come from the
    // selected DSP.
    for (int type = 0; type < kEffectTypeCount; ++type) {
        unit->SetParameterAt(kFxParamEffectType, StepToNorm(type, kEffectTypeCount, 0), 0);
        for (VstInt32 i = -2; i < 66; ++i) {
            for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
                char text[256];
                // The buffer is filled with 'x' and ended at 200, so an opcode that writes nothing
                // reads as 200 characters and fails the check.
                std::memset(text, 'x', sizeof(text));
                text[200] = '\0';
                host.Dispatch(opcode, i, 0, text);
                // Index 13's display is skipped because the unit writes no text for it (see
                // SpecialParameters), which would leave the 200 'x's.
                if (opcode == effGetParamDisplay && i == 13) continue;
                EXPECT_LE(std::strlen(text), 24u) << type << " " << i << " " << opcode;
            }
        }
    }
}

TEST_F(FxUnitTest, ProgramNamesAreCut) {
    char longName[] = "A name much longer than thirty-one characters";
    host.Dispatch(effSetProgramName, 0, 0, longName);
    // The stored name keeps 31 characters while the host is given only the first 16.
    EXPECT_EQ(std::strlen(unit->GetEditBuffer().name), 31u);
    EXPECT_EQ(HostString(host, effGetProgramName), "A name much long");  // 16 for the host
    char text[64];
    // Slot 5 of a fresh bank holds the default name; 128 and -1 lie outside the 128 programs and
    // return 0.
    EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 5, 0, text), 1);
    EXPECT_STREQ(text, "Init Program");
    EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 128, 0, text), 0);
    EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, -1, 0, text), 0);
}

// Layout traced from the offsets: a 1024-byte header, 128 records of 296 bytes ending at 1024 +
// 128 * 296 = 38912, 16 bytes of words, then two more records from 38928, giving 38928 + 2 * 296 =
// 39520.
TEST_F(FxUnitTest, FreshBankChunkBytes) {
    const std::vector<uint8_t> bank = host.GetChunk(false);
    ASSERT_EQ(bank.size(), 39520u);
    EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "lblg");
    // Bytes 4..7 are assembled little-endian before the comparison.
    EXPECT_EQ(bank[4] | bank[5] << 8 | bank[6] << 16 | bank[7] << 24, 1016);
    EXPECT_EQ(std::vector<uint8_t>(bank.begin() + 16, bank.begin() + 20), (std::vector<uint8_t>{0x01, 0x02, 0x90, 0x91}));
    const size_t programs = 1024;
    for (size_t p = 0; p < 128 + 2; ++p) {
        // Records 0..127 are the program table; p 128 and 129 are the two records after the words
        // at 38912.
        const size_t at = p < 128 ? programs + 296 * p : 38928 + 296 * (p - 128);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[at])), "Init Program") << p;
        // Each record is a 32-byte name, a 4-byte tag at 32, 4 version bytes at 36 and 64 floats
        // at 40, which makes 32 + 4 + 4 + 256 = 296 bytes.
        EXPECT_EQ(std::string(bank.begin() + at + 32, bank.begin() + at + 36), "xfon") << p;
        EXPECT_EQ(std::vector<uint8_t>(bank.begin() + at + 36, bank.begin() + at + 40),
                  (std::vector<uint8_t>{0x00, 0x00, 0x03, 0x02})) << p;
        uint32_t p2 = 0;
        // The float for parameter 2 is compared as raw bits, so the default must match to the last
        // bit.
        std::memcpy(&p2, &bank[at + 40 + 8], 4);
        EXPECT_EQ(p2, 0x3F471C72u) << p;
        float values[64];
        std::memcpy(values, &bank[at + 40], sizeof(values));
        for (int i = 0; i < 64; ++i) {
            // These ten parameters default to the middle of their range.
            const bool half = i == 5 || i == 6 || i == 17 || i == 18 || i == 21 || i == 22 || i == 25 ||
                              i == 26 || i == 29 || i == 30;
            const float expected = i == 1 ? 1.0f : (i == 2 || i == 3) ? kFxDefaultGainNorm : half ? 0.5f : 0.0f;
            EXPECT_EQ(values[i], expected) << p << " " << i;
        }
    }
    // Word 0 holds the current program and word 1 the modified flag, as the later tests that write
    // 38912 and 38916 show; a fresh bank has both at 0.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&bank[38912]);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    // A program chunk is exactly one 296-byte record.
    EXPECT_EQ(host.GetChunk(true).size(), 296u);
}

TEST_F(FxUnitTest, ProgramChunkReportsModifiedBankChunkItsFlag) {
    // Parameter 13 latches at 1 (see SpecialParameters), so the chunks below show whether a load
    // carries it.
    unit->SetParameterAt(13, 1.0f, 0);
    unit->SetParameterAt(kFxParamDryWet, 0.3f, 0);
    unit->SetParameterAt(18, 0.9f, 0);
    std::vector<uint8_t> program = host.GetChunk(true);
    std::vector<uint8_t> bank = host.GetChunk(false);

    // A freshly opened unit ensures that what is read back came from the chunk and not from the
    // earlier edits.
    OpenUnit();
    ASSERT_EQ(host.SetChunk(program, true), 1);
    EXPECT_TRUE(unit->IsModified());
    // The program's latched 1.0 is restored, while the bank load below leaves the new unit's 0.
    EXPECT_EQ(unit->GetEditBuffer().param[13], 1.0f);  // a program chunk brings its slot position
    EXPECT_EQ(unit->GetEditBuffer().param[18], 0.5f);  // DMod values read as rest
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.3f);

    OpenUnit();
    // The bank saved after the edits carries a set modified flag, and loading it sets IsModified.
    ASSERT_EQ(host.SetChunk(bank, false), 1);
    EXPECT_TRUE(unit->IsModified());  // the image's stored flag
    EXPECT_EQ(unit->GetEditBuffer().param[13], 0.0f);  // a bank keeps the unit's own
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.3f);
    // Byte 38916 is the low byte of the stored modified-flag word; zeroing it and reloading clears
    // IsModified.
    bank[38916] = 0;
    ASSERT_EQ(host.SetChunk(bank, false), 1);
    EXPECT_FALSE(unit->IsModified());
}

TEST_F(FxUnitTest, RefusedChunksChangeNothing) {
    unit->SetParameterAt(kFxParamDryWet, 0.3f, 0);
    const std::vector<uint8_t> before = host.GetChunk(false);
    FxProgramRecord record = unit->GetEditBuffer();
    // Version 0 makes the record unacceptable even though the size is right, so dry/wet must stay
    // 0.3.
    record.version = 0;
    record.param[kFxParamDryWet] = 0.9f;
    std::vector<uint8_t> program(reinterpret_cast<uint8_t*>(&record), reinterpret_cast<uint8_t*>(&record) + sizeof(record));
    EXPECT_EQ(host.SetChunk(program, true), 0);
    EXPECT_EQ(host.SetChunk(std::vector<uint8_t>(20, 0x55), true), 0);  // short: version reads 0
    std::vector<uint8_t> bank = before;
    // Zeroing the four version bytes of program 9 makes a single record in the bank invalid.
    bank[1024 + 296 * 9 + 36] = 0;
    bank[1024 + 296 * 9 + 37] = 0;
    bank[1024 + 296 * 9 + 38] = 0;
    bank[1024 + 296 * 9 + 39] = 0;
    // This byte lies in program 0's name, a record that precedes the bad one, so the final
    // equality proves the load is all or nothing.
    bank[1024 + 4] = 0x99;  // and a change that must not land
    EXPECT_EQ(host.SetChunk(bank, false), 0);
    EXPECT_EQ(host.GetChunk(false), before);
}

TEST_F(FxUnitTest, BankWithCurrentProgramOutsideTheBankSelectsProgramZero) {
    std::vector<uint8_t> bank = host.GetChunk(false);
    // 200 is past the last of the 128 programs, so the load succeeds but program 0 is selected.
    bank[38912] = 200;
    ASSERT_EQ(host.SetChunk(bank, false), 1);
    EXPECT_EQ(host.Dispatch(effGetProgram), 0);
}

TEST_F(FxUnitTest, BankFileRoundTripIsBitExact) {
    TempFolder folder;
    // Type, dry/wet, name, slot 3 and a global setting are all set, so the round trip covers
    // program, bank and global state.
    unit->SetParameterAt(kFxParamEffectType, StepToNorm(6, kEffectTypeCount, 0), 0);
    unit->SetParameterAt(kFxParamDryWet, 0.42f, 0);
    unit->SetEditBufferName("Saved");
    unit->StoreEditBuffer(3);
    unit->SetGlobalSetting(0, 0x80 | 20, false);
    const std::string path = folder.path + "/bank.fxb";
    ASSERT_TRUE(unit->SaveFxFile(path.c_str(), false, true));
    const std::vector<uint8_t> saved = host.GetChunk(false);
    // The file is a 160-byte header followed by the same 39520-byte bank chunk that GetChunk
    // returns.
    EXPECT_EQ(ReadBytes(path).size(), 160u + 39520u);

    // Each saved item is changed, slot 100 is overwritten and selected, so an equal chunk after
    // loading means all of them came from the file.
    unit->SetParameterAt(kFxParamEffectType, StepToNorm(16, kEffectTypeCount, 0), 0);
    unit->SetParameterAt(kFxParamDryWet, 0.1f, 0);
    unit->SetEditBufferName("Changed");
    unit->StoreEditBuffer(3);
    unit->StoreEditBuffer(100);
    unit->SetGlobalSetting(4, 0, false);
    unit->SelectProgram(100);
    ASSERT_NE(host.GetChunk(false), saved);

    ASSERT_TRUE(unit->LoadFxFile(path.c_str(), false));
    EXPECT_EQ(host.GetChunk(false), saved);
    // A successful load also records the file's path as the bank path.
    EXPECT_STREQ(unit->GetBankFilePath(), path.c_str());
}

TEST_F(FxUnitTest, ProgramFileRoundTripAndTheOtherFileId) {
    TempFolder folder;
    unit->SetParameterAt(kFxParamDryWet, 0.42f, 0);
    unit->SetEditBufferName("Prog");
    const std::string path = folder.path + "/p.fxp";
    ASSERT_TRUE(unit->SaveFxFile(path.c_str(), true, false));
    std::vector<uint8_t> bytes = ReadBytes(path);
    // A program file is a 60-byte header plus one 296-byte record.
    ASSERT_EQ(bytes.size(), 60u + 296u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FPCh");
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "QXFV");
    // Byte 27 is the low byte of the big-endian count at offset 24, which is 64 here.
    EXPECT_EQ(bytes[27], 64);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "Prog");
    // Byte 59 is the low byte of the big-endian chunk size at offset 56, which is 296.
    EXPECT_EQ(bytes[59], 296 & 0xFF);

    // Changing only the ID's last byte still loads, so the unit accepts this second ID for program
    // files.
    bytes[19] = 'X';  // QXFX
    WriteBytes(path, bytes);
    unit->SetParameterAt(kFxParamDryWet, 0.9f, 0);
    ASSERT_TRUE(unit->LoadFxFile(path.c_str(), true));
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.42f);
}

// A save that fails part way (a full disk or quota) keeps the file that was
// there, byte for byte, and leaves nothing beside it.
TEST_F(FxUnitTest, AFailedFileSaveKeepsTheOldFile) {
    // Each case sets a size limit below the saved file's size, so the second save must fail part
    // way.
    const struct {
        const char* name;
        bool isPreset;
        bool startupBank;
        size_t sizeLimit;  // below the file's size
    } cases[] = {
        {"program", true, false, 100},
        {"bank", false, false, 16384},
        {"start-up bank", false, true, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Pointing XDG_CONFIG_HOME into the temporary folder keeps the start-up bank out of the
        // real user folder.
        setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
        const std::string path = c.startupBank ? unit->GetStartupBankPath(true) : folder.path + "/saved.fx";
        auto save = [&] {
            return c.startupBank ? unit->SaveStartupBank() : unit->SaveFxFile(path.c_str(), c.isPreset, true);
        };
        unit->SetParameterAt(kFxParamDryWet, 0.2f, 0);
        ASSERT_TRUE(save());
        const std::vector<uint8_t> old = ReadBytes(path);
        // Without this the limit might not be reached and the failure path would go untested.
        ASSERT_GT(old.size(), c.sizeLimit);
        unit->SetParameterAt(kFxParamDryWet, 0.7f, 0);
        // The save must fail with EFBIG instead of reporting success.
        EXPECT_EQ(SaveUnderFileSizeLimit(c.sizeLimit, save), EFBIG);
        EXPECT_TRUE(ReadBytes(path) == old) << "the old file changed";
        // Exactly one entry means the old file is still alone, so no partial or temporary file is
        // left beside it.
        const std::filesystem::directory_iterator entries(std::filesystem::path(path).parent_path());
        EXPECT_EQ(std::distance(entries, std::filesystem::directory_iterator()), 1);
        // The variable is cleared so later cases and tests see the default folder.
        unsetenv("XDG_CONFIG_HOME");
    }
}

TEST_F(FxUnitTest, BadFilesAreRefusedAndChangeNothing) {
    TempFolder folder;
    const std::string good = folder.path + "/good.fxb";
    ASSERT_TRUE(unit->SaveFxFile(good.c_str(), false, false));
    const std::vector<uint8_t> image = ReadBytes(good);
    // Dry/wet is changed after saving, so an accidental load from any bad file would show in the
    // chunk.
    unit->SetParameterAt(kFxParamDryWet, 0.25f, 0);
    const std::vector<uint8_t> state = host.GetChunk(false);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto variant = [&](const char* name, auto change) {
        std::vector<uint8_t> b = image;
        change(b);
        cases.push_back({name, b});
    };
    variant("wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; });
    // Byte 9 lies in the container tag, so this turns the bank tag into a program one.
    variant("program container", [](std::vector<uint8_t>& b) { b[9] = 'P'; });
    variant("wrong id", [](std::vector<uint8_t>& b) { b[19] = 'W'; });
    variant("truncated header", [](std::vector<uint8_t>& b) { b.resize(100); });
    variant("truncated chunk", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); });
    // Byte 156 is the high byte of the big-endian chunk size at 156..159, so the size claims far
    // more bytes than the file holds.
    variant("oversized chunk size", [](std::vector<uint8_t>& b) { b[156] = 0x7F; });
    variant("empty", [](std::vector<uint8_t>& b) { b.clear(); });
    for (const Case& c : cases) {
        const std::string path = folder.path + "/bad.fxb";
        WriteBytes(path, c.bytes);
        EXPECT_FALSE(unit->LoadFxFile(path.c_str(), false)) << c.name;
        EXPECT_EQ(host.GetChunk(false), state) << c.name;
    }
    EXPECT_FALSE(unit->LoadFxFile((folder.path + "/missing.fxb").c_str(), false));
    // A valid bank file is refused when a program is asked for.
    EXPECT_FALSE(unit->LoadFxFile(good.c_str(), true));  // a bank is not a program
}

TEST_F(FxUnitTest, ResumeRendersAPreRollAndSampleRateHasAFloor) {
    host.ClearRecords();
    // effMainsChanged with value 1 resumes the unit, which renders a pre-roll at once: 18 time
    // requests at one per 256-frame block is 4608 frames.
    host.Dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(host.CountCalls(audioMasterGetTime), 18u);  // one per 256-frame block
    EXPECT_EQ(host.CountCalls(audioMasterWantMidi), 1u);
    // A 4000 Hz rate is raised to the 8000 Hz floor in both the unit and its current DSP.
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 4000.0f);
    EXPECT_EQ(unit->getSampleRate(), 8000.0f);
    EXPECT_EQ(unit->GetCurrentDsp()->GetSampleRate(), 8000.0f);
}

TEST_F(FxUnitTest, LiveNeverReceivesDisplayUpdates) {
    OpenUnit(44100.0f, "Live");
    EXPECT_TRUE(unit->IsHostLive());
    // A chunk load, a program change and a forced update with flush all run, and none may reach
    // the Live host.
    host.SetChunk(host.GetChunk(false), false);
    host.Dispatch(effSetProgram, 0, 5);
    unit->RequestDisplayUpdate(true);
    unit->FlushDisplayUpdate();
    EXPECT_EQ(host.CountCalls(audioMasterUpdateDisplay), 0u);

    OpenUnit(44100.0f, "Other");
    host.ClearRecords();
    // Another host receives exactly one display update for the same program change.
    host.Dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.CountCalls(audioMasterUpdateDisplay), 1u);
}

TEST_F(FxUnitTest, HostNamesSetTheHostFlags) {
    // Host names are matched exactly: "Live " with a trailing blank sets no flag.
    const struct { const char* product; bool live, tandrel, own, aax; } rows[] = {
        {"Live", true, false, false, false}, {"Tandrel", false, true, false, false},
        {"OstrelHost", false, false, true, false}, {"OstrelAAX", false, false, false, true},
        {"Live ", false, false, false, false},
    };
    for (const auto& row : rows) {
        OpenUnit(44100.0f, row.product);
        EXPECT_EQ(unit->IsHostLive(), row.live) << row.product;
        EXPECT_EQ(unit->IsHostTandrel(), row.tandrel) << row.product;
        EXPECT_EQ(unit->IsHostOwnHost(), row.own) << row.product;
        EXPECT_EQ(unit->IsHostOwnAax(), row.aax) << row.product;
    }
    // Under this host, parameter names come from a separate table: index 4 has none and 40 reads
    // "Param 09".
    OpenUnit(44100.0f, "OstrelAAX");
    EXPECT_EQ(HostString(host, effGetParamName, 5), "Dry/Wet DMod Amount");
    EXPECT_EQ(HostString(host, effGetParamName, 40), "Param 09");
    EXPECT_EQ(HostString(host, effGetParamName, 2), "Input Gain");
    EXPECT_EQ(HostString(host, effGetParamName, 4), "");
}

TEST_F(FxUnitTest, DefaultFileNameReplacesUnsafeCharacters) {
    // Each of / : * ? becomes an underscore after the "Ostrel_" prefix.
    unit->SetEditBufferName("A/B:*?");
    char text[64];
    unit->GetDefaultFileName(text, sizeof(text), true);
    EXPECT_STREQ(text, "Ostrel_A_B___");
    unit->SetEditBufferName("q\"'<>;\\");
    unit->GetDefaultFileName(text, sizeof(text), true);
    EXPECT_STREQ(text, "Ostrel_q______");
    // A bank always gets the same fixed name, whatever the edit buffer is called.
    unit->GetDefaultFileName(text, sizeof(text), false);
    EXPECT_STREQ(text, "Untitled Bank.fxb");
}

TEST_F(FxUnitTest, StartupBankPrefersTheUserFolder) {
    TempFolder user, common;
    setenv("XDG_CONFIG_HOME", user.path.c_str(), 1);
    setenv("HALVO_COMMON_DATA_DIR", common.path.c_str(), 1);
    // The per-user path is built on XDG_CONFIG_HOME and the common path on HALVO_COMMON_DATA_DIR,
    // both ending in PELM/Ostrel/Ostrel.fxb; with neither file present, loading fails.
    EXPECT_EQ(unit->GetStartupBankPath(true), user.path + "/PELM/Ostrel/Ostrel.fxb");
    EXPECT_EQ(unit->GetStartupBankPath(false), common.path + "/PELM/Ostrel/Ostrel.fxb");
    EXPECT_FALSE(unit->LoadStartupBank());

    std::filesystem::create_directories(common.path + "/PELM/Ostrel");
    unit->SetParameterAt(kFxParamDryWet, 0.2f, 0);
    ASSERT_TRUE(unit->SaveFxFile(unit->GetStartupBankPath(false).c_str(), false, false));
    unit->SetParameterAt(kFxParamDryWet, 0.6f, 0);
    ASSERT_TRUE(unit->SaveStartupBank());  // makes the per-user folder
    unit->SetParameterAt(kFxParamDryWet, 0.9f, 0);
    // With both files present the per-user bank (0.6) wins over the common one (0.2).
    ASSERT_TRUE(unit->LoadStartupBank());
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.6f);
    std::filesystem::remove(unit->GetStartupBankPath(true));
    // After the per-user file is removed, loading falls back to the common bank.
    ASSERT_TRUE(unit->LoadStartupBank());
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.2f);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HALVO_COMMON_DATA_DIR");
}

TEST_F(FxUnitTest, VendorCommandThreeFormatsAValue) {
    char text[32] = {};
    struct {
        float value;
        int32_t length;
        char* text;
    } request{0.0f, 32, text};
    // Command 3 with value 2 writes the formatted request.value into request.text; 0.0 gives the
    // blank-padded "-oo" text.
    EXPECT_EQ(host.Dispatch(effVendorSpecific, 3, 2, &request), 1);
    EXPECT_STREQ(text, "  -oo   ");
    // Command 2 is not handled and returns 0.
    EXPECT_EQ(host.Dispatch(effVendorSpecific, 2, 0, &request), 0);
}

namespace {
// Refusing any allocation above 1 MiB makes the unit's work areas fail to allocate.
bool RefuseWorkAreas(size_t bytes) { return bytes > 1024 * 1024; }
FxEditorPort* NoEditor(FxUnit&) { return nullptr; }
AEffect* UnitWithoutEditor(audioMasterCallback callback) { return CreateFxUnit(callback, NoEditor); }
}  // namespace

// Both a refused allocation and an editor factory that returns null must make Open return null,
// and clearing the hook lets a normal unit open.
TEST(FxUnitCreation, AnyFailureGivesNoUnit) {
    SetFxAllocFailHook(RefuseWorkAreas);
    {
        MiniHost host(FxUnitEntry);
        EXPECT_EQ(host.Open(), nullptr);
    }
    // The hook is cleared before the second case, so that case fails only because of the missing
    // editor.
    SetFxAllocFailHook(nullptr);
    {
        MiniHost host(UnitWithoutEditor);
        EXPECT_EQ(host.Open(), nullptr);
    }
    MiniHost host(FxUnitEntry);
    EXPECT_NE(host.Open(), nullptr);
}
