/*
 * Answers index, name and id lookups over one fixed table: index lookups go through EntryAt's
 * bounds check, while name and id lookups scan from the top and return the first match.
 */
#include "library/SoundTagTable.h"

namespace pelm::synth {

namespace {

// Entries are id, short name, long name, so {2, "Hard", "Synth Hard"} has the short name Hard.
constexpr SoundTagEntry kSoundTags[] = {
    {-1, "No tag", "No tag"},    {0, "Lead", "Lead"},          {1, "Bass", "Bass"},
    {2, "Hard", "Synth Hard"},   {3, "Soft", "Synth Soft"},    {4, "Motion", "Motion"},
    {5, "Pad", "Pad/Strings"},   {6, "Bell", "Bell/Decay"},    {7, "Arp", "Arp/Seq"},
    {8, "Hit", "Hit/Chord"},     {9, "Key", "Key/Pluck"},      {10, "Brass", "Brass/Reed"},
    {11, "SE", "SE/Complex"},    {12, "Drum", "Drum/Perc"},
};
constexpr int32_t kSoundTagCount = int32_t(sizeof kSoundTags / sizeof kSoundTags[0]);
// Keeps the table at the 14 entries the header promises.
static_assert(kSoundTagCount == 14);

const SoundTagEntry* EntryAt(int32_t index) {
    return index >= 0 && index < kSoundTagCount ? &kSoundTags[index] : nullptr;
}

}  // namespace

int32_t GetSoundTagCount() {
    return kSoundTagCount;
}

int32_t GetSoundTagId(int32_t index) {
    const SoundTagEntry* entry = EntryAt(index);
    // Index 0 and an index outside the table both give -1.
    return entry != nullptr ? entry->id : -1;
}

const char* GetSoundTagName(int32_t index) {
    const SoundTagEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->longName : "";
}

const char* GetSoundTagShortName(int32_t index) {
    const SoundTagEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->shortName : "";
}

int32_t FindSoundTagByName(const std::string& longName) {
    for (const SoundTagEntry& entry : kSoundTags) {
        // Only long names match: Synth Hard gives 2, Hard gives -1, and No tag also gives -1.
        if (longName == entry.longName) {
            return entry.id;
        }
    }
    return -1;
}

std::string GetSoundTagNameById(int32_t id) {
    for (const SoundTagEntry& entry : kSoundTags) {
        if (entry.id == id) {
            return entry.longName;
        }
    }
    return {};
}

}  // namespace pelm::synth
