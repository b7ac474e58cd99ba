/*
 * Builds the sound library by scanning the factory preset root and then the user root: each direct
 * subfolder becomes a bank, and each ASCII-named program file in it becomes a sound whose type and
 * texts are read from the file. Rebuild assembles a complete Content aside, loads the user lists
 * against it and only then swaps it in, through the caller's runner when one is given. Sounds end
 * up sorted by name with ids equal to their sorted position, while bank indexes follow scan order.
 */
#include "library/HalvoBrowserDatasource.h"

#include <juce_core/juce_core.h>

#include <algorithm>

#include "library/LibraryFolders.h"
#include "library/LibraryOrder.h"
#include "library/ProgramFileFields.h"
#include "library/SoundTagTable.h"

namespace pelm::synth::halvo {

namespace {

constexpr size_t kProgramFileExtensionLength = 4;  // ".fxp"

juce::File FileAt(const std::string& path) {
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// Full paths of a folder's direct children of one kind, in upper-fold order.
std::vector<std::string> SortedChildren(const juce::File& folder, int kind) {
    std::vector<std::string> paths;
    for (const juce::File& child : folder.findChildFiles(kind, false, "*")) {
        paths.push_back(child.getFullPathName().toStdString());
    }
    std::stable_sort(paths.begin(), paths.end(), LessUpperFold);
    return paths;
}

std::string LastPathElement(const std::string& path) {
    // Only '/' counts as a separator; a path without one comes back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends the banks of one preset root and the sounds in them.
void AddRoot(const std::string& rootPath, std::vector<std::string>& bankNames, std::vector<SoundInfoRecord>& sounds) {
    if (rootPath.empty()) {
        return;
    }
    const juce::File root = FileAt(rootPath);
    if (!root.isDirectory()) {
        return;
    }
    for (const std::string& bankPath : SortedChildren(root, juce::File::findDirectories)) {
        // Taken before the push, so it is the new bank's position; factory and user banks share
        // one numbering, and an empty folder still takes an index.
        const uint32_t bankIndex = uint32_t(bankNames.size());
        bankNames.push_back(LastPathElement(bankPath));
        for (const std::string& filePath : SortedChildren(FileAt(bankPath), juce::File::findFiles)) {
            const std::string fileName = LastPathElement(filePath);
            if (!HasProgramFileExtension(fileName)) {
                continue;
            }
            // Drops the extension: "Pad.fxp" becomes "Pad".
            std::string name = fileName.substr(0, fileName.size() - kProgramFileExtensionLength);
            if (!IsAsciiName(name)) {
                continue;
            }
            const ProgramFileFields fields = ReadProgramFileFields(filePath);
            SoundInfoRecord record;
            record.typeId = fields.typeId;
            record.bankIndex = bankIndex;
            record.name = std::move(name);
            record.typeText = fields.typeText;
            record.infoName = fields.infoName;
            record.infoText = fields.infoText;
            record.path = filePath;
            sounds.push_back(std::move(record));
        }
    }
}

}  // namespace

HalvoBrowserDatasource::HalvoBrowserDatasource(std::string productFolder)
    : m_productFolder(std::move(productFolder)) {
    Rebuild({});
}

HalvoBrowserDatasource::~HalvoBrowserDatasource() {
    SaveUserLists();
}

void HalvoBrowserDatasource::ReloadWith(const SwapRunner& runSwap) {
    // Saved first so that LoadUserLists, run by Rebuild, reads back the current edits and maps
    // their paths onto the new sound ids.
    SaveUserLists();
    Rebuild(runSwap);
}

void HalvoBrowserDatasource::Rebuild(const SwapRunner& runSwap) {
    Content content;
    BuildPresetTree(content);
    LoadUserLists(content);
    // The swap captures the local content by reference, so the runner must call it before
    // returning.
    const ContentSwap swapIn = [this, &content] { SwapContent(content); };
    if (runSwap) {
        runSwap(swapIn);
    } else {
        swapIn();
    }
    // The old content, now in `content`, is freed here, outside the lock.
}

void HalvoBrowserDatasource::RefreshSound(int32_t index) {
    SoundInfoRecord record;
    if (!GetSoundInfo(index, record)) {
        return;
    }
    bool isCurrentLayout = false;
    const ProgramFileFields fields = ReadProgramFileFields(record.path, &isCurrentLayout);
    // A file of an older layout leaves the sound's current fields untouched.
    if (isCurrentLayout) {
        UpdateSoundFields(index, fields.typeId, fields.typeText, fields.infoName, fields.infoText);
    }
}

void HalvoBrowserDatasource::BuildPresetTree(Content& content) const {
    content.types.clear();
    content.bankNames.clear();
    content.sounds.clear();

    AddRoot(GetFactoryPresetRoot(), content.bankNames, content.sounds);
    AddRoot(GetUserPresetRoot(), content.bankNames, content.sounds);

    // Stable, so sounds with equal names keep their scan order, factory before user; ids are
    // assigned only after sorting.
    std::stable_sort(content.sounds.begin(), content.sounds.end(),
                     [](const SoundInfoRecord& a, const SoundInfoRecord& b) { return LessLowerFold(a.name, b.name); });
    for (size_t i = 0; i < content.sounds.size(); ++i) {
        content.sounds[i].id = uint32_t(i);
    }

    // A folder made here is a bank from the next scan on. Failure is ignored.
    const std::string userBank = GetUserBankFolder();
    // An empty path means the user root is unknown, so nothing is created.
    if (!userBank.empty()) {
        const juce::File folder = FileAt(userBank);
        if (!folder.isDirectory()) {
            folder.createDirectory();
        }
    }

    // One type entry per sound tag, rebuilt on every scan.
    for (int32_t i = 0; i < GetSoundTagCount(); ++i) {
        content.types.push_back({GetSoundTagName(i), GetSoundTagShortName(i), uint32_t(GetSoundTagId(i))});
    }
}

std::string HalvoBrowserDatasource::GetFactoryPresetRoot() const {
    return library_folders::Join(library_folders::CommonMakerFolder(), {m_productFolder.c_str(), "Presets"});
}

std::string HalvoBrowserDatasource::GetUserPresetRoot() const {
    // With product folder "Halvo" this is <documents>/PELM/Halvo/Presets, or empty when the
    // documents folder is unknown.
    return library_folders::Join(library_folders::UserDocumentsFolder(), {"PELM", m_productFolder.c_str(), "Presets"});
}

std::string HalvoBrowserDatasource::GetUserBankFolder() const {
    // Because this folder lies inside the user root, it is scanned as a bank like any other.
    return library_folders::Join(GetUserPresetRoot(), {"User"});
}

std::string HalvoBrowserDatasource::GetSettingsFolder() const {
    return library_folders::Join(library_folders::UserDocumentsFolder(), {"PELM", m_productFolder.c_str(), "Settings"});
}

std::string HalvoBrowserDatasource::GetFavoritesFilePath() const {
    return library_folders::Join(GetSettingsFolder(), {"Favorite.json"});
}

std::string HalvoBrowserDatasource::GetProgramChangeFilePath() const {
    return library_folders::Join(GetSettingsFolder(), {"ProgramChange.json"});
}

}  // namespace pelm::synth::halvo
