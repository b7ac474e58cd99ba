// The host's editor of a VST 2.4 plug-in in a real X11 window (Xvfb), seen
// from the probe library, whose editor opens a child window of the parent
// it is given.

#include <gtest/gtest.h>

#include <chrono>

#include <X11/Xlib.h>

#include "ProbeRig.h"
#include "support/TestEnvironment.h"
#include "standalone/Vst2PluginEditor.h"
#include "standalone/Vst2PluginFormat.h"
#include "standalone/Vst2PluginInstance.h"

namespace {

using halvo::test::ProbeLibrary;
using pelm::standalone::Vst2PluginEditor;
using pelm::standalone::Vst2PluginInstance;

void Pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

// Runs the message loop until the condition holds, for at most 30 s: a loaded
// machine is slow, not broken.
template <typename Condition>
bool PumpUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition() && std::chrono::steady_clock::now() < deadline)
    Pump(20);
  return condition();
}

struct Geometry {
  int x = -1, y = -1;
  unsigned width = 0, height = 0;
  bool operator==(const Geometry& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.x << "," << g.y << " " << g.width << "x" << g.height;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
      GTEST_SKIP() << "no X display (these tests run under the Xvfb fixture)";
    environment.Set("HALVO_PROBE_EDITOR", "200x100");
    environment.Unset("HALVO_PROBE_ENTRY");
    juce::String error;
    pelm::standalone::Vst2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, HALVO_PROBE_PATH);
    ASSERT_EQ(found.size(), 1);
    auto created = format.createInstanceFromDescription(*found[0], 48000.0, 128, error);
    instance.reset(dynamic_cast<Vst2PluginInstance*>(created.release()));
    ASSERT_NE(instance, nullptr) << error;
  }
  void TearDown() override {
    window.reset();
    instance.reset();
    if (display != nullptr)
      XCloseDisplay(display);
  }

  Geometry GeometryOf(unsigned long window) {
    XSync(display, False);
    Geometry g;
    ::Window root = 0;
    unsigned border = 0, depth = 0;
    if (XGetGeometry(display, window, &root, &g.x, &g.y, &g.width, &g.height, &border, &depth) == 0)
      return {};
    return g;
  }

  Display* display = nullptr;
  ScopedEnvironment environment;
  ProbeLibrary probe{HALVO_PROBE_PATH};
  std::unique_ptr<Vst2PluginInstance> instance;
  std::unique_ptr<juce::Component> window;
};

TEST_F(EditorTest, TheProbesWindowFollowsTheEditorComponentInsideThePeer) {
  AEffect* effect = instance->effect();
  ASSERT_TRUE(instance->hasEditor());
  auto* editor = dynamic_cast<Vst2PluginEditor*>(instance->createEditorIfNeeded());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->getWidth(), 200);
  EXPECT_EQ(editor->getHeight(), 100);

  // A top-level window with the editor away from its corner.
  window = std::make_unique<juce::Component>();
  window->setSize(400, 300);
  window->addAndMakeVisible(editor);
  editor->setTopLeftPosition(30, 20);
  window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
  window->setVisible(true);
  ASSERT_TRUE(PumpUntil([&] { return probe.EditorWindow(effect) != 0; })) << "the probe opened no window";

  const unsigned long peer = reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle());
  EXPECT_EQ(probe.EditorParent(effect), peer);
  EXPECT_EQ(editor->pluginWindow(), probe.EditorWindow(effect));
  // The X server is shared with other clients: give it time to settle under load.
  auto settlesAt = [&](const Geometry& expected) {
    PumpUntil([&] { return GeometryOf(probe.EditorWindow(effect)) == expected; });
    return GeometryOf(probe.EditorWindow(effect));
  };
  EXPECT_EQ(settlesAt({30, 20, 200, 100}), (Geometry{30, 20, 200, 100}));

  // The component moves: the child window moves with it.
  editor->setTopLeftPosition(50, 60);
  EXPECT_EQ(settlesAt({50, 60, 200, 100}), (Geometry{50, 60, 200, 100}));

  // Idle arrives from the editor's timer, again and again.
  probe.ClearLog(effect);
  PumpUntil([&] { return halvo::test::CountPrefix(probe.Log(effect), "disp 19 ") >= 5u; });
  EXPECT_GE(halvo::test::CountPrefix(probe.Log(effect), "disp 19 "), 5u);

  // The probe asks for another size: the component and the child window follow.
  EXPECT_EQ(probe.RequestEditorSize(effect, 320, 150), 1);
  EXPECT_EQ(editor->getWidth(), 320);
  EXPECT_EQ(editor->getHeight(), 150);
  EXPECT_EQ(settlesAt({50, 60, 320, 150}), (Geometry{50, 60, 320, 150}));

  // Deleting the editor closes the plug-in's window.
  probe.ClearLog(effect);
  delete editor;
  EXPECT_EQ(halvo::test::CountPrefix(probe.Log(effect), "disp 15 "), 1u);
  EXPECT_EQ(probe.EditorWindow(effect), 0u);
}

TEST_F(EditorTest, APluginWithoutEditorFlagOrWithoutDisplayHasNoEditor) {
  {
    ScopedEnvironment noEditor;
    noEditor.Unset("HALVO_PROBE_EDITOR");
    juce::String error;
    auto plain = Vst2PluginInstance::Create(HALVO_PROBE_PATH, error);
    ASSERT_NE(plain, nullptr) << error;
    EXPECT_FALSE(plain->hasEditor());
    EXPECT_EQ(plain->createEditorIfNeeded(), nullptr);
  }
  ScopedEnvironment noDisplay;
  noDisplay.Unset("DISPLAY");
  EXPECT_FALSE(instance->hasEditor());
  EXPECT_EQ(instance->createEditorIfNeeded(), nullptr);
}

}  // namespace
