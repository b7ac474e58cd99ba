#include "standalone/PlugInHostApplication.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/SpecialFolders.h"
#include "standalone/GraphWiring.h"
#include "standalone/HostCommands.h"
#include "standalone/InternalPluginFormat.h"
#include "standalone/SettingsFile.h"
#include "standalone/Vst2PluginFormat.h"

namespace pelm::standalone {

namespace {

constexpr const char* kDialogTypefaceName = "Meiryo UI";

constexpr const char* kNoOutputMessage =
    "No audio output device could be opened.\n"
    "Choose one under System > Preferences... to hear the synthesizer.";

}  // namespace

juce::PropertiesFile::Options PlugInHostApplication::SettingsOptions() {
  juce::PropertiesFile::Options options;
  options.applicationName = "Halvo";
  options.filenameSuffix = ".settings";
  options.storageFormat = juce::PropertiesFile::storeAsXML;
  options.commonToAllUsers = false;
  options.ignoreCaseOfKeyNames = false;
  options.millisecondsBeforeSaving = 3000;
  options.folderName = "";
  // Saved only through SaveSettingsFile: JUCE's own save, on its timer or when
  // the settings close, would put a new file in place of a link.
  options.doNotSave = true;
  return options;
}

juce::File PlugInHostApplication::LibraryFile() {
  const auto programFiles = platform::SpecialFolder(platform::SpecialFolderKind::ProgramFiles);
  return juce::File(programFiles).getChildFile("Common Files/PELM/Tessary/Halvo.so");
}

std::unique_ptr<juce::XmlElement> PlugInHostApplication::DeviceStateToSave(const juce::AudioDeviceManager& devices) {
  auto state = devices.createStateXml();
  // JUCE records a chosen setup's outputs as the device counts them when it opens. Its JACK
  // device counts the ports it has connected, which JACK connects only at its next cycle: on a
  // busy machine the count comes short. JUCE recounts once JACK reports the connections but
  // keeps the short record; the outputs the device has when the dialog closes are the chosen ones.
  if (state != nullptr && state->hasAttribute("audioDeviceOutChans") && devices.getCurrentAudioDevice() != nullptr) {
    const auto outputs = devices.getAudioDeviceSetup().outputChannels;
    if (!outputs.isZero())
      state->setAttribute("audioDeviceOutChans", outputs.toString(2));
  }
  return state;
}

PlugInHostApplication::~PlugInHostApplication() {
  if (m_instanceLock >= 0)
    close(m_instanceLock);
}

bool PlugInHostApplication::TakeSingleInstanceLock() {
  const juce::File lock = SettingsOptions().getDefaultFile().getSiblingFile("Halvo.lock");
  lock.getParentDirectory().createDirectory();
  m_instanceLock = open(lock.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file of its own (an unwritable home) the program runs unguarded.
  return m_instanceLock < 0 || flock(m_instanceLock, LOCK_EX | LOCK_NB) == 0;
}

void PlugInHostApplication::FailAndQuit(const juce::String& message) {
  std::cerr << "Halvo: " << message << std::endl;
  setApplicationReturnValue(1);
  // JUCE's box is a window of this program: quitting at once would close it unseen.
  juce::NativeMessageBox::showAsync(juce::MessageBoxOptions()
                                        .withIconType(juce::MessageBoxIconType::NoIcon)
                                        .withTitle(kErrorTitle)
                                        .withMessage(message)
                                        .withButton("OK"),
                                    [](int) { quit(); });
}

void PlugInHostApplication::OpenAudioDevices() {
  auto* settings = appProperties->getUserSettings();
  juce::String error;
  if (auto saved = settings->getXmlValue(kDeviceStateKey)) {
    error = deviceManager.initialise(0, 2, saved.get(), true);
    if (error.isNotEmpty())
      error = deviceManager.initialise(0, 2, nullptr, true);
  } else {
    error = deviceManager.initialise(0, 2, nullptr, true);
  }
  if (error.isNotEmpty())
    std::cerr << "Halvo: " << error << std::endl;
}

void PlugInHostApplication::initialise(const juce::String&) {
  // A second start of the same user ends at once, leaving the first one as it is.
  if (!TakeSingleInstanceLock()) {
    std::cerr << "Halvo: already running" << std::endl;
    quit();
    return;
  }
  m_eventWake = std::make_unique<X11EventWake>();
  // 1. Commands.
  commandManager.registerAllCommandsForTarget(this);
  // 2. Formats: the host's own VST 2.4 format, then the internal one.
  formatManager.addFormat(new Vst2PluginFormat());
  formatManager.addFormat(new InternalPluginFormat());
  // 3. Graph (MIDI input and audio output nodes); 4. play head.
  PluginGraph::SetAlertHook([this](const juce::String& title, const juce::String& message) {
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle(title)
                                     .withMessage(message)
                                     .withButton("OK"),
                                 [this](int) {
                                   if (m_quitWhenAlertDismissed)
                                     quit();
                                 });
  });
  graph = std::make_unique<PluginGraph>(formatManager);
  playHead = std::make_unique<PluginHostAudioPlayHead>();
  // 5. Settings; 6. audio devices.
  appProperties = std::make_unique<juce::ApplicationProperties>();
  appProperties->setStorageParameters(SettingsOptions());
  OpenAudioDevices();

  // 7. The library file.
  const juce::File library = LibraryFile();
  if (!library.existsAsFile()) {
    FailAndQuit("Please reinstall Halvo\n(Couldn't find " + library.getFullPathName() + ")");
    return;
  }
  // 8. Scan it, always anew.
  juce::String scanFailure;
  {
    Vst2PluginFormat scanner;
    knownPluginList.scanAndAddFile(library.getFullPathName(), false, foundTypes, scanner);
    scanFailure = scanner.LastScanFailure();
  }
  if (foundTypes.isEmpty() || knownPluginList.getNumTypes() == 0) {
    // The second line names the file and why, so that the user can act on it.
    FailAndQuit("Failed to open.\n" + (scanFailure.isNotEmpty() ? scanFailure : library.getFullPathName()));
    return;
  }
  // 9. The plug-in node, the player and the callbacks.
  const auto description = knownPluginList.getTypes()[0];
  resetMidiCollector();
  graph->setPlayHead(playHead.get());
  graph->addPluginNode(description);
  player.setProcessor(graph.get());
  deviceManager.addAudioCallback(&player);
  deviceManager.addMidiInputDeviceCallback({}, &player);  // every enabled MIDI input
  deviceManager.addChangeListener(this);
  // 10. Without the plug-in node the program ends once its warning is dismissed.
  if (graph->getNumNodes() <= kPluginNodeIndex) {
    setApplicationReturnValue(1);
    m_quitWhenAlertDismissed = true;
    return;
  }
  // 11. Wiring by position. Without an open device the graph was never
  // prepared and its output node has no channels yet: give it the two a device will have.
  if (graph->getNode(kAudioOutputNodeIndex)->getProcessor()->getTotalNumInputChannels() < 2) {
    graph->setPlayConfigDetails(0, 2, 44100.0, 512);
    graph->prepareToPlay(44100.0, 512);
  }
  if (!WirePluginByPosition(*graph))
    std::cerr << "Halvo: the plug-in could not be wired to the output" << std::endl;
  // 12. The main window.
  pluginInstance = dynamic_cast<juce::AudioPluginInstance*>(graph->getNode(kPluginNodeIndex)->getProcessor());
  if (pluginInstance != nullptr)
    mainWindow = std::make_unique<PlugInMainWindow>(kWindowTitle, *pluginInstance, commandManager);
  // The program goes on without sound until a device is chosen; the user is told once.
  if (deviceManager.getCurrentAudioDevice() == nullptr) {
    std::cerr << "Halvo: " << kNoOutputMessage << std::endl;
    juce::NativeMessageBox::showAsync(juce::MessageBoxOptions()
                                          .withIconType(juce::MessageBoxIconType::NoIcon)
                                          .withTitle(kErrorTitle)
                                          .withMessage(kNoOutputMessage)
                                          .withButton("OK"),
                                      nullptr);
  }
}

void PlugInHostApplication::shutdown() {
  resetMidiCollector();
  deviceManager.removeMidiInputDeviceCallback({}, &player);
  deviceManager.removeAudioCallback(&player);
  deviceManager.removeChangeListener(this);
  player.setProcessor(nullptr);
  // A save that failed while the program ran is tried again.
  if (appProperties != nullptr) {
    auto* settings = appProperties->getUserSettings();
    if (!SavePendingSettings(*settings)) {
      const int error = errno;
      std::cerr << "Halvo: " << SettingsSaveFailureMessage(*settings, error) << std::endl;
    }
  }
  appProperties.reset();
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
  mainWindow.reset();
  pluginInstance = nullptr;
  playHead.reset();
  PluginGraph::SetAlertHook(nullptr);
  m_eventWake.reset();
}

void PlugInHostApplication::changeListenerCallback(juce::ChangeBroadcaster*) {
  if (graph != nullptr && graph->getNumNodes() > kPluginNodeIndex)
    graph->getNode(kPluginNodeIndex)->getProcessor()->reset();
}

void PlugInHostApplication::resetMidiCollector() {
  const double rate = deviceManager.getAudioDeviceSetup().sampleRate;
  player.getMidiMessageCollector().reset(rate > 0.0 ? rate : 44100.0);
}

void PlugInHostApplication::getAllCommands(juce::Array<juce::CommandID>& commands) {
  commands.add(preferencesCommand);
}

void PlugInHostApplication::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) {
  if (commandID == preferencesCommand)
    FillPreferencesCommandInfo(result);
}

bool PlugInHostApplication::perform(const InvocationInfo& info) {
  if (info.commandID != preferencesCommand)
    return false;
  showAudioSettings();
  return true;
}

void PlugInHostApplication::showAudioSettings() {
  auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(deviceManager, 0, 0, 0, 256, true, false,
                                                                       true, false);
  selector->setSize(500, 450);
  auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
  // Only where the system has the typeface: for a name it lacks, JUCE draws
  // the device names and choices in no typeface at all, leaving them blank.
  if (juce::Font::findAllTypefaceNames().contains(kDialogTypefaceName))
    lookAndFeel.setDefaultSansSerifTypefaceName(kDialogTypefaceName);

  juce::DialogWindow::LaunchOptions options;
  options.content.setOwned(selector.release());
  options.dialogTitle = "Audio Settings";
  options.componentToCentreAround = mainWindow.get();
  options.dialogBackgroundColour = lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId);
  options.escapeKeyTriggersCloseButton = true;
  options.useNativeTitleBar = true;
  options.resizable = false;
  if (auto* dialog = options.launchAsync())
    juce::ModalComponentManager::getInstance()->attachCallback(
        dialog, juce::ModalCallbackFunction::create([this](int) { saveAudioDeviceState(); }));
}

void PlugInHostApplication::saveAudioDeviceState() {
  auto state = DeviceStateToSave(deviceManager);
  if (state == nullptr || appProperties == nullptr)
    return;
  auto* settings = appProperties->getUserSettings();
  settings->setValue(kDeviceStateKey, state.get());
  if (SaveSettingsFile(*settings))
    return;
  // The change stays pending: shutdown tries again.
  const juce::String message = SettingsSaveFailureMessage(*settings, errno);
  std::cerr << "Halvo: " << message << std::endl;
  juce::NativeMessageBox::showAsync(juce::MessageBoxOptions()
                                        .withIconType(juce::MessageBoxIconType::NoIcon)
                                        .withTitle(kErrorTitle)
                                        .withMessage(message)
                                        .withButton("OK"),
                                    nullptr);
}

}  // namespace pelm::standalone
