// The favourites and program-change lists of the product's sound library,
// loaded after every scan and saved before every rescan and at destruction.

#include <algorithm>
#include <unordered_map>

#include "library/HalvoBrowserDatasource.h"
#include "library/UserListFiles.h"

namespace pelm::synth::halvo {

namespace {

// Position of the first sound with each path.
std::unordered_map<std::string, int32_t> FirstPositionByPath(const std::vector<SoundInfoRecord>& sounds) {
    std::unordered_map<std::string, int32_t> positions;
    positions.reserve(sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        positions.emplace(sounds[i].path, int32_t(i));
    }
    return positions;
}

// The entries a save would write: ids that name a sound, with their position
// (favourites) or slot (program change) as "index".
std::vector<UserListEntry> EntriesOf(const std::vector<int32_t>& ids, const std::vector<SoundInfoRecord>& sounds) {
    std::vector<UserListEntry> entries;
    for (size_t position = 0; position < ids.size(); ++position) {
        const int32_t id = ids[position];
        if (id < 0 || size_t(id) >= sounds.size()) {
            continue;
        }
        entries.push_back({int32_t(position), id, sounds[size_t(id)].path});
    }
    return entries;
}

std::vector<std::pair<int32_t, std::string>> StoredFormOf(const std::vector<UserListEntry>& entries) {
    std::vector<std::pair<int32_t, std::string>> stored;
    stored.reserve(entries.size());
    for (const UserListEntry& entry : entries) {
        stored.emplace_back(entry.index, entry.path);
    }
    return stored;
}

// The entries of a list file; a missing file is created empty. A file that
// gives no list reads as empty and is kept: see SaveUserLists.
std::vector<UserListEntry> ReadOrCreate(const std::string& path, bool slotIndexes) {
    std::vector<UserListEntry> entries;
    if (!path.empty() && ReadUserList(path, slotIndexes, entries) == UserListFileState::Missing) {
        CreateEmptyUserListFile(path);
    }
    return entries;
}

}  // namespace

void HalvoBrowserDatasource::LoadUserLists(Content& content) {
    const int32_t count = int32_t(content.sounds.size());
    const auto positionByPath = FirstPositionByPath(content.sounds);
    auto positionOf = [&positionByPath](const std::string& path) {
        const auto found = positionByPath.find(path);
        return found == positionByPath.end() ? -1 : found->second;
    };

    std::vector<int32_t>& all = content.idLists[kAllSoundsList];
    all.clear();
    for (int32_t id = 0; id < count; ++id) {
        all.push_back(id);
    }
    content.allowDuplicates[kAllSoundsList] = false;

    std::vector<int32_t>& favorites = content.idLists[kFavoritesList];
    favorites.clear();
    content.allowDuplicates[kFavoritesList] = false;
    for (const UserListEntry& entry : ReadOrCreate(GetFavoritesFilePath(), false)) {
        const int32_t id = positionOf(entry.path);
        if (id >= 0 && std::find(favorites.begin(), favorites.end(), id) == favorites.end()) {
            favorites.push_back(id);
        }
    }

    std::vector<int32_t>& slots = content.idLists[kProgramChangeList];
    slots.assign(kProgramChangeSlots, -1);
    content.allowDuplicates[kProgramChangeList] = true;
    for (const UserListEntry& entry : ReadOrCreate(GetProgramChangeFilePath(), true)) {
        const int32_t id = positionOf(entry.path);
        if (id >= 0) {
            slots[size_t(entry.index)] = id;
        }
    }

    m_loadedFavorites = StoredFormOf(EntriesOf(favorites, content.sounds));
    m_loadedProgramChanges = StoredFormOf(EntriesOf(slots, content.sounds));
}

// A list file that gives no list (damaged, hand-edited, not an array) is
// moved aside before the new list is written, so the user's text survives.
// What cannot be moved (a folder at the path) is left alone and nothing is
// written, as for any failed write.
void HalvoBrowserDatasource::SaveUserLists() {
    const std::vector<SoundInfoRecord> sounds = CopySounds();

    const std::vector<UserListEntry> favorites = EntriesOf(GetIdList(kFavoritesList).GetIds(), sounds);
    StoredList storedFavorites = StoredFormOf(favorites);
    const std::string favoritesPath = GetFavoritesFilePath();
    if (!favoritesPath.empty() && storedFavorites != m_loadedFavorites &&
        ReplaceUserListFileKeepingUnreadable(favoritesPath, FormatUserList(favorites))) {
        m_loadedFavorites = std::move(storedFavorites);
    }

    const std::vector<UserListEntry> slots = EntriesOf(GetIdList(kProgramChangeList).GetIds(), sounds);
    StoredList storedSlots = StoredFormOf(slots);
    const std::string slotsPath = GetProgramChangeFilePath();
    if (!slotsPath.empty() && storedSlots != m_loadedProgramChanges &&
        ReplaceUserListFileKeepingUnreadable(slotsPath, FormatUserList(slots))) {
        m_loadedProgramChanges = std::move(storedSlots);
    }
}

}  // namespace pelm::synth::halvo
