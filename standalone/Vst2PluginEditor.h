#pragma once
// The editor of a hosted VST 2.4 plug-in on X11: the plug-in opens its window
// as a child of the top-level window this component sits in; the component
// keeps that child at its own place and size, idles the plug-in on a timer
// (the plug-in pumps its X events there) and follows the plug-in's size
// requests.

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

class Vst2PluginInstance;

class Vst2PluginEditor final : public juce::AudioProcessorEditor,
                               private juce::ComponentMovementWatcher,
                               private juce::Timer {
 public:
  static constexpr int kIdleIntervalMs = 16;

  // Whether an X display can be opened at all.
  static bool CanOpenDisplay();

  explicit Vst2PluginEditor(Vst2PluginInstance& plugin);
  // Closes the plug-in's window (effEditClose).
  ~Vst2PluginEditor() override;

  // The plug-in asked for a window of this size (in physical pixels).
  void ResizeFromPlugin(int width, int height);
  // The plug-in's child window, once it has opened one (0 before).
  unsigned long pluginWindow() const { return m_pluginWindow; }
  bool isPluginWindowOpen() const { return m_open; }

  void paint(juce::Graphics&) override;

 private:
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override;
  void componentVisibilityChanged() override;
  using juce::ComponentMovementWatcher::componentMovedOrResized;
  using juce::ComponentMovementWatcher::componentVisibilityChanged;
  void timerCallback() override;

  void OpenPluginWindow();
  void ClosePluginWindow();
  void FindPluginWindow();
  void PlacePluginWindow();
  float PeerScale() const;

  Vst2PluginInstance& m_plugin;
  void* m_display = nullptr;  // own X connection for placing the plug-in's window
  unsigned long m_parentWindow = 0;
  unsigned long m_pluginWindow = 0;
  juce::Array<unsigned long> m_childrenBeforeOpen;
  bool m_open = false;
  bool m_placing = false;
};

}  // namespace pelm::standalone
