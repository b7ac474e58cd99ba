#pragma once
// Saving the host's settings file as JUCE's properties file writes it, but
// through the project's atomic writer: a settings file that is a link (as
// dotfile managers make) stays a link and its target gets the settings, and
// the file keeps its permission bits.

#include <juce_data_structures/juce_data_structures.h>

namespace pelm::standalone {

// True when the file was written. Either way the properties count as saved,
// so JUCE's own save does not write them again in its way.
bool SaveSettingsFile(juce::PropertiesFile& settings);

}  // namespace pelm::standalone
