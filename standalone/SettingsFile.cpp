#include "standalone/SettingsFile.h"

#include <string>

#include "platform/AtomicFile.h"

namespace pelm::standalone {

bool SaveSettingsFile(juce::PropertiesFile& settings) {
  // JUCE's own save (on its timer or on closing) would put a new file in place of a link.
  settings.setNeedsToBeSaved(false);
  const juce::File file = settings.getFile();
  if (file == juce::File() || !file.getParentDirectory().createDirectory())
    return false;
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
  return platform::WriteFileAtomically(file.getFullPathName().toStdString(), text.data(), text.size());
}

}  // namespace pelm::standalone
