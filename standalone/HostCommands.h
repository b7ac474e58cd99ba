#pragma once
// The standalone host's one command.

#include <juce_gui_basics/juce_gui_basics.h>

namespace pelm::standalone {

enum HostCommandIDs : juce::CommandID {
  preferencesCommand = 0x30100,
};

// Short name "Preferences...", description "Preferences", category
// "General", no flags, Ctrl+"," as its key.
void FillPreferencesCommandInfo(juce::ApplicationCommandInfo& info);

}  // namespace pelm::standalone
