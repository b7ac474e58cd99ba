// The installed factory sounds in the built plug-in module: each one loads as
// it stands, and each one sounds when a key is played and only then, at a
// sensible level, with a decaying envelope where its type promises one; on
// its audition phrase each sounds at the common level of the factory set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FactorySandbox.h"
#include "library/AuditionPhrases.h"
#include "library/AuditionPlayer.h"
#include "library/MidiFilePlayer.h"
#include "plugin/PresetFiles.h"
#include "support/AudioMeasure.h"
#include "support/MiniHost.h"
#include "tools/factory/FactoryLevelPhrases.h"
#include "tools/factory/FactoryPresetDesign.h"
#include "tools/factory/FactoryPresetLevels.h"
#include "tools/factory/FactoryPresets.h"

namespace halvo::test {
namespace {

using namespace pelm::synth;
namespace fs = std::filesystem;

constexpr double kSampleRate = 44100.0;
constexpr int32_t kTypeBell = 6;
constexpr int32_t kTypeHit = 8;
constexpr int32_t kTypeKey = 9;
constexpr int32_t kTypeDrum = 12;

struct InstalledSound {
    fs::path path;
    std::vector<uint8_t> chunk;
    int32_t typeId;
};

// A factory sound by where the install puts it below the product's Presets folder.
struct FactorySound {
    std::string bank;
    std::string file;
    fs::path RelativePath() const { return fs::path(bank) / file; }
};

void PrintTo(const FactorySound& sound, std::ostream* out) { *out << sound.RelativePath().string(); }

// Every program file the install puts below Presets: the sounds numbered
// through the banks, then the template. Taken from the designs, since the
// test program lists its cases before anything is installed.
std::vector<FactorySound> FactorySounds() {
    std::vector<FactorySound> sounds;
    int number = 0;
    for (const factory::BankDesign& bank : factory::FactoryBanks())
        for (const factory::PresetDesign& design : bank.presets)
            sounds.push_back({bank.name, factory::PresetFileName(++number, design.name)});
    sounds.push_back({factory::kTemplateFolder, std::string(factory::kTemplateProgramName) + ".fxp"});
    return sounds;
}

// "01 Round Bass.fxp" -> "01_Round_Bass"; the numbers keep the names unique.
std::string SoundCaseName(const ::testing::TestParamInfo<FactorySound>& info) {
    std::string name;
    for (const char c : fs::path(info.param.file).stem().string()) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (alphanumeric)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// The program chunk and sound type of an installed program file.
void ReadSound(const fs::path& path, InstalledSound& sound) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    FxFileHeader header;
    const uint8_t* chunk = nullptr;
    ASSERT_TRUE(ParseFxImage(bytes.data(), bytes.size(), true, AcceptsHalvoFileId, header, chunk)) << path;
    ProgramRecord record{};
    std::memcpy(&record, chunk, sizeof record);
    sound = {path, std::vector<uint8_t>(chunk, chunk + header.chunkSize), record.infoTypeId};
}

// The factory content of this build installed, and the built module to play it.
class InstalledFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string log;
        ASSERT_TRUE(sandbox.InstallFactoryContent(log)) << log;
    }

    fs::path PresetsFolder() const { return sandbox.ProductFolder() / "Presets"; }

    // A fresh instance of the module, started, that takes program chunks.
    std::unique_ptr<MiniHost> OpenPlugin() {
        std::string error;
        std::unique_ptr<MiniHost> host = MiniHost::Load(HALVO_MODULE_PATH, &error);
        if (!host || host->Open() == nullptr) {
            ADD_FAILURE() << "cannot open the plug-in: " << error;
            return nullptr;
        }
        host->sampleRate = kSampleRate;
        host->Start();
        return host;
    }

    static std::vector<float> Render(MiniHost& host, double seconds) {
        std::vector<float> all;
        std::vector<float> left;
        std::vector<float> right;
        const auto frames = static_cast<int32_t>(seconds * kSampleRate);
        for (int32_t done = 0; done < frames; done += host.blockSize) {
            host.ProcessReplacing(std::min(host.blockSize, frames - done), left, right);
            for (size_t i = 0; i < left.size(); ++i) all.push_back(0.5f * (left[i] + right[i]));
        }
        return all;
    }

    FactorySandbox sandbox;
};

// The tests over the whole installed set.
class FactoryPluginTest : public InstalledFactoryTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstalledFactoryTest::SetUp());
        for (const fs::path& path : ProgramFilesBelow(PresetsFolder()))
            ASSERT_NO_FATAL_FAILURE(ReadSound(path, sounds.emplace_back()));
        ASSERT_FALSE(sounds.empty());
    }

    std::vector<InstalledSound> sounds;
};

// One installed sound per case, so that ctest spreads the sounds over the cores.
class FactorySoundTest : public InstalledFactoryTest, public ::testing::WithParamInterface<FactorySound> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstalledFactoryTest::SetUp());
        const fs::path path = PresetsFolder() / GetParam().RelativePath();
        ASSERT_TRUE(fs::is_regular_file(path)) << "the install has no " << path;
        ASSERT_NO_FATAL_FAILURE(ReadSound(path, sound));
    }

    InstalledSound sound;
};

// The cases name exactly the sounds the install puts in place: every
// installed sound is played by its own cases.
TEST_F(FactoryPluginTest, TheSoundCasesAreTheInstalledSounds) {
    std::set<std::string> installed;
    for (const InstalledSound& sound : sounds) installed.insert(fs::relative(sound.path, PresetsFolder()).string());
    std::set<std::string> cases;
    for (const FactorySound& sound : FactorySounds()) cases.insert(sound.RelativePath().string());
    for (const std::string& path : installed) EXPECT_EQ(cases.count(path), 1u) << "no case plays the installed " << path;
    for (const std::string& path : cases) EXPECT_EQ(installed.count(path), 1u) << "the install has no " << path;
}

TEST_F(FactoryPluginTest, EverySoundLoadsAsItStands) {
    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetChunk(true).size(), kProgramRecordSize);
    for (const InstalledSound& sound : sounds) {
        SCOPED_TRACE(sound.path.filename().string());
        ASSERT_EQ(host->SetChunk(sound.chunk, true), 1);
        const std::vector<uint8_t> back = host->GetChunk(true);
        ASSERT_EQ(back.size(), sound.chunk.size());
        const auto differs = std::mismatch(back.begin(), back.end(), sound.chunk.begin());
        EXPECT_TRUE(differs.first == back.end()) << "first difference at record offset "
                                                 << (differs.first - back.begin());
    }
}

TEST_P(FactorySoundTest, PlaysAKeyAndRestsWithoutOne) {
    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetChunk(true).size(), kProgramRecordSize);
    ASSERT_EQ(host->SetChunk(sound.chunk, true), 1);

    const std::vector<float> rest = Render(*host, 0.3);
    EXPECT_LT(ToDb(Rms(rest, rest.size() / 3)), -80.0) << "sounds without a key";

    host->SendMidi({{{0x90, 60, 100}, 0}});
    const std::vector<float> held = Render(*host, 1.0);
    host->SendMidi({{{0x80, 60, 0}, 0}});
    const std::vector<double> envelope = RmsEnvelope(held, static_cast<size_t>(0.1 * kSampleRate));
    ASSERT_FALSE(envelope.empty());
    const double loudest = *std::max_element(envelope.begin(), envelope.end());
    EXPECT_GT(ToDb(loudest), -40.0) << "too quiet";
    EXPECT_LT(ToDb(loudest), -6.0) << "too loud";
    if (sound.typeId == kTypeDrum || sound.typeId == kTypeBell || sound.typeId == kTypeKey ||
        sound.typeId == kTypeHit) {
        EXPECT_LT(ToDb(envelope.back() / loudest), -6.0) << "does not decay while the key is held";
    }
}

// What the sequence player sends in one step of a render, with its frame in the block.
class PhraseEvents : public MidiFilePlayerListener {
public:
    void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t) override {
        if (length >= 2) due.push_back({{bytes[0], bytes[1], length > 2 ? bytes[2] : uint8_t{0}}, frame});
    }
    VstInt32 frame = 0;
    std::vector<MidiMessage> due;
};

// The phrase the sound library plays first for a sound type.
std::string AuditionPhraseFile(int32_t typeId) {
    const int32_t category = AuditionPlayer::GetDefaultCategory(typeId);
    int32_t phrase = 0;
    for (int32_t c = 0; c < category; ++c) phrase += AuditionCategoryPhraseCounts[c];
    return AuditionPhraseTable[phrase];
}

// Each sound (but the types the design names) plays its audition phrase
// within the band around the common level; each case prints and records its
// sound's level, one line of the table of the factory set.
TEST_P(FactorySoundTest, PlaysItsAuditionPhraseAtTheCommonLevel) {
    const std::string phraseFile = AuditionPhraseFile(sound.typeId);
    PhraseEvents events;
    MidiFilePlayer phrase;
    ASSERT_TRUE(phrase.Load((sandbox.ProductFolder() / "MIDI" / phraseFile).string())) << phraseFile;
    phrase.SetListener(&events);
    phrase.SetSampleRate(static_cast<float>(kSampleRate));

    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->SetChunk(sound.chunk, true), 1);
    std::vector<float> left, right, blockLeft, blockRight;
    phrase.Start();
    // The phrase once through, then one second for the release and the effects' tails.
    const auto tail = static_cast<size_t>(kSampleRate);
    size_t stopped = 0;
    while (left.size() < stopped + tail || phrase.IsPlaying()) {
        events.due.clear();
        // Small steps keep each event near its place in the block.
        for (VstInt32 offset = 0; offset < host->blockSize && phrase.IsPlaying(); offset += 32) {
            events.frame = offset;
            phrase.Advance(static_cast<uint32_t>(std::min<VstInt32>(32, host->blockSize - offset)));
        }
        if (phrase.IsPlaying()) stopped = left.size() + static_cast<size_t>(host->blockSize);
        if (!events.due.empty()) host->SendMidi(events.due);
        host->ProcessReplacing(host->blockSize, blockLeft, blockRight);
        left.insert(left.end(), blockLeft.begin(), blockLeft.end());
        right.insert(right.end(), blockRight.begin(), blockRight.end());
        ASSERT_LT(left.size(), static_cast<size_t>(60 * kSampleRate)) << "the phrase does not end";
    }
    const double level = factory::ActiveLevelDb(left, right, kSampleRate);
    float peak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    const char* exempt = factory::LevelExemption(sound.typeId);
    char line[160];
    std::snprintf(line, sizeof line, "%-28s %-18s %+6.1f dB, peak %6.1f dBFS%s",
                  sound.path.filename().string().c_str(), phraseFile.c_str(), level - factory::kPresetLevelDb,
                  ToDb(peak), exempt ? " (exempt)" : "");
    RecordProperty("level", line);
    std::printf("%s\n", line);
    EXPECT_LT(peak, 1.0f) << "reaches full scale on " << phraseFile;
    if (exempt) return;
    EXPECT_NEAR(level, factory::kPresetLevelDb, factory::kPresetLevelBandDb) << "on " << phraseFile;
}

// A stereo render of a note list, events at their frames in the block.
struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
    float Peak() const {
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        return peak;
    }
};

StereoRender RenderPhrase(MiniHost& host, const factory::LevelPhrase& phrase) {
    struct Due {
        int64_t frame;
        MidiMessage message;
    };
    std::vector<Due> events;
    for (const factory::TimedNote& note : phrase.notes) {
        const auto on = static_cast<int64_t>(note.start * kSampleRate);
        const auto off = static_cast<int64_t>((note.start + note.length) * kSampleRate);
        events.push_back({on, {{0x90, static_cast<uint8_t>(note.key), static_cast<uint8_t>(note.velocity)}, 0}});
        events.push_back({off, {{0x80, static_cast<uint8_t>(note.key), 0}, 0}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Due& a, const Due& b) { return a.frame < b.frame; });
    StereoRender render;
    std::vector<float> blockLeft, blockRight;
    const auto frames = static_cast<int64_t>(phrase.seconds * kSampleRate);
    size_t next = 0;
    for (int64_t done = 0; done < frames; done += host.blockSize) {
        std::vector<MidiMessage> due;
        for (; next < events.size() && events[next].frame < done + host.blockSize; ++next) {
            due.push_back(events[next].message);
            due.back().deltaFrames = static_cast<VstInt32>(events[next].frame - done);
        }
        if (!due.empty()) host.SendMidi(due);
        host.ProcessReplacing(host.blockSize, blockLeft, blockRight);
        render.left.insert(render.left.end(), blockLeft.begin(), blockLeft.end());
        render.right.insert(render.right.end(), blockRight.begin(), blockRight.end());
    }
    return render;
}

// Every sound plays the common phrase; all but the types the design names
// sound within the band around the common level, so a level set on a sound's
// own phrase carries over to the others.
TEST_P(FactorySoundTest, PlaysTheCommonPhraseAtTheCommonLevel) {
    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->SetChunk(sound.chunk, true), 1);
    const factory::LevelPhrase& phrase = factory::CommonLevelPhrase();
    const StereoRender render = RenderPhrase(*host, phrase);
    const double level = factory::ActiveLevelDb(render.left, render.right, kSampleRate);
    const char* exempt = factory::LevelExemption(sound.typeId);
    char line[160];
    std::snprintf(line, sizeof line, "%-28s %-18s %+6.1f dB, peak %6.1f dBFS%s",
                  sound.path.filename().string().c_str(), phrase.name.c_str(), level - factory::kPresetLevelDb,
                  ToDb(render.Peak()), exempt ? " (exempt)" : "");
    RecordProperty("common", line);
    std::printf("%s\n", line);
    EXPECT_LT(render.Peak(), 1.0f) << "reaches full scale on " << phrase.name;
    if (exempt) return;
    EXPECT_NEAR(level, factory::kPresetLevelDb, factory::kCommonPhraseBandDb) << "on " << phrase.name;
}

// Full chords at full velocity in a low, a middle and a high register, the
// loudest playing the sounds are made for, never reach full scale.
TEST_P(FactorySoundTest, PlaysChordsInThreeRegistersBelowFullScale) {
    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->SetChunk(sound.chunk, true), 1);
    std::string figures = sound.path.filename().string();
    for (const factory::LevelPhrase& chord : factory::RegisterChords()) {
        const StereoRender render = RenderPhrase(*host, chord);
        const double level = factory::ActiveLevelDb(render.left, render.right, kSampleRate);
        char text[80];
        std::snprintf(text, sizeof text, "  %s %+6.1f dB peak %6.1f dBFS", chord.name.c_str(),
                      level - factory::kPresetLevelDb, ToDb(render.Peak()));
        figures += text;
        EXPECT_LT(render.Peak(), 1.0f) << "reaches full scale on the " << chord.name;
    }
    RecordProperty("chords", figures);
    std::printf("%s\n", figures.c_str());
}

INSTANTIATE_TEST_SUITE_P(EverySound, FactorySoundTest, ::testing::ValuesIn(FactorySounds()), SoundCaseName);

// A host that starts a file with a program change and a note in one block:
// the key is held when the reloaded sound starts, so it sounds.
TEST_F(FactoryPluginTest, ANoteInTheBlockAfterAProgramChangeSounds) {
    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    const VstIntPtr count = host->effect()->numPrograms;
    ASSERT_EQ(count, static_cast<VstIntPtr>(sounds.size()));
    for (VstIntPtr program = 0; program < count; ++program) {
        SCOPED_TRACE(program);
        host->Dispatch(effSetProgram, 0, program);
        ASSERT_EQ(host->Dispatch(effGetProgram), program);
        host->SendMidi({{{0x90, 60, 100}, 0}});
        const std::vector<float> held = Render(*host, 0.6);
        const std::vector<double> envelope = RmsEnvelope(held, static_cast<size_t>(0.1 * kSampleRate));
        ASSERT_FALSE(envelope.empty());
        EXPECT_GT(ToDb(*std::max_element(envelope.begin(), envelope.end())), -40.0) << "the note was lost";
        host->SendMidi({{{0x80, 60, 0}, 0}, {{0xB0, 120, 0}, 0}});
        Render(*host, 0.05);
    }
}

// What a host saves with effGetChunk and restores into a fresh instance comes
// back byte for byte, with every parameter as it was.
TEST_F(FactoryPluginTest, SavedStatesRestoreExactlyInAFreshInstance) {
    std::unique_ptr<MiniHost> host = OpenPlugin();
    ASSERT_NE(host, nullptr);
    // Instances that restore each state, fresh for the first one.
    std::unique_ptr<MiniHost> restorers[2] = {OpenPlugin(), OpenPlugin()};
    ASSERT_NE(restorers[0], nullptr);
    ASSERT_NE(restorers[1], nullptr);
    const auto expectExact = [&](const std::string& what) {
        SCOPED_TRACE(what);
        std::vector<float> values(224);
        for (VstInt32 i = 0; i < 224; ++i) values[static_cast<size_t>(i)] = host->GetParameter(i);
        for (const bool isProgram : {true, false}) {
            SCOPED_TRACE(isProgram ? "program chunk" : "bank chunk");
            const std::vector<uint8_t> saved = host->GetChunk(isProgram);
            MiniHost* fresh = restorers[isProgram ? 0 : 1].get();
            ASSERT_EQ(fresh->SetChunk(saved, isProgram), 1);
            const std::vector<uint8_t> again = fresh->GetChunk(isProgram);
            ASSERT_EQ(again.size(), saved.size());
            const auto differs = std::mismatch(again.begin(), again.end(), saved.begin());
            EXPECT_TRUE(differs.first == again.end()) << "first difference at offset " << (differs.first - again.begin());
            for (VstInt32 i = 0; i < 224; ++i)
                EXPECT_EQ(fresh->GetParameter(i), values[static_cast<size_t>(i)]) << "parameter " << i;
        }
    };
    expectExact("init program");
    for (VstIntPtr program = 0; program < static_cast<VstIntPtr>(sounds.size()); ++program) {
        host->Dispatch(effSetProgram, 0, program);
        Render(*host, 0.05);
        expectExact("factory program " + std::to_string(program));
    }
    uint32_t state = 12345u;  // a fixed pseudo-random program over every host parameter
    for (VstInt32 i = 0; i < 224; ++i) {
        state = state * 1664525u + 1013904223u;
        host->SetParameter(i, static_cast<float>(state >> 8) / 16777216.0f);
    }
    Render(*host, 0.2);
    expectExact("randomised program");
}

}  // namespace
}  // namespace halvo::test
