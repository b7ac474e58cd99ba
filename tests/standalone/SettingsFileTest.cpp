// The host's settings file saved through links, keeping its mode, and never
// replacing what is not a file: the same table as every other save.

#include "standalone/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

#include "standalone/PlugInHostApplication.h"
#include "support/SaveTargets.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::test::SaveTargetCase;
using pelm::standalone::PlugInHostApplication;

// JUCE's properties file reads its file when made, and a named pipe
// without a writer would keep it waiting: those rows are for other writers.
// The host makes its settings folder, as JUCE's own save did.
std::vector<SaveTargetCase> SettingsCases() {
  std::vector<SaveTargetCase> cases;
  const auto& all = halvo::test::SaveTargetCases();
  std::copy_if(all.begin(), all.end(), std::back_inserter(cases),
               [](const auto& c) { return c.pipe.empty() && c.name != "MissingFolder"; });
  return cases;
}

class SettingsFileSave : public ::testing::TestWithParam<SaveTargetCase> {};

TEST_P(SettingsFileSave, KeepsWhatLiesAtThePath) {
  const SaveTargetCase& c = GetParam();
  ScopedEnvironment environment;
  const juce::File path((environment.root / c.savePath).string());
  juce::XmlElement state("DEVICESETUP");
  state.setAttribute("deviceType", "JACK");
  {
    // Made before the case's files, so the settings were read without fault
    // and the save replaces what it finds (a damaged file is kept aside:
    // AFileThatCouldNotBeReadIsKeptAside).
    juce::PropertiesFile settings(path, PlugInHostApplication::SettingsOptions());
    c.build(environment.root);
    settings.setValue(PlugInHostApplication::kDeviceStateKey, &state);
    EXPECT_EQ(pelm::standalone::SaveSettingsFile(settings), c.saved);
  }  // closing does not save again in JUCE's way
  halvo::test::ExpectSavedEntries(c, environment.root, [](const std::string& bytes) {
    return bytes.find("<PROPERTIES>") != std::string::npos && bytes.find("deviceType=\"JACK\"") != std::string::npos;
  });
  if (c.saved) {
    // Read back as the host reads it at its next start.
    juce::PropertiesFile reread(path, PlugInHostApplication::SettingsOptions());
    const auto saved = reread.getXmlValue(PlugInHostApplication::kDeviceStateKey);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStringAttribute("deviceType"), "JACK");
  }
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, SettingsFileSave, ::testing::ValuesIn(SettingsCases()),
                         [](const auto& info) { return halvo::test::SaveTargetCaseName(info.param); });

// A damaged settings file is what the user had: the first save keeps it
// aside byte for byte, and later saves replace only their own file.
TEST(SettingsFile, AFileThatCouldNotBeReadIsKeptAside) {
  ScopedEnvironment environment;
  const std::filesystem::path target = environment.root / "Halvo.settings";
  const std::string damaged = "<PROPERTIES><VALUE name=\"audioDeviceState\" val=";
  std::ofstream(target, std::ios::binary) << damaged;
  juce::XmlElement state("DEVICESETUP");
  state.setAttribute("deviceType", "JACK");
  {
    juce::PropertiesFile settings(juce::File(target.string()), PlugInHostApplication::SettingsOptions());
    settings.setValue(PlugInHostApplication::kDeviceStateKey, &state);
    ASSERT_TRUE(pelm::standalone::SaveSettingsFile(settings));
    settings.setValue("second", 2);
    ASSERT_TRUE(pelm::standalone::SaveSettingsFile(settings));
  }
  std::ifstream kept(environment.root / "Halvo.settings.unreadable", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
  EXPECT_FALSE(std::filesystem::exists(environment.root / "Halvo.settings.unreadable-2"));
  juce::PropertiesFile reread(juce::File(target.string()), PlugInHostApplication::SettingsOptions());
  EXPECT_TRUE(reread.isValidFile());
  EXPECT_EQ(reread.getIntValue("second"), 2);
}

// A save that failed stays pending, says why, and the next try writes it; the
// settings object never writes in JUCE's way, not even when it goes.
TEST(SettingsFile, AFailedSaveStaysPendingUntilATryWritesIt) {
  ScopedEnvironment environment;
  const std::filesystem::path target = environment.root / "Halvo.settings";
  std::filesystem::create_directories(target / "inside");  // a folder where the file should be
  juce::XmlElement state("DEVICESETUP");
  state.setAttribute("deviceType", "JACK");
  {
    juce::PropertiesFile settings(juce::File(target.string()), PlugInHostApplication::SettingsOptions());
    settings.setValue(PlugInHostApplication::kDeviceStateKey, &state);
    errno = 0;
    EXPECT_FALSE(pelm::standalone::SaveSettingsFile(settings));
    const int error = errno;
    EXPECT_TRUE(settings.needsToBeSaved());
    EXPECT_TRUE(pelm::standalone::SettingsSaveFailureMessage(settings, error)
                    .startsWith("Failed to save the settings file.\n" + juce::String(target.string()) + ": "))
        << pelm::standalone::SettingsSaveFailureMessage(settings, error);
    EXPECT_NE(error, 0);
    EXPECT_FALSE(pelm::standalone::SavePendingSettings(settings));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));

    std::filesystem::remove_all(target);
    EXPECT_TRUE(pelm::standalone::SavePendingSettings(settings));
    EXPECT_FALSE(settings.needsToBeSaved());
    juce::PropertiesFile reread(juce::File(target.string()), PlugInHostApplication::SettingsOptions());
    const auto saved = reread.getXmlValue(PlugInHostApplication::kDeviceStateKey);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStringAttribute("deviceType"), "JACK");

    // Nothing pending: nothing written.
    std::filesystem::remove(target);
    EXPECT_TRUE(pelm::standalone::SavePendingSettings(settings));
    EXPECT_FALSE(std::filesystem::exists(target));

    state.setAttribute("deviceType", "ALSA");
    settings.setValue(PlugInHostApplication::kDeviceStateKey, &state);
    ASSERT_TRUE(settings.needsToBeSaved());
  }  // a pending change is not written when the settings go
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
