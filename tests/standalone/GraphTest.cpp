// The host's graph, its internal I/O format and its play head.

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestEnvironment.h"
#include "standalone/InternalPluginFormat.h"
#include "standalone/PluginGraph.h"
#include "standalone/PluginHostAudioPlayHead.h"
#include "standalone/Vst2PluginFormat.h"

namespace {

using pelm::standalone::InternalPluginFormat;
using pelm::standalone::PluginGraph;
using pelm::standalone::PluginHostAudioPlayHead;
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

// One call of the graph's alert hook, recorded instead of shown.
struct Alert {
  juce::String title;
  juce::String message;
};

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formats.addFormat(new pelm::standalone::Vst2PluginFormat());
    formats.addFormat(new InternalPluginFormat());
    // The hook captures `this`, so it writes into this fixture's `alerts`.
    PluginGraph::SetAlertHook([this](const juce::String& title, const juce::String& message) {
      alerts.push_back({title, message});
    });
  }
  // Cleared so a later test's graph cannot call into this fixture after it is destroyed.
  void TearDown() override { PluginGraph::SetAlertHook(nullptr); }

  // Gives -1 for any node that is not a graph I/O processor, the same value the cases table uses
  // for "no node".
  static int IOTypeOf(const juce::AudioProcessorGraph::Node& node) {
    auto* io = dynamic_cast<IOProcessor*>(node.getProcessor());
    return io != nullptr ? static_cast<int>(io->getType()) : -1;
  }

  juce::AudioPluginFormatManager formats;
  std::vector<Alert> alerts;
};

// Node indices 0 and 1 are taken by construction, so any added node starts at index 2.
TEST_F(GraphTest, ConstructionAddsTheMidiInputThenTheAudioOutput) {
  PluginGraph graph(formats);
  ASSERT_EQ(graph.getNumNodes(), 2);
  EXPECT_EQ(IOTypeOf(*graph.getNode(0)), IOProcessor::midiInputNode);
  EXPECT_EQ(IOTypeOf(*graph.getNode(1)), IOProcessor::audioOutputNode);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(GraphTest, DescriptionsGiveTheirNodeOrTheAlertWithTheCreationError) {
  InternalPluginFormat internal;
  // Still the internal format, but with a name it does not know, so the internal format itself
  // must refuse it.
  juce::PluginDescription unknownInternal = internal.audioInDesc();
  unknownInternal.name = "Side Chain";
  juce::PluginDescription unknownFormat = internal.audioInDesc();
  // A format name that neither registered format claims.
  unknownFormat.pluginFormatName = "LADSPA";
  juce::PluginDescription missingVst;
  // As the table expects, a VST path that does not exist gives the same message as an unknown
  // format.
  missingVst.pluginFormatName = "VST";
  missingVst.fileOrIdentifier = "/nonexistent/Halvo.so";
  ScopedEnvironment sandbox;
  const auto textFile = sandbox.root / "Halvo.so";
  // A file that exists but is no library, so the failure comes from loading rather than from
  // finding a format.
  std::ofstream(textFile) << "not a library\n";
  juce::PluginDescription brokenVst = missingVst;
  brokenVst.fileOrIdentifier = textFile.string();

  const struct {
    const char* name;
    juce::PluginDescription description;
    int ioType;  // -1: no node, an alert instead
    const char* error;
  } cases[] = {
      {"audio input", internal.audioInDesc(), IOProcessor::audioInputNode, ""},
      {"audio output", internal.audioOutDesc(), IOProcessor::audioOutputNode, ""},
      {"MIDI input", internal.midiInDesc(), IOProcessor::midiInputNode, ""},
      {"unknown internal name", unknownInternal, -1, "Invalid internal plugin name"},
      {"no such format", unknownFormat, -1, "No compatible plug-in format exists for this plug-in"},
      {"missing VST library", missingVst, -1, "No compatible plug-in format exists for this plug-in"},
      {"text file as VST library", brokenVst, -1, "Unable to load VST-2 plug-in file"},
  };
  // Each case builds a fresh graph, so the node count starts at 2 every time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    PluginGraph graph(formats);
    auto node = graph.addPluginNode(c.description);
    if (c.ioType < 0) {
      EXPECT_EQ(node, nullptr);
      // A failed creation must leave the graph exactly as construction left it.
      EXPECT_EQ(graph.getNumNodes(), 2);
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].title, "Couldn't create plugin");
      EXPECT_EQ(alerts[0].message, c.error);
    } else {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(graph.getNumNodes(), 3);
      // The returned node must be the one stored at index 2, not a copy.
      EXPECT_EQ(graph.getNode(2).get(), node.get());
      EXPECT_EQ(IOTypeOf(*node), c.ioType);
      EXPECT_TRUE(alerts.empty());
    }
  }
}

// Three calls show that asking again neither starts a transport nor advances a position.
TEST(PlayHeadTest, EveryCallAnswers120BeatsPerMinuteAndNoTransport) {
  PluginHostAudioPlayHead playHead;
  for (int call = 0; call < 3; ++call) {
    const auto position = playHead.getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_EQ(position->getBpm().orFallback(0.0), 120.0);
    EXPECT_FALSE(position->getIsPlaying());
    EXPECT_FALSE(position->getTimeInSamples().hasValue());
    EXPECT_FALSE(position->getPpqPosition().hasValue());
  }
  EXPECT_FALSE(playHead.canControlTransport());
}

}  // namespace
