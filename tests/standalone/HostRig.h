#pragma once
// The standalone host's graph with one VST 2.4 library scanned and added as
// node 2 and wired by position, as the program builds it, for tests that run
// it without the application object.

#include <memory>
#include <string>

#include "standalone/GraphWiring.h"
#include "standalone/InternalPluginFormat.h"
#include "standalone/PluginGraph.h"
#include "standalone/PluginHostAudioPlayHead.h"
#include "standalone/Vst2PluginFormat.h"
#include "standalone/Vst2PluginInstance.h"

namespace halvo::test {

struct HostRig {
  HostRig() {
    formats.addFormat(new pelm::standalone::Vst2PluginFormat());
    formats.addFormat(new pelm::standalone::InternalPluginFormat());
    graph = std::make_unique<pelm::standalone::PluginGraph>(formats);
    graph->setPlayHead(&playHead);
  }
  ~HostRig() { graph.reset(); }

  // Scans the library, adds its first plug-in and wires it for 0 inputs and
  // 2 outputs at the given rate and block size.
  bool Load(const std::string& path, double rate, int block, std::string* error) {
    juce::KnownPluginList known;
    juce::OwnedArray<juce::PluginDescription> found;
    pelm::standalone::Vst2PluginFormat scanner;
    known.scanAndAddFile(path, false, found, scanner);
    if (found.isEmpty()) {
      *error = "the scan found nothing";
      return false;
    }
    graph->setPlayConfigDetails(0, 2, rate, block);
    auto node = graph->addPluginNode(*found[0]);
    // The I/O nodes take the graph's channel counts when it is prepared.
    graph->prepareToPlay(rate, block);
    if (node == nullptr) {
      *error = "no plug-in node";
      return false;
    }
    plugin = dynamic_cast<pelm::standalone::Vst2PluginInstance*>(node->getProcessor());
    if (!pelm::standalone::WirePluginByPosition(*graph)) {
      *error = "wiring refused";
      return false;
    }
    return plugin != nullptr;
  }

  juce::AudioPluginFormatManager formats;
  pelm::standalone::PluginHostAudioPlayHead playHead;
  std::unique_ptr<pelm::standalone::PluginGraph> graph;
  pelm::standalone::Vst2PluginInstance* plugin = nullptr;
};

}  // namespace halvo::test
