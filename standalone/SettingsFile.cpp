#include "standalone/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/UnreadableFile.h"

namespace pelm::standalone {

namespace {

// What JUCE's properties file reads back: the XML layout this file writes.
bool ReadsAsSettings(const juce::File& file) {
  const auto document = juce::parseXML(file);
  return document != nullptr && document->hasTagName("PROPERTIES");
}

}  // namespace

bool SaveSettingsFile(juce::PropertiesFile& settings) {
  const juce::File file = settings.getFile();
  if (file == juce::File()) {
    errno = ENOENT;
    return false;
  }
  errno = 0;
  if (!file.getParentDirectory().createDirectory()) {
    if (errno == 0)
      errno = ENOTDIR;
    return false;
  }
  // The layout JUCE reads back: one VALUE per key, a value that is XML kept as a child.
  juce::XmlElement document("PROPERTIES");
  const juce::StringPairArray& values = settings.getAllProperties();
  for (int i = 0; i < values.size(); ++i) {
    auto* element = document.createNewChildElement("VALUE");
    element->setAttribute("name", values.getAllKeys()[i]);
    if (auto child = juce::parseXML(values.getAllValues()[i]))
      element->addChildElement(child.release());
    else
      element->setAttribute("val", values.getAllValues()[i]);
  }
  const std::string text = document.toString().toStdString();
  // A file the settings could not be read from holds what the user had: it
  // is kept beside the new one rather than written over.
  if (!settings.isValidFile() && file.existsAsFile() && !ReadsAsSettings(file) &&
      !platform::MoveUnreadableFileAside(file.getFullPathName().toStdString()))
    return false;
  if (!platform::WriteFileAtomically(file.getFullPathName().toStdString(), text.data(), text.size()))
    return false;
  settings.setNeedsToBeSaved(false);
  return true;
}

bool SavePendingSettings(juce::PropertiesFile& settings) {
  return !settings.needsToBeSaved() || SaveSettingsFile(settings);
}

juce::String SettingsSaveFailureMessage(const juce::PropertiesFile& settings, int error) {
  return "Failed to save the settings file.\n" + settings.getFile().getFullPathName() + ": " +
         juce::String(std::strerror(error));
}

}  // namespace pelm::standalone
