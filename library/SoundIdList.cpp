/*
 * Keeps one id list whose public methods each take the owner's mutex through Guard for the length
 * of the call. Methods that need a membership test inside that hold call ContainsUnlocked, since
 * taking the non-recursive mutex a second time would deadlock. A list not given a mutex, as a
 * default-built one is, runs without locking.
 */
#include "library/SoundIdList.h"

#include <algorithm>

namespace pelm::synth {

class SoundIdList::Guard {
public:
    // Null means no owner has attached a mutex; the list then locks nothing.
    explicit Guard(std::mutex* mutex) : m_pMutex(mutex) {
        if (m_pMutex != nullptr) {
            m_pMutex->lock();
        }
    }
    ~Guard() {
        if (m_pMutex != nullptr) {
            m_pMutex->unlock();
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::mutex* m_pMutex;
};

bool SoundIdList::ContainsUnlocked(int32_t id) const {
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void SoundIdList::Add(int32_t id) {
    Guard guard(m_pGuard);
    // The test scans the whole list, so each add costs one pass over it.
    if (!m_allowDuplicates && ContainsUnlocked(id)) {
        return;
    }
    m_ids.push_back(id);
}

bool SoundIdList::Contains(int32_t id) const {
    Guard guard(m_pGuard);
    return ContainsUnlocked(id);
}

int32_t SoundIdList::GetAt(int32_t position) const {
    Guard guard(m_pGuard);
    if (position < 0 || size_t(position) >= m_ids.size()) {
        return -1;
    }
    // A stored -1 (an empty slot) and a position outside the list both come back as -1.
    return m_ids[size_t(position)];
}

int32_t SoundIdList::GetCount() const {
    Guard guard(m_pGuard);
    return int32_t(m_ids.size());
}

void SoundIdList::Clear() {
    Guard guard(m_pGuard);
    m_ids.clear();
}

void SoundIdList::RemoveAt(int32_t position) {
    Guard guard(m_pGuard);
    if (position < 0 || size_t(position) >= m_ids.size()) {
        return;
    }
    m_ids.erase(m_ids.begin() + position);
}

void SoundIdList::SetAt(int32_t position, int32_t id) {
    Guard guard(m_pGuard);
    if (position < 0 || size_t(position) >= m_ids.size()) {
        return;
    }
    // Any id already present is refused, even one already at this position or a -1 in another
    // empty slot; the caller is not told.
    if (!m_allowDuplicates && ContainsUnlocked(id)) {
        return;
    }
    m_ids[size_t(position)] = id;
}

void SoundIdList::SetAllowDuplicates(bool allow) {
    Guard guard(m_pGuard);
    m_allowDuplicates = allow;
}

bool SoundIdList::GetAllowDuplicates() const {
    Guard guard(m_pGuard);
    return m_allowDuplicates;
}

std::vector<int32_t> SoundIdList::GetIds() const {
    Guard guard(m_pGuard);
    return m_ids;
}

}  // namespace pelm::synth
