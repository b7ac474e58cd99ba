#pragma once
// Saving the host's settings file as JUCE's properties file writes it, but
// through the project's atomic writer: a settings file that is a link (as
// dotfile managers make) stays a link and its target gets the settings, and
// the file keeps its permission bits. The host's settings options switch
// JUCE's own save off (doNotSave), so these are the only writers. A file
// the settings could not be read from is moved aside ("<name>.unreadable")
// before the first save, never written over.

#include <juce_data_structures/juce_data_structures.h>

namespace pelm::standalone {

// True when the file was written; only then do the properties count as
// saved, so after a failure (errno says why) the change stays pending.
bool SaveSettingsFile(juce::PropertiesFile& settings);
// Writes the file when a change is pending; true when none is left.
bool SavePendingSettings(juce::PropertiesFile& settings);
// What the user is told when the file could not be written.
juce::String SettingsSaveFailureMessage(const juce::PropertiesFile& settings, int error);

}  // namespace pelm::standalone
