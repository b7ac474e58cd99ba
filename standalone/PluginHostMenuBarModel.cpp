/*
 * Builds the menu bar's only menu from the shared command manager; watching that manager keeps the
 * bar current as command info changes.
 */
#include "standalone/PluginHostMenuBarModel.h"

#include "standalone/HostCommands.h"

namespace pelm::standalone {

PluginHostMenuBarModel::PluginHostMenuBarModel(juce::ApplicationCommandManager& commandManager)
    : m_commandManager(commandManager) {
  setApplicationCommandManagerToWatch(&m_commandManager);
}

juce::PopupMenu PluginHostMenuBarModel::getMenuForIndex(int, const juce::String&) {
  juce::PopupMenu menu;
  menu.addCommandItem(&m_commandManager, preferencesCommand);
  return menu;
}

}  // namespace pelm::standalone
