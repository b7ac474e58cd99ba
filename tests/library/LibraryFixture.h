/*
 * Library tests get path helpers for one product's factory presets, user presets and settings
 * files, each derived from the sandbox's common data or documents folder. Sounds are placed by
 * writing program bytes into a bank folder. Reader helpers turn a datasource's contents into plain
 * name, bank and id lists so tests can compare them directly.
 */
#pragma once
// A sandbox holding the factory and user preset roots and the list files of
// one product, with helpers to place program files in banks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFileBytes.h"
#include "Sandbox.h"
#include "library/HalvoBrowserDatasource.h"

namespace halvo::test {

class LibraryFixture : public ::testing::Test {
protected:
    std::filesystem::path FactoryRoot(const std::string& product = "Halvo") const {
        return sandbox.CommonData() / "PELM" / product / "Presets";
    }
    std::filesystem::path UserRoot(const std::string& product = "Halvo") const {
        return sandbox.Documents() / "PELM" / product / "Presets";
    }
    std::filesystem::path SettingsFolder(const std::string& product = "Halvo") const {
        return sandbox.Documents() / "PELM" / product / "Settings";
    }
    std::filesystem::path FavoritesFile() const { return SettingsFolder() / "Favorite.json"; }
    std::filesystem::path ProgramChangeFile() const { return SettingsFolder() / "ProgramChange.json"; }

    // By default the bytes are a current-format program file built with -1 and a tag text. The
    // returned string is the path that was written.
    std::string FactorySound(const std::string& bank, const std::string& file,
                             const std::vector<uint8_t>& bytes = CurrentProgramFile(-1, "No tag")) const {
        return Place(FactoryRoot() / bank / file, bytes);
    }
    std::string UserSound(const std::string& bank, const std::string& file,
                          const std::vector<uint8_t>& bytes = CurrentProgramFile(-1, "No tag")) const {
        return Place(UserRoot() / bank / file, bytes);
    }
    // WriteFile is given the path relative to the sandbox root, so callers can pass absolute paths
    // under it.
    std::string Place(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) const {
        return sandbox.WriteFile(std::filesystem::relative(path, sandbox.Root()), bytes).string();
    }

    static std::vector<std::string> SoundNames(const pelm::synth::SoundDatasource& library) {
        std::vector<std::string> names;
        pelm::synth::SoundInfoRecord record;
        // Reads records from index 0 until GetSoundInfo returns false, so the list ends at the
        // first index that yields no record.
        for (int32_t i = 0; library.GetSoundInfo(i, record); ++i) {
            names.push_back(record.name);
        }
        return names;
    }
    static std::vector<std::string> BankNames(const pelm::synth::SoundDatasource& library) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < library.GetBankCount(); ++i) {
            names.push_back(library.GetBankName(i));
        }
        return names;
    }
    static int32_t IdOfPath(const pelm::synth::SoundDatasource& library, const std::string& path) {
        // Starts at -1 and is returned as is unless FindSoundByPath writes to it.
        int32_t position = -1;
        library.FindSoundByPath(path, position);
        return position;
    }
    static std::vector<int32_t> Ids(pelm::synth::SoundDatasource& library, int32_t which) {
        return library.GetIdList(which).GetIds();
    }

    Sandbox sandbox;
};

}  // namespace halvo::test
