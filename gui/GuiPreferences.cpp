#include "gui/GuiPreferences.h"

#include "platform/BufferedFile.h"
#include "platform/PreferenceStore.h"
#include "platform/SpecialFolders.h"

#include <sys/stat.h>

using pelm::platform::PreferenceValues;

bool GuiPreferences::Open(const char* keyName)
{
    Close();
    std::string path = pelm::platform::PreferenceFilePath(keyName ? keyName : "");
    if (path.empty())
        return false;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        const std::string base = pelm::platform::SpecialFolder(pelm::platform::SpecialFolderKind::UserAppData);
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
    auto values = pelm::platform::ReadPreferenceFile(m_path);
    if (!values)
        return defaultValue;
    auto found = values->find(name);
    return found == values->end() ? defaultValue : found->second;
}

void GuiPreferences::SetInt(const char* name, int32_t value)
{
    if (m_path.empty() || !name)
        return;
    // A damaged file is replaced by one that holds the new value.
    PreferenceValues values = pelm::platform::ReadPreferenceFile(m_path).value_or(PreferenceValues {});
    values[name] = value;
    pelm::platform::WritePreferenceFile(m_path, values);
}
