// The installed factory sounds in the built plug-in module: each one loads as
// it stands, and each one sounds when a key is played and only then, at a
// sensible level, with a decaying envelope where its type promises one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FactorySandbox.h"
#include "plugin/PresetFiles.h"
#include "support/AudioMeasure.h"
#include "support/MiniHost.h"

namespace halvo::test {
namespace {

using namespace pelm::z4410;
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

class FactoryPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string log;
        ASSERT_TRUE(sandbox.InstallFactoryContent(log)) << log;
        for (const fs::path& path : ProgramFilesBelow(sandbox.ProductFolder() / "Presets")) {
            const std::vector<uint8_t> bytes = ReadBytes(path);
            FxFileHeader header;
            const uint8_t* chunk = nullptr;
            ASSERT_TRUE(ParseFxImage(bytes.data(), bytes.size(), true, AcceptsHalvoFileId, header, chunk)) << path;
            ProgramRecord record{};
            std::memcpy(&record, chunk, sizeof record);
            sounds.push_back({path, std::vector<uint8_t>(chunk, chunk + header.chunkSize), record.infoTypeId});
        }
        ASSERT_FALSE(sounds.empty());
    }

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
    std::vector<InstalledSound> sounds;
};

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

TEST_F(FactoryPluginTest, EverySoundPlaysAKeyAndRestsWithoutOne) {
    for (const InstalledSound& sound : sounds) {
        SCOPED_TRACE(sound.path.filename().string());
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
}

}  // namespace
}  // namespace halvo::test
