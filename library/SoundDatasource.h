#pragma once
// The sound library's list model: sound types, banks, the sorted sounds and
// three id lists (0 all sounds, 1 favourites, 2 the 128 program-change slots).
// The base never touches a file; the product class fills it from disk.
//
// Readers get copies, never references into the lists, and every access takes
// one small content lock: the audio thread looks up program changes while a
// rebuild on the UI thread swaps in new content.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "library/SoundIdList.h"

namespace pelm::synth {

struct SoundInfoRecord {
    uint32_t id = 0;          // position in the sorted list, valid until the next Reload
    int32_t typeId = -1;      // SoundTagTable id, -1 none
    uint32_t bankIndex = 0;   // index into the bank names
    std::string name;         // file name without extension
    std::string typeText;     // "No tag" for older files, "" for unknown sizes
    std::string infoName;     // program-information name
    std::string infoText;     // second information text, carried through
    std::string path;         // full path of the program file
};

struct SoundTypeEntry {
    std::string longName;
    std::string shortName;
    uint32_t id = 0;  // the signed tag id; -1 reads back as -1
};

class SoundDatasource {
public:
    static constexpr int32_t kAllSoundsList = 0;
    static constexpr int32_t kFavoritesList = 1;
    static constexpr int32_t kProgramChangeList = 2;
    static constexpr int32_t kProgramChangeSlots = 128;
    static constexpr int32_t kAllTypes = -2;

    SoundDatasource();
    virtual ~SoundDatasource();
    SoundDatasource(const SoundDatasource&) = delete;
    SoundDatasource& operator=(const SoundDatasource&) = delete;

    // Short or long name of type-list entry index; "" outside the list.
    virtual std::string GetTypeName(int32_t index, bool shortName) const;
    // -1 outside the list.
    virtual int32_t GetTypeId(int32_t index) const;
    // First entry with that id; -1 when none.
    virtual int32_t FindTypeIndex(int32_t id) const;
    // "" outside the list.
    virtual std::string GetBankName(int32_t index) const;
    // Builds the list again; ReloadWith with nothing to run around the swap.
    virtual void Reload();
    // The last step of a rebuild: the new content swapped in at once.
    using ContentSwap = std::function<void()>;
    // Runs that step. Positions into the list are only good until it runs, so
    // an owner that keeps positions of its own runs it inside its own lock and
    // moves them along in the same hold.
    using SwapRunner = std::function<void(const ContentSwap& swapIn)>;
    // Builds aside, then hands the swap to runSwap (or swaps when it is empty).
    // The base has no content of its own: runSwap gets a swap that changes nothing.
    virtual void ReloadWith(const SwapRunner& runSwap);
    virtual void RefreshSound(int32_t index);
    // The list itself, so callers edit favourites and slots in place.
    // `which` must be 0, 1 or 2.
    virtual SoundIdList& GetIdList(int32_t which);

    int32_t GetSoundCount() const;
    int32_t GetTypeCount() const;
    int32_t GetBankCount() const;
    // Copies record index; false and out untouched outside the list.
    bool GetSoundInfo(int32_t index, SoundInfoRecord& out) const;
    // First record whose path equals path byte for byte; false with -1 when none.
    bool FindSoundByPath(const std::string& path, int32_t& position) const;

    // The browser's type filter (-2 all types); it outlives the browser panel,
    // which reads and writes it directly. A rebuild leaves it alone.
    std::atomic<int32_t> selectedTypeId{kAllTypes};

protected:
    // Everything a rebuild replaces, built aside and handed over at once.
    struct Content {
        std::vector<SoundTypeEntry> types;
        std::vector<SoundInfoRecord> sounds;
        std::vector<std::string> bankNames;
        std::array<std::vector<int32_t>, 3> idLists;
        std::array<bool, 3> allowDuplicates{false, false, false};
    };

    // Swaps content in under the lock; the old content comes back in content.
    void SwapContent(Content& content);
    // Replaces one record's type and texts under the lock.
    void UpdateSoundFields(int32_t index, int32_t typeId, const std::string& typeText, const std::string& infoName,
                           const std::string& infoText);
    // The sounds, copied under the lock.
    std::vector<SoundInfoRecord> CopySounds() const;

private:
    mutable std::mutex m_contentLock;
    std::vector<SoundTypeEntry> m_types;
    std::vector<SoundInfoRecord> m_sounds;
    std::vector<std::string> m_bankNames;
    std::array<SoundIdList, 3> m_idLists;
};

}  // namespace pelm::synth
