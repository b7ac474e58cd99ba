#pragma once
// The product's sound library: every program file in a bank folder of the
// factory or the user preset root is a sound, and the favourites and the
// program-change slots are kept on disk by file path so they follow their
// sounds across rebuilds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "library/SoundDatasource.h"

namespace pelm::synth::halvo {

// The product folder below "PELM" for presets and lists; the effect-input
// edition keeps its own. Read only by the default constructor, which the
// plug-in calls from its one per-edition source; internal linkage keeps the
// two editions' values apart.
constexpr const char* kSoundLibraryProductFolder =
#ifdef EFFECT_INPUT_EDITION
    "HalvoFX";
#else
    "Halvo";
#endif

class HalvoBrowserDatasource : public SoundDatasource {
public:
    // Scans the preset folders and loads the favourites and program-change
    // lists of the edition being built.
    HalvoBrowserDatasource() : HalvoBrowserDatasource(kSoundLibraryProductFolder) {}
    explicit HalvoBrowserDatasource(std::string productFolder);
    // Saves the user lists.
    ~HalvoBrowserDatasource() override;

    // Saves the user lists, rebuilds the whole tree aside, loads the lists
    // again and swaps the new content in through runSwap.
    void ReloadWith(const SwapRunner& runSwap) override;
    // Re-reads one sound's type and texts, only from a file of the current
    // program-file size; the sound keeps its name, path, bank and place.
    void RefreshSound(int32_t index) override;

    // "" when the base folder is unknown.
    std::string GetFactoryPresetRoot() const;
    std::string GetUserPresetRoot() const;
    std::string GetUserBankFolder() const;
    std::string GetSettingsFolder() const;
    std::string GetFavoritesFilePath() const;
    std::string GetProgramChangeFilePath() const;

private:
    // A list as its file would hold it: (index, path) per written entry.
    using StoredList = std::vector<std::pair<int32_t, std::string>>;

    void Rebuild(const SwapRunner& runSwap);
    void BuildPresetTree(Content& content) const;
    void LoadUserLists(Content& content);
    void SaveUserLists();

    std::string m_productFolder;
    // What the lists held right after loading. A list file is written only
    // when its list changed since, so an instance that edited nothing never
    // overwrites what another instance saved.
    StoredList m_loadedFavorites;
    StoredList m_loadedProgramChanges;
};

}  // namespace pelm::synth::halvo
