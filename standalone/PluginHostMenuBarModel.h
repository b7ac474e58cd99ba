#pragma once
// The main window's menu bar: one menu, "System", holding the preferences command.

#include <juce_gui_basics/juce_gui_basics.h>

namespace pelm::standalone {

class PluginHostMenuBarModel final : public juce::MenuBarModel {
 public:
  static constexpr const char* kMenuName = "System";

  explicit PluginHostMenuBarModel(juce::ApplicationCommandManager& commandManager);

  juce::StringArray getMenuBarNames() override { return {kMenuName}; }
  juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
  // The command manager invokes the command itself.
  void menuItemSelected(int, int) override {}

 private:
  juce::ApplicationCommandManager& m_commandManager;
};

}  // namespace pelm::standalone
