#pragma once
// The base folders the sound library reads and writes, from the shared
// special-folder service. An empty answer means the folder is unknown; callers
// then use no folder below it rather than one at the file-system root.

#include <initializer_list>
#include <string>

namespace pelm::synth::library_folders {

// The common application-data folder followed by "PELM".
std::string CommonMakerFolder();
// The user's documents folder.
std::string UserDocumentsFolder();
// base + "/" + each part; "" when base is "".
std::string Join(const std::string& base, std::initializer_list<const char*> parts);

}  // namespace pelm::synth::library_folders
