/*
 * Builds the three I/O descriptions once, then turns a description whose name matches one of them
 * into an I/O processor; any other name gets an error.
 */
#include "standalone/InternalPluginFormat.h"

namespace pelm::standalone {

namespace {

using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

// A temporary processor of that type fills the description, so it carries the name JUCE gives that
// node type.
juce::PluginDescription DescriptionOf(IOProcessor::IODeviceType type) {
  juce::PluginDescription description;
  IOProcessor(type).fillInPluginDescription(description);
  return description;
}

}  // namespace

InternalPluginFormat::InternalPluginFormat()
    : m_audioOutDesc(DescriptionOf(IOProcessor::audioOutputNode)),
      m_audioInDesc(DescriptionOf(IOProcessor::audioInputNode)),
      m_midiInDesc(DescriptionOf(IOProcessor::midiInputNode)) {}

void InternalPluginFormat::createPluginInstance(const juce::PluginDescription& description, double, int,
                                                PluginCreationCallback callback) {
  const std::pair<const juce::PluginDescription*, IOProcessor::IODeviceType> kinds[] = {
      {&m_audioOutDesc, IOProcessor::audioOutputNode},
      {&m_audioInDesc, IOProcessor::audioInputNode},
      {&m_midiInDesc, IOProcessor::midiInputNode},
  };
  for (const auto& [known, type] : kinds) {
    // Only the name is compared, in the order output, input, MIDI; sample rate and block size are
    // ignored.
    if (description.name == known->name) {
      callback(std::make_unique<IOProcessor>(type), {});
      return;
    }
  }
  // An unknown name yields a null instance together with the error text.
  callback(nullptr, kInvalidNameError);
}

}  // namespace pelm::standalone
