/*
 * Adapts Vst2PluginInstance to JUCE's plug-in format interface, with files identified by their
 * full path and a .so extension. Scanning and instance creation both go through
 * Vst2PluginInstance::Create. A scan builds a throwaway instance, copies its description out and
 * records why a file gave nothing. Rescanning is decided by the file's modification time alone.
 */
#include "standalone/Vst2PluginFormat.h"

#include "standalone/Vst2PluginInstance.h"

namespace pelm::standalone {

void Vst2PluginFormat::findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                                           const juce::String& fileOrIdentifier) {
  juce::String error;
  // Cleared per file, so a reported failure always belongs to the file just scanned.
  m_lastScanFailure.clear();
  // The scan's instance lives only as long as its description is read.
  if (auto instance = Vst2PluginInstance::Create(fileOrIdentifier, error, &m_lastScanFailure)) {
    auto description = std::make_unique<juce::PluginDescription>();
    instance->fillInPluginDescription(*description);
    results.add(description.release());
  }
}

bool Vst2PluginFormat::fileMightContainThisPluginType(const juce::String& fileOrIdentifier) {
  const juce::File file(fileOrIdentifier);
  return file.existsAsFile() && file.hasFileExtension(".so");
}

juce::String Vst2PluginFormat::getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier) {
  return juce::File(fileOrIdentifier).getFileNameWithoutExtension();
}

bool Vst2PluginFormat::pluginNeedsRescanning(const juce::PluginDescription& description) {
  // Any difference in the time, earlier or later, counts as needing a rescan.
  return juce::File(description.fileOrIdentifier).getLastModificationTime() != description.lastFileModTime;
}

bool Vst2PluginFormat::doesPluginStillExist(const juce::PluginDescription& description) {
  return juce::File(description.fileOrIdentifier).existsAsFile();
}

juce::StringArray Vst2PluginFormat::searchPathsForPlugins(const juce::FileSearchPath& directories, bool recursive,
                                                          bool) {
  juce::StringArray found;
  for (int i = 0; i < directories.getNumPaths(); ++i)
    for (const auto& file : directories[i].findChildFiles(juce::File::findFiles, recursive, "*.so"))
      found.add(file.getFullPathName());
  return found;
}

juce::FileSearchPath Vst2PluginFormat::getDefaultLocationsToSearch() {
  // Searched in this order: the user's directory, then the two system ones.
  return juce::FileSearchPath("~/.vst;/usr/local/lib/vst;/usr/lib/vst");
}

void Vst2PluginFormat::createPluginInstance(const juce::PluginDescription& description, double, int,
                                            PluginCreationCallback callback) {
  juce::String error;
  auto instance = Vst2PluginInstance::Create(description.fileOrIdentifier, error);
  if (instance == nullptr) {
    // The callback gets the generic message Create put in error, not the detailed reason.
    callback(nullptr, error);
    return;
  }
  callback(std::move(instance), {});
}

}  // namespace pelm::standalone
