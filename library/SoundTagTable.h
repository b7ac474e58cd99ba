#pragma once
// The 14 sound types a program file can carry, in table order. Ids are what
// program files store; -1 is "No tag". Shared by the library, the browser and
// the program-information pop-up.

#include <cstdint>
#include <string>

namespace pelm::synth {

struct SoundTagEntry {
    int32_t id;
    const char* shortName;
    const char* longName;
};

int32_t GetSoundTagCount();
// By entry index 0..13; outside the table: id -1 and empty names.
int32_t GetSoundTagId(int32_t index);
const char* GetSoundTagName(int32_t index);
const char* GetSoundTagShortName(int32_t index);
// The id of the entry whose long name equals text exactly; -1 when none.
// Short names are not searched.
int32_t FindSoundTagByName(const std::string& longName);
// The long name of the entry with that id; "" when none.
std::string GetSoundTagNameById(int32_t id);

}  // namespace pelm::synth
