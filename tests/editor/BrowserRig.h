#pragma once
// The real plug-in and its module editor with a sound library on disk: 16
// factory sounds in bank "Factory" (types cycling Lead, Bass, Synth Hard,
// Synth Soft) and 4 user sounds in bank "Mine" (Pad/Strings), favourites
// F09, F02, F01 in that order and U1 in program-change slot 3, the audition
// phrases of this build, and the scripted menu presenter. The browser is
// opened through the editor's browser page, as the footer does.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PanelRig.h"
#include "editor/SoundBrowserLayer.h"
#include "gui/SkinnedButton.h"
#include "gui/SkinnedTextField.h"
#include "gui/SkinnedList.h"
#include "gui/SkinnedScrollBar.h"
#include "library/AuditionPlayer.h"
#include "library/SoundDatasource.h"
#include "library/UserListFiles.h"
#include "platform/MenuPresenter.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"

namespace halvo::test {

using pelm::synth::AuditionPlayer;
using pelm::synth::SoundBrowserLayer;
using pelm::synth::SoundDatasource;
using pelm::synth::SoundInfoRecord;

class BrowserRig : public PanelRig {
protected:
    static constexpr int32_t kFactorySounds = 16;
    static constexpr int32_t kUserSounds = 4;
    static constexpr int32_t kVkUp = 0x26, kVkDown = 0x28, kVkReturn = 0x0D;

    void SetUp() override
    {
        PanelRig::SetUp();
        previousMenus = pelm::platform::SetMenuPresenter(&menus);
        namespace fs = std::filesystem;
        fs::create_directories(Common() / "MIDI");
        fs::copy(HALVO_AUDITION_PHRASE_DIR, Common() / "MIDI", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        host.reset();
        pelm::platform::SetMenuPresenter(previousMenus);
        PanelRig::TearDown();
    }

    std::filesystem::path Common() const { return env.root / "common" / "PELM" / "Halvo"; }
    std::filesystem::path UserFolder() const { return env.root / "documents" / "PELM" / "Halvo"; }
    std::filesystem::path Settings() const { return UserFolder() / "Settings"; }

    // A program file of the init program under its name and type, as the plug-in writes it.
    static std::filesystem::path WriteSound(const std::filesystem::path& path, const std::string& name, int32_t type)
    {
        pelm::synth::ProgramRecord record = pelm::synth::InitProgramTemplate();
        pelm::synth::SetFieldText(record.name, name.c_str());
        record.infoTypeId = type;
        const std::vector<uint8_t> bytes = pelm::synth::BuildFxFile(
            true, pelm::synth::kHalvoFileId, 224, name.c_str(), &record, static_cast<uint32_t>(sizeof record));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string FactoryPath(int32_t k) const
    {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", k);
        return (Common() / "Presets" / "Factory" / (std::string(name) + ".fxp")).string();
    }
    std::string UserPath(int32_t k) const
    {
        return (UserFolder() / "Presets" / "Mine" / ("U" + std::to_string(k) + ".fxp")).string();
    }
    static void WriteList(const std::filesystem::path& path, const std::vector<pelm::synth::UserListEntry>& entries)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << pelm::synth::FormatUserList(entries);
    }
    void WriteLibrary()
    {
        for (int32_t k = 0; k < kFactorySounds; ++k)
            WriteSound(FactoryPath(k), std::filesystem::path(FactoryPath(k)).stem().string(), k % 4);
        for (int32_t k = 0; k < kUserSounds; ++k)
            WriteSound(UserPath(k), "U" + std::to_string(k), 5);
        WriteList(Settings() / "Favorite.json", {{0, -1, FactoryPath(9)}, {1, -1, FactoryPath(2)}, {2, -1, FactoryPath(1)}});
        WriteList(Settings() / "ProgramChange.json", {{3, -1, UserPath(1)}});
    }

    // The editor of a fresh instance open with the browser showing its first refresh.
    void OpenBrowser()
    {
        OpenPanel();
        editor->OpenBrowserPage(0);
        Tick();
        browser = editor->GetBrowserLayer();
        ASSERT_NE(browser, nullptr);
        Tick();
    }

    void ReopenBrowser()
    {
        editor->OpenBrowserPage(0);
        Tick();
        browser = editor->GetBrowserLayer();
        ASSERT_NE(browser, nullptr);
        Tick();
    }
    // Where the audition's sequencer stands.
    std::pair<int64_t, int64_t> SequencerState()
    {
        return {Player().GetSequencer().GetTicksUntilEvent(), Player().GetSequencer().GetTickRemainder()};
    }
    // Audio blocks that advance the audition.
    void PlayAWhile()
    {
        std::vector<float> left(4096), right(4096);
        host->ProcessReplacing(4096, left, right);
    }

    SoundDatasource& Library() { return *Synth()->GetSoundDatasource(); }
    AuditionPlayer& Player() { return *Synth()->GetAuditionPlayer(); }
    pelm::synth::SkinnedList& List(int32_t i) { return *browser->GetList(i); }
    pelm::synth::SkinnedScrollBar& Bar(int32_t i) { return *browser->GetScrollBar(i); }
    std::vector<std::string> Texts(int32_t list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < List(list).GetItemCount(); ++i)
            texts.push_back(List(list).GetItem(i)->Text());
        return texts;
    }
    const SoundInfoRecord* RecordAt(int32_t row)
    {
        auto* item = List(SoundBrowserLayer::kProgramList).GetItem(row);
        return item ? static_cast<const SoundInfoRecord*>(item->userData) : nullptr;
    }
    int32_t IdAt(int32_t row) { return RecordAt(row) ? static_cast<int32_t>(RecordAt(row)->id) : -2; }
    int32_t RowWithText(int32_t list, const std::string& text)
    {
        const std::vector<std::string> texts = Texts(list);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == text)
                return static_cast<int32_t>(i);
        return -1;
    }

    // The centre of a shown row, in panel pixels (even, for the half-size window).
    GuiPoint RowPoint(int32_t list, int32_t row)
    {
        const auto& control = List(list);
        const GuiRect& r = control.GetRect();
        const float top = static_cast<float>(r.top) + (static_cast<float>(row - control.GetTopRow()) + 0.5f) *
                                                          control.GetSlotHeight();
        return GuiPoint{(r.left + 60) & ~1, (static_cast<int32_t>(top) + browser->GetRect().top) & ~1};
    }
    void ClickRow(int32_t list, int32_t row)
    {
        const GuiPoint p = RowPoint(list, row);
        Click(p.x, p.y);
    }
    void DoubleClickRow(int32_t list, int32_t row)
    {
        const GuiPoint p = RowPoint(list, row);
        Click(p.x, p.y);
        Mouse(InputKind::LButtonDblClk, p.x, p.y);
        Mouse(InputKind::LButtonUp, p.x, p.y);
    }
    void RightClickRow(int32_t list, int32_t row)
    {
        const GuiPoint p = RowPoint(list, row);
        Mouse(InputKind::RButtonDown, p.x, p.y);
        Mouse(InputKind::RButtonUp, p.x, p.y);
    }
    // Scrolls the programs column as its scroll bar would.
    void ScrollProgram(int32_t top) { browser->ScrollProgramList(top); }
    // A control's centre in picture pixels.
    GuiPoint At(const GuiControl& control) const
    {
        const GuiPoint c = Centre(control);
        return GuiPoint{c.x, (c.y + browser->GetRect().top) & ~1};
    }
    void PressButton(int32_t index) { const GuiPoint p = At(*browser->GetButton(index)); Click(p.x, p.y); }
    void Key(int32_t virtualKey)
    {
        pelm::platform::InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = virtualKey;
        backend.Inject(Window(), event);
        event.kind = InputKind::KeyUp;
        backend.Inject(Window(), event);
    }
    // Chooses bank and type rows by their texts, then lets the refresh run.
    void Choose(const std::string& bank, const std::string& type)
    {
        ClickRow(SoundBrowserLayer::kBankList, RowWithText(SoundBrowserLayer::kBankList, bank));
        Tick();
        ClickRow(SoundBrowserLayer::kTypeList, RowWithText(SoundBrowserLayer::kTypeList, type));
        Tick();
    }

    pelm::platform::MemoryMenuPresenter menus;
    pelm::platform::MenuPresenter* previousMenus = nullptr;
    SoundBrowserLayer* browser = nullptr;
};

}  // namespace halvo::test
