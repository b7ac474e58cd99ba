/*
 * Holds the library's lists under one mutex and answers reads by index or by search, each taking
 * that mutex and returning a copy or a plain value. The three id lists share the same mutex,
 * handed to them at construction, so their reads and the content swap never overlap. A rebuild
 * fills a Content aside and SwapContent exchanges it in one hold; the base Reload has nothing to
 * build and changes nothing.
 */
#include "library/SoundDatasource.h"

namespace pelm::synth {

// Every list locks this same mutex, so a list's reads wait while SwapContent replaces its ids.
SoundDatasource::SoundDatasource() {
    for (SoundIdList& list : m_idLists) {
        list.m_pGuard = &m_contentLock;
    }
}

SoundDatasource::~SoundDatasource() = default;

std::string SoundDatasource::GetTypeName(int32_t index, bool shortName) const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    if (index < 0 || size_t(index) >= m_types.size()) {
        return {};
    }
    return shortName ? m_types[size_t(index)].shortName : m_types[size_t(index)].longName;
}

int32_t SoundDatasource::GetTypeId(int32_t index) const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    if (index < 0 || size_t(index) >= m_types.size()) {
        return -1;
    }
    return int32_t(m_types[size_t(index)].id);
}

int32_t SoundDatasource::FindTypeIndex(int32_t id) const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    for (size_t i = 0; i < m_types.size(); ++i) {
        // Compared as signed, so searching for -1 finds an entry whose stored id came from -1.
        if (int32_t(m_types[i].id) == id) {
            return int32_t(i);
        }
    }
    return -1;
}

std::string SoundDatasource::GetBankName(int32_t index) const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    if (index < 0 || size_t(index) >= m_bankNames.size()) {
        return {};
    }
    return m_bankNames[size_t(index)];
}

void SoundDatasource::Reload() { ReloadWith({}); }

void SoundDatasource::ReloadWith(const SwapRunner& runSwap) {
    if (runSwap) {
        runSwap([] {});
    }
}

void SoundDatasource::RefreshSound(int32_t) {}

// No lock here: the caller gets the list itself, and each SoundIdList method locks the shared
// mutex on its own.
SoundIdList& SoundDatasource::GetIdList(int32_t which) {
    return m_idLists[size_t(which)];
}

int32_t SoundDatasource::GetSoundCount() const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    return int32_t(m_sounds.size());
}

int32_t SoundDatasource::GetTypeCount() const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    return int32_t(m_types.size());
}

int32_t SoundDatasource::GetBankCount() const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    return int32_t(m_bankNames.size());
}

bool SoundDatasource::GetSoundInfo(int32_t index, SoundInfoRecord& out) const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    if (index < 0 || size_t(index) >= m_sounds.size()) {
        return false;
    }
    // Copied while locked, so the caller's record stays whole if a swap runs right after.
    out = m_sounds[size_t(index)];
    return true;
}

bool SoundDatasource::FindSoundByPath(const std::string& path, int32_t& position) const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        if (m_sounds[i].path == path) {
            position = int32_t(i);
            return true;
        }
    }
    position = -1;
    return false;
}

void SoundDatasource::SwapContent(Content& content) {
    std::lock_guard<std::mutex> lock(m_contentLock);
    m_types.swap(content.types);
    m_sounds.swap(content.sounds);
    m_bankNames.swap(content.bankNames);
    // Lists are swapped through their fields, not their methods: those lock the same mutex, which
    // this hold already owns and cannot take twice.
    for (size_t i = 0; i < m_idLists.size(); ++i) {
        m_idLists[i].m_ids.swap(content.idLists[i]);
        std::swap(m_idLists[i].m_allowDuplicates, content.allowDuplicates[i]);
    }
}

void SoundDatasource::UpdateSoundFields(int32_t index, int32_t typeId, const std::string& typeText,
                                        const std::string& infoName, const std::string& infoText) {
    std::lock_guard<std::mutex> lock(m_contentLock);
    // Positions are only good until the next swap, so an index past the end is dropped without a
    // word.
    if (index < 0 || size_t(index) >= m_sounds.size()) {
        return;
    }
    SoundInfoRecord& record = m_sounds[size_t(index)];
    record.typeId = typeId;
    record.typeText = typeText;
    record.infoName = infoName;
    record.infoText = infoText;
}

std::vector<SoundInfoRecord> SoundDatasource::CopySounds() const {
    std::lock_guard<std::mutex> lock(m_contentLock);
    return m_sounds;
}

}  // namespace pelm::synth
