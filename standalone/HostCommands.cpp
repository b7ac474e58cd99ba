/*
 * Describes the Preferences command for the command manager's menus and key mappings.
 */
#include "standalone/HostCommands.h"

namespace pelm::standalone {

void FillPreferencesCommandInfo(juce::ApplicationCommandInfo& info) {
  info.setInfo("Preferences...", "Preferences", "General", 0);
  info.addDefaultKeypress(',', juce::ModifierKeys::ctrlModifier);
}

}  // namespace pelm::standalone
