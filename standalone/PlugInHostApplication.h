#pragma once
// The standalone program: finds and loads the plug-in library, runs it in the
// graph between the enabled MIDI inputs and the audio output device, keeps the
// device settings and shows the plug-in's editor in the main window.

#include <memory>

#include <juce_audio_utils/juce_audio_utils.h>

#include "standalone/PlugInMainWindow.h"
#include "standalone/PluginGraph.h"
#include "standalone/PluginHostAudioPlayHead.h"
#include "standalone/X11EventWake.h"

namespace pelm::standalone {

class PlugInHostApplication final : public juce::JUCEApplication, public juce::ChangeListener {
 public:
  static constexpr const char* kApplicationName = "Corvane";
  static constexpr const char* kApplicationVersion = "1.0.0";
  static constexpr const char* kWindowTitle = "Halvo";
  static constexpr const char* kDeviceStateKey = "audioDeviceState";
  static constexpr const char* kErrorTitle = "Error";

  // The settings file's options: "Halvo.settings" in the user's ".Halvo" folder.
  static juce::PropertiesFile::Options SettingsOptions();
  // <Program Files>/Common Files/PELM/Tessary/Halvo.so
  static juce::File LibraryFile();
  // The device manager's explicit settings as they are saved, with the outputs the device has
  // now; null when nothing was chosen.
  static std::unique_ptr<juce::XmlElement> DeviceStateToSave(const juce::AudioDeviceManager& devices);

  PlugInHostApplication() = default;
  ~PlugInHostApplication() override;

  const juce::String getApplicationName() override { return kApplicationName; }
  const juce::String getApplicationVersion() override { return kApplicationVersion; }
  // One running copy per user: see SingleInstance. JUCE's own check locks a
  // file in /var/tmp, which lets one user's copy stop every other user's.
  bool moreThanOneInstanceAllowed() override { return true; }
  void anotherInstanceStarted(const juce::String&) override {}
  void initialise(const juce::String& commandLine) override;
  void shutdown() override;
  void systemRequestedQuit() override { quit(); }

  // The device manager changed: the plug-in is reset.
  void changeListenerCallback(juce::ChangeBroadcaster*) override;

  // Command target.
  juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
  void getAllCommands(juce::Array<juce::CommandID>& commands) override;
  void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
  bool perform(const InvocationInfo& info) override;

  void showAudioSettings();
  // Stores the device manager's explicit settings, when there are any. A
  // failed save is shown (box and standard error) and stays pending: shutdown
  // tries again.
  void saveAudioDeviceState();
  void resetMidiCollector();

  juce::AudioDeviceManager& devices() { return deviceManager; }
  PluginGraph* pluginGraph() { return graph.get(); }
  juce::AudioProcessorPlayer& audioPlayer() { return player; }

 private:
  // Shows a box titled "Error" (also on standard error) and ends the program once it is dismissed.
  void FailAndQuit(const juce::String& message);
  // Takes the per-user lock of the running copy; false when another copy holds it.
  bool TakeSingleInstanceLock();
  void OpenAudioDevices();

  juce::AudioPluginFormatManager formatManager;
  juce::KnownPluginList knownPluginList;
  juce::AudioDeviceManager deviceManager;
  juce::ApplicationCommandManager commandManager;
  juce::OwnedArray<juce::PluginDescription> foundTypes;
  juce::AudioPluginInstance* pluginInstance = nullptr;
  std::unique_ptr<juce::ApplicationProperties> appProperties;
  juce::AudioProcessorPlayer player;
  std::unique_ptr<PlugInMainWindow> mainWindow;
  std::unique_ptr<PluginHostAudioPlayHead> playHead;
  std::unique_ptr<PluginGraph> graph;
  // Keeps X events from waiting unseen in Xlib's queue (boxes, window, dialog).
  std::unique_ptr<X11EventWake> m_eventWake;
  bool m_quitWhenAlertDismissed = false;
  int m_instanceLock = -1;
};

}  // namespace pelm::standalone
