// The application object in this process, started against the test's JACK
// server with the probe library in the library's place: its command, its
// menu, what it saves of the device settings and when, and its wiring.

#include <gtest/gtest.h>

#include <filesystem>

#include "JackRig.h"
#include "MessageWait.h"
#include "ProbeRig.h"
#include "support/TestEnvironment.h"
#include "standalone/GraphWiring.h"
#include "standalone/HostCommands.h"
#include "standalone/PlugInHostApplication.h"
#include "standalone/SettingsFile.h"
#include "standalone/PluginHostMenuBarModel.h"
#include "standalone/Vst2PluginInstance.h"

namespace {

namespace fs = std::filesystem;
using halvo::test::JackServer;
using halvo::test::JackSlowClient;
using halvo::test::RunMessagesUntil;
using pelm::standalone::PlugInHostApplication;
using Connection = juce::AudioProcessorGraph::Connection;

juce::BigInteger ActiveOutputs(juce::AudioDeviceManager& devices) {
  auto* device = devices.getCurrentAudioDevice();
  return device != nullptr ? device->getActiveOutputChannels() : juce::BigInteger();
}

// JUCE's JACK device counts its outputs as it connects them, before JACK has, and recounts
// them on the message thread once JACK reports the connections: a test of the device's
// outputs waits there until the device and the device manager both have `outputs`.
::testing::AssertionResult WaitForOutputs(juce::AudioDeviceManager& devices, const juce::BigInteger& outputs) {
  auto result = RunMessagesUntil(
      [&] { return ActiveOutputs(devices) == outputs && devices.getAudioDeviceSetup().outputChannels == outputs; },
      "the device to have outputs " + outputs.toString(2).toStdString());
  if (!result)
    result << "; the device has " << ActiveOutputs(devices).toString(2) << ", the device manager "
           << devices.getAudioDeviceSetup().outputChannels.toString(2);
  return result;
}

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_JACK_OR_SKIP(jack);
    const fs::path root = environment.root;
    environment.UseFoldersInside(root / "common", root / "documents");
    environment.Set("HALVO_PROGRAM_FILES_DIR", (root / "programs").string());
    environment.Unset("HALVO_PROBE_EDITOR");
    environment.Unset("HALVO_PROBE_TONE");
    environment.Unset("HALVO_PROBE_ENTRY");
    const fs::path folder = root / "programs" / "Common Files" / "PELM" / "Tessary";
    fs::create_directories(folder);
    fs::create_symlink(HALVO_PROBE_PATH, folder / "Halvo.so");
    settingsFile = root / "home" / ".Halvo" / "Halvo.settings";
  }

  // Shut down also when a failed assertion leaves the test early.
  struct Shutdown {
    void operator()(PlugInHostApplication* app) const {
      app->shutdown();
      delete app;
    }
  };
  using RunningApp = std::unique_ptr<PlugInHostApplication, Shutdown>;

  RunningApp Start() {
    RunningApp app(new PlugInHostApplication());
    app->initialise({});
    return app;
  }
  static void Stop(RunningApp& app) { app.reset(); }

  JackServer jack;
  ScopedEnvironment environment;
  fs::path settingsFile;
};

TEST_F(ApplicationTest, CommandAndMenuAreTheSystemMenusPreferences) {
  auto app = Start();
  juce::Array<juce::CommandID> commands;
  app->getAllCommands(commands);
  ASSERT_EQ(commands, juce::Array<juce::CommandID>{0x30100});
  juce::ApplicationCommandInfo info(0x30100);
  app->getCommandInfo(0x30100, info);
  EXPECT_EQ(info.shortName, "Preferences...");
  EXPECT_EQ(info.description, "Preferences");
  EXPECT_EQ(info.categoryName, "General");
  EXPECT_EQ(info.flags, 0);
  ASSERT_EQ(info.defaultKeypresses.size(), 1);
  EXPECT_EQ(info.defaultKeypresses[0], juce::KeyPress(',', juce::ModifierKeys::ctrlModifier, 0));
  juce::ApplicationCommandInfo other(0x30101);
  app->getCommandInfo(0x30101, other);
  EXPECT_TRUE(other.shortName.isEmpty());

  juce::ApplicationCommandManager manager;
  manager.registerAllCommandsForTarget(app.get());
  pelm::standalone::PluginHostMenuBarModel menu(manager);
  EXPECT_EQ(menu.getMenuBarNames(), juce::StringArray{"System"});
  const juce::PopupMenu system = menu.getMenuForIndex(0, "System");
  std::vector<int> items;
  for (juce::PopupMenu::MenuItemIterator it(system); it.next();)
    items.push_back(it.getItem().itemID);
  EXPECT_EQ(items, std::vector<int>{0x30100});
  Stop(app);
}

TEST_F(ApplicationTest, WiringByPositionAndThePluginSeesTheApplicationsName) {
  auto app = Start();
  auto* graph = app->pluginGraph();
  ASSERT_EQ(graph->getNumNodes(), 3);
  const auto midiIn = graph->getNode(0)->nodeID;
  const auto audioOut = graph->getNode(1)->nodeID;
  const auto plugin = graph->getNode(2)->nodeID;
  const int midi = juce::AudioProcessorGraph::midiChannelIndex;
  const std::vector<Connection> expected = {
      {{midiIn, midi}, {plugin, midi}}, {{plugin, 0}, {audioOut, 0}}, {{plugin, 1}, {audioOut, 1}}};
  auto connections = graph->getConnections();
  std::sort(connections.begin(), connections.end());
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(connections, sorted);

  // The plug-in asked for vendor and product during its entry: both are the application's name.
  auto* instance = dynamic_cast<pelm::standalone::Vst2PluginInstance*>(graph->getNode(2)->getProcessor());
  ASSERT_NE(instance, nullptr);
  const halvo::test::ProbeLibrary probe(HALVO_PROBE_PATH);
  const auto log = probe.Log(instance->effect());
  EXPECT_EQ(halvo::test::CountPrefix(log, "host 33 0 0 = 1 \"Corvane\""), 1u);
  EXPECT_EQ(halvo::test::CountPrefix(log, "host 32 0 0 = 1 \"Corvane\""), 1u);
  Stop(app);
}

TEST_F(ApplicationTest, DeviceStateIsSavedOnlyWhenChosenAndOpensAtTheNextStart) {
  auto app = Start();
  auto& devices = app->devices();
  ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);
  EXPECT_EQ(devices.getCurrentAudioDeviceType(), "JACK");
  // Nothing chosen yet: nothing written.
  app->saveAudioDeviceState();
  EXPECT_FALSE(fs::exists(settingsFile));

  // The user chooses the second pair of outputs while JACK is slow to connect them, as on a
  // loaded machine, so the device first counts fewer outputs than were chosen.
  JackSlowClient slow(std::chrono::milliseconds(50));
  std::string error;
  ASSERT_TRUE(slow.Open(&error)) << error;
  slow.SetSlow(true);
  auto setup = devices.getAudioDeviceSetup();
  setup.useDefaultOutputChannels = false;
  setup.outputChannels.clear();
  setup.outputChannels.setRange(2, 2, true);
  ASSERT_EQ(devices.setAudioDeviceSetup(setup, true), juce::String());
  slow.SetSlow(false);
  // The dialog saves when it closes, long after JACK has connected the outputs and the device
  // has recounted them.
  for (const char* port : {"Halvo:out_3", "Halvo:out_4"})
    ASSERT_TRUE(slow.WaitConnections(port, 1, halvo::test::kWaitSeconds))
        << "waited " << halvo::test::kWaitSeconds << " s for JACK to connect " << port;
  ASSERT_TRUE(WaitForOutputs(devices, 0b1100));
  app->saveAudioDeviceState();
  ASSERT_TRUE(fs::exists(settingsFile));
  const auto saved = juce::parseXML(juce::File(settingsFile.string()));
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(saved->toString().indexOf("DEVICESETUP"), -1);
  const juce::XmlElement* state = nullptr;
  for (auto* value : saved->getChildWithTagNameIterator("VALUE"))
    if (value->getStringAttribute("name") == PlugInHostApplication::kDeviceStateKey)
      state = value->getChildByName("DEVICESETUP");
  ASSERT_NE(state, nullptr) << saved->toString();
  EXPECT_EQ(state->getStringAttribute("audioDeviceOutChans"), "1100");
  Stop(app);

  app = Start();
  ASSERT_TRUE(WaitForOutputs(app->devices(), 0b1100));
  const auto reopened = app->devices().getAudioDeviceSetup();
  EXPECT_EQ(reopened.outputChannels.toInteger(), 0b1100);
  EXPECT_EQ(app->devices().getCurrentAudioDeviceType(), "JACK");
  Stop(app);
}

// The dialog's save fails while a folder stands where the file goes: the user
// is told (a box and standard error), and closing the program saves again.
TEST_F(ApplicationTest, AFailedDeviceStateSaveIsShownAndTriedAgainAtShutdown) {
  auto app = Start();
  auto& devices = app->devices();
  ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);
  auto setup = devices.getAudioDeviceSetup();
  setup.useDefaultOutputChannels = false;
  setup.outputChannels.clear();
  setup.outputChannels.setRange(0, 2, true);
  ASSERT_EQ(devices.setAudioDeviceSetup(setup, true), juce::String());
  ASSERT_TRUE(WaitForOutputs(devices, 0b11));
  fs::create_directories(settingsFile / "inside");
  auto* modal = juce::ModalComponentManager::getInstance();
  const int boxesBefore = modal->getNumModalComponents();

  ::testing::internal::CaptureStderr();
  app->saveAudioDeviceState();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Halvo: Failed to save the settings file.\n" + settingsFile.string() + ": "), std::string::npos)
      << log;
  EXPECT_TRUE(fs::is_directory(settingsFile / "inside"));
  EXPECT_TRUE(RunMessagesUntil([&] { return modal->getNumModalComponents() == boxesBefore + 1; }, "the error box"));
  modal->cancelAllModalComponents();
  EXPECT_TRUE(RunMessagesUntil([&] { return modal->getNumModalComponents() == boxesBefore; }, "the box to close"));

  fs::remove_all(settingsFile);
  Stop(app);
  const auto saved = juce::parseXML(juce::File(settingsFile.string()));
  ASSERT_NE(saved, nullptr) << "nothing saved at shutdown";
  EXPECT_NE(saved->toString().indexOf("DEVICESETUP"), -1);
}

TEST_F(ApplicationTest, ASavedDeviceThatIsGoneFallsBackToTheDefaultDevice) {
  juce::XmlElement gone("DEVICESETUP");
  gone.setAttribute("deviceType", "JACK");
  gone.setAttribute("audioOutputDeviceName", "no-such-device");
  {
    juce::PropertiesFile settings(PlugInHostApplication::SettingsOptions());
    settings.setValue(PlugInHostApplication::kDeviceStateKey, &gone);
    ASSERT_TRUE(pelm::standalone::SaveSettingsFile(settings));
  }
  auto app = Start();
  auto* device = app->devices().getCurrentAudioDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_NE(device->getName(), "no-such-device");
  EXPECT_TRUE(WaitForOutputs(app->devices(), 0b11));
  EXPECT_EQ(device->getActiveOutputChannels().countNumberOfSetBits(), 2);
  Stop(app);
}

}  // namespace
