#pragma once
// The program's one window: the plug-in's editor as content under a one-menu
// menu bar; it follows the editor's size, and closing it quits the program.

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

class PluginHostMenuBarModel;

class PlugInMainWindow final : public juce::DocumentWindow {
 public:
  static constexpr juce::uint32 kBackgroundColour = 0xFF323232;
  static constexpr int kEmptyWidth = 400;
  static constexpr int kEmptyHeight = 120;

  PlugInMainWindow(const juce::String& title, juce::AudioProcessor& plugin,
                   juce::ApplicationCommandManager& commandManager);
  ~PlugInMainWindow() override;

  void closeButtonPressed() override;

 private:
  std::unique_ptr<PluginHostMenuBarModel> m_menuModel;
};

}  // namespace pelm::standalone
