/*
 * Keeps GuiPreferences integers in one file per key at a path chosen by the platform; the object
 * holds only that path, and every read or write goes back to the file through the platform
 * preference store. Open makes sure the file exists, creating the settings folder and an empty
 * file, and fails for a path that is not a regular file. Close empties the path, which every other
 * method checks first. SetInt reads the whole document, sets one value and writes all of it back.
 */
#include "gui/GuiPreferences.h"

#include "platform/BufferedFile.h"
#include "platform/PreferenceStore.h"
#include "platform/SpecialFolders.h"
#include "platform/UnreadableFile.h"

#include <sys/stat.h>

using pelm::platform::PreferenceDocument;
using pelm::platform::PreferenceFileState;
using pelm::platform::PreferenceValues;

bool GuiPreferences::Open(const char* keyName)
{
    // Closing first leaves the object closed, not on the old key, when this Open fails.
    Close();
    std::string path = pelm::platform::PreferenceFilePath(keyName ? keyName : "");
    if (path.empty())
        return false;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        const std::string base = pelm::platform::SpecialFolder(pelm::platform::SpecialFolderKind::UserAppData);
        // The folder creation result is not checked; a failure shows up when the empty file cannot
        // be written.
        BufferedFile::CreateDirectories((base + "/").c_str());
        if (!pelm::platform::WritePreferenceFile(path, PreferenceValues {}))
            return false;
    } else if (!S_ISREG(info.st_mode)) {
        return false;
    }
    m_path = std::move(path);
    return true;
}

void GuiPreferences::Close()
{
    m_path.clear();
}

int32_t GuiPreferences::GetInt(const char* name, int32_t defaultValue) const
{
    if (m_path.empty() || !name)
        return defaultValue;
    // Read from the file each time, as a registry read sees other writers.
    PreferenceDocument document;
    if (pelm::platform::ReadPreferenceDocument(m_path, document) != PreferenceFileState::Read)
        return defaultValue;
    const PreferenceValues values = pelm::platform::IntegerValues(document);
    auto found = values.find(name);
    return found == values.end() ? defaultValue : found->second;
}

void GuiPreferences::SetInt(const char* name, int32_t value)
{
    if (m_path.empty() || !name)
        return;
    PreferenceDocument document;
    switch (pelm::platform::ReadPreferenceDocument(m_path, document)) {
    case PreferenceFileState::Read:
    case PreferenceFileState::Missing:
        break;
    // A file that exists but cannot be parsed is moved aside so the write below does not destroy
    // it.
    case PreferenceFileState::Unreadable:
        // What could not be read is kept beside the new file; when it cannot
        // be moved (a folder at the path), nothing is written.
        if (!pelm::platform::MoveUnreadableFileAside(m_path))
            return;
        break;
    }
    pelm::platform::SetPreferenceInteger(document, name, value);
    // The write's result is ignored, so a failed store goes unreported.
    pelm::platform::WritePreferenceDocument(m_path, document);
}
