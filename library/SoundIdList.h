#pragma once
// One id list of the sound library: all sounds, favourites, or the 128
// program-change slots (-1 marks an empty slot).
//
// The list belongs to a data source whose content lock it shares: the audio
// thread reads program-change slots while the UI thread may swap in a rebuilt
// library, so every access takes that lock for its short read or write.

#include <cstdint>
#include <mutex>
#include <vector>

namespace pelm::synth {

class SoundIdList {
public:
    SoundIdList() = default;
    SoundIdList(const SoundIdList&) = delete;
    SoundIdList& operator=(const SoundIdList&) = delete;

    // Appends; without duplicates allowed an id already present is not added.
    void Add(int32_t id);
    bool Contains(int32_t id) const;
    // -1 for a position outside the list.
    int32_t GetAt(int32_t position) const;
    int32_t GetCount() const;
    void Clear();
    // Removes the entry and closes the gap; outside the list nothing happens.
    void RemoveAt(int32_t position);
    // Stores id at an existing position; without duplicates allowed only when
    // the id is not in the list yet.
    void SetAt(int32_t position, int32_t id);
    void SetAllowDuplicates(bool allow);
    bool GetAllowDuplicates() const;

    // The whole list, copied under the lock.
    std::vector<int32_t> GetIds() const;

private:
    // The data source hands its lock to its lists and swaps their content in
    // while holding it.
    friend class SoundDatasource;
    class Guard;
    bool ContainsUnlocked(int32_t id) const;

    std::mutex* m_pGuard = nullptr;
    std::vector<int32_t> m_ids;
    bool m_allowDuplicates = false;
};

}  // namespace pelm::synth
