// A user program the plug-in cannot read is still listed by the library.
// Whichever road chooses it (the host, a MIDI program change, the browser,
// the strip's next button), it never becomes current: the program number,
// the edit buffer, its compare copy, the name shown and the modified mark
// stay, the editor's own roads say so in a box, and the strip's save then has
// no way to write the sound shown before over the file that failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BrowserRig.h"
#include "MenuRig.h"
#include "editor/ProgramStripLayer.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "platform/MessageBoxBackend.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using pelm::synth::ProgramStripLayer;

constexpr int32_t kProgramChangeSlot = 5;

std::vector<uint8_t> RandomBytes(size_t count)
{
    std::mt19937 random(1234);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The files of tree after that are not byte for byte as in before, with their sizes.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : after) {
        const auto old = before.find(path);
        if (old == before.end())
            changed.push_back(path + " (new)");
        else if (old->second != bytes)
            changed.push_back(path + " (" + std::to_string(old->second.size()) + " bytes became " +
                              std::to_string(bytes.size()) + ")");
    }
    for (const auto& [path, bytes] : before)
        if (!after.count(path))
            changed.push_back(path + " (gone)");
    return changed;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class UnreadableSoundRig : public BrowserRig {
protected:
    void SetUp() override
    {
        BrowserRig::SetUp();
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        host.reset();
        pelm::platform::SetMessageBoxBackend(previousBoxes);
        BrowserRig::TearDown();
    }

    fs::path GoodPath() const { return Common() / "Presets" / "Factory" / "A Factory.fxp"; }
    fs::path BadPath() const { return UserFolder() / "Presets" / "User" / "B Bad.fxp"; }

    // A factory sound and, after it, a user sound with the given bytes, which
    // a MIDI program change in slot kProgramChangeSlot selects.
    void WriteLibraryWith(const std::vector<uint8_t>& bad)
    {
        WriteSound(GoodPath(), "A Factory", 0);
        WriteBytes(BadPath(), bad);
        WriteList(Settings() / "ProgramChange.json", {{kProgramChangeSlot, -1, BadPath().string()}});
    }
    int32_t PositionOf(const fs::path& path)
    {
        int32_t position = -1;
        EXPECT_TRUE(Library().FindSoundByPath(path.string(), position)) << path;
        return position;
    }
    int32_t Current() { return static_cast<int32_t>(host->Dispatch(effGetProgram)); }
    std::string ShownName() { return editor->GetFooterLayer()->GetNameField()->GetText(); }
    void ClickOn(const GuiControl& control)
    {
        const GuiPoint centre = Centre(control);  // the strip lies at the panel's top-left
        Click(centre.x, centre.y);
        Tick();
    }
    void Settle()
    {
        PlayAWhile();
        PlayAWhile();
    }
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> shown;
        for (const auto& request : boxes.requests) {
            EXPECT_EQ(request.buttons, pelm::platform::MessageBoxButtons::Ok);
            EXPECT_EQ(request.icon, pelm::platform::MessageBoxIcon::None);
            shown.push_back(request.caption + "|" + request.text);
        }
        boxes.requests.clear();
        return shown;
    }

    pelm::platform::MemoryMessageBoxBackend boxes;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
};

TEST_F(UnreadableSoundRig, NoRoadMakesAnUnreadableUserSoundCurrentAndSaveLeavesItsFile)
{
    // A program file as the plug-in writes it, to cut short.
    const fs::path whole = env.root / "whole.fxp";
    WriteSound(whole, "Whole", 0);
    std::vector<uint8_t> truncated = ReadBytes(whole);
    ASSERT_EQ(truncated.size(), 2805u);
    truncated.resize(1400);
    // A header that passes, with a chunk that the program reader refuses.
    const std::vector<uint8_t> chunk = RandomBytes(1024);
    const std::vector<uint8_t> refused =
        pelm::synth::BuildFxFile(true, pelm::synth::kHalvoFileId, 224, "Refused", chunk.data(), 1024);
    ASSERT_EQ(refused.size(), 1084u);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } contents[] = {
        {"random bytes", RandomBytes(2805)},
        {"an empty file", {}},
        {"a truncated program", truncated},
        {"a refused chunk", refused},
    };
    const struct {
        const char* what;
        bool editor;  // the editor's own road, which tells the user
        std::function<void(int32_t bad)> choose;
    } roads[] = {
        {"the host's setProgram", false, [&](int32_t bad) { host->Dispatch(effSetProgram, 0, bad); }},
        {"a MIDI program change", false,
         [&](int32_t) {
             host->SendMidi({{{0xC0, kProgramChangeSlot, 0}, 0}});
             std::vector<float> left(64), right(64);
             host->ProcessReplacing(64, left, right);
         }},
        {"the browser", true,
         [&](int32_t) {
             editor->OpenBrowserPage(0);
             Tick();
             browser = editor->GetBrowserLayer();
             ASSERT_NE(browser, nullptr);
             Tick();
             const int32_t good = RowWithText(SoundBrowserLayer::kProgramList, "A Factory");
             const int32_t row = RowWithText(SoundBrowserLayer::kProgramList, "B Bad");
             ASSERT_GE(row, 0);
             ASSERT_EQ(List(SoundBrowserLayer::kProgramList).GetFirstSelected(), good);
             ClickRow(SoundBrowserLayer::kProgramList, row);
             Tick();
             // The panel keeps the sound that stayed, so a second click tries again.
             EXPECT_EQ(browser->GetCurrentSound(), PositionOf(GoodPath()));
             EXPECT_EQ(List(SoundBrowserLayer::kProgramList).GetFirstSelected(), good);
             editor->CloseBrowserPageNow();
         }},
        {"the strip's next", true,
         [&](int32_t) {
             Library().selectedTypeId.store(SoundDatasource::kAllTypes);
             ClickOn(*editor->GetFooterLayer()->GetButton(ProgramStripLayer::kNext));
         }},
    };

    for (const auto& content : contents)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(content.what) + " chosen through " + road.what);
            WriteLibraryWith(content.bytes);
            OpenPanel();
            const int32_t good = PositionOf(GoodPath());
            const int32_t bad = PositionOf(BadPath());
            ASSERT_EQ(bad, good + 1);
            Synth()->SelectProgramLocked(good);
            host->SetParameter(3, 0.37f);
            Settle();
            Tick();
            ASSERT_EQ(Current(), good);
            ASSERT_TRUE(Synth()->IsModified());
            ASSERT_EQ(Synth()->GetReloadStage(), 0);
            const std::vector<uint8_t> edited = host->GetChunk(true);
            const pelm::synth::ProgramRecord compare = Synth()->GetSavedEditBuffer();
            const std::string name = ShownName();
            ASSERT_EQ(name, "A Factory");
            const auto files = TreeOf(UserFolder() / "Presets");
            ASSERT_EQ(files.count(BadPath().string()), 1u);
            TakeBoxes();

            road.choose(bad);
            Tick();

            EXPECT_EQ(Current(), good);
            EXPECT_EQ(host->GetChunk(true), edited);
            EXPECT_EQ(std::memcmp(&Synth()->GetSavedEditBuffer(), &compare, sizeof compare), 0);
            EXPECT_TRUE(Synth()->IsModified());
            EXPECT_EQ(Synth()->GetReloadStage(), 0) << "no patch reload";
            EXPECT_EQ(ShownName(), name);
            EXPECT_EQ(TakeBoxes(), road.editor ? std::vector<std::string>{"Halvo|Failed to load a program file."}
                                               : std::vector<std::string>{});

            ClickOn(*editor->GetFooterLayer()->GetButton(ProgramStripLayer::kSave));
            EXPECT_EQ(ChangedFiles(files, TreeOf(UserFolder() / "Presets")), std::vector<std::string>{});
            EXPECT_TRUE(TakeBoxes().empty());
            host.reset();
        }
}

}  // namespace
}  // namespace halvo::test
