/*
 * Hosts a VST 2.4 plug-in's X11 editor inside the JUCE window. Opening dispatches effEditOpen with
 * the peer's native window as parent, then finds the plug-in's new child by comparing the parent's
 * children before and after. A private X connection moves, resizes and raises that child to the
 * component's bounds in physical pixels whenever the component moves or resizes. A timer sends
 * effEditIdle every kIdleIntervalMs and keeps looking for a child that appeared late. Visibility
 * and peer changes close or reopen the plug-in's window.
 */
#include "standalone/Vst2PluginEditor.h"

#include "standalone/Vst2PluginInstance.h"
#include "standalone/X11Display.h"

// Xlib last: its macros clash with names in JUCE's headers.
#include <X11/Xlib.h>

namespace pelm::standalone {

namespace {

::Display* AsDisplay(void* display) { return static_cast<::Display*>(display); }

// Lists a window's direct children in X stacking order, bottom first; the array is empty when the
// query fails.
juce::Array<unsigned long> ChildrenOf(::Display* display, unsigned long window) {
  juce::Array<unsigned long> result;
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
    for (unsigned int i = 0; i < count; ++i)
      result.add(children[i]);
    XFree(children);
  }
  return result;
}

}  // namespace

bool Vst2PluginEditor::CanOpenDisplay() { return PrepareX11Display(); }

Vst2PluginEditor::Vst2PluginEditor(Vst2PluginInstance& plugin)
    : juce::AudioProcessorEditor(plugin), juce::ComponentMovementWatcher(this), m_plugin(plugin) {
  // Null when no X server answers, which turns opening into a no-op and skips the close in the
  // destructor.
  m_display = XOpenDisplay(nullptr);
  setOpaque(true);
  ERect* rect = nullptr;
  // The plug-in hands back a pointer to its own rect; a missing, empty or inverted rect falls back
  // to 320x200.
  m_plugin.Dispatch(effEditGetRect, 0, 0, &rect);
  if (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top)
    setSize(rect->right - rect->left, rect->bottom - rect->top);
  else
    setSize(320, 200);
}

Vst2PluginEditor::~Vst2PluginEditor() {
  stopTimer();
  ClosePluginWindow();
  if (m_display != nullptr)
    XCloseDisplay(AsDisplay(m_display));
}

void Vst2PluginEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colours::black); }

float Vst2PluginEditor::PeerScale() const {
  auto* peer = getPeer();
  return peer != nullptr ? static_cast<float>(peer->getPlatformScaleFactor()) : 1.0f;
}

void Vst2PluginEditor::OpenPluginWindow() {
  auto* peer = getPeer();
  if (m_open || peer == nullptr || m_display == nullptr)
    return;
  m_parentWindow = reinterpret_cast<unsigned long>(peer->getNativeHandle());
  XSync(AsDisplay(m_display), False);
  // Syncing first puts every existing child in the snapshot, so a child found after effEditOpen is
  // one the plug-in made.
  m_childrenBeforeOpen = ChildrenOf(AsDisplay(m_display), m_parentWindow);
  m_open = m_plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(m_parentWindow)) != 0;
  if (!m_open)
    return;
  FindPluginWindow();
  PlacePluginWindow();
  startTimer(kIdleIntervalMs);
}

void Vst2PluginEditor::ClosePluginWindow() {
  if (!m_open)
    return;
  stopTimer();
  m_plugin.Dispatch(effEditClose);
  m_open = false;
  m_pluginWindow = 0;
  m_parentWindow = 0;
}

void Vst2PluginEditor::FindPluginWindow() {
  if (m_pluginWindow != 0)
    return;
  XSync(AsDisplay(m_display), False);
  const auto children = ChildrenOf(AsDisplay(m_display), m_parentWindow);
  // The newest child the plug-in added is the top of the stacking order.
  for (int i = children.size(); --i >= 0;) {
    if (!m_childrenBeforeOpen.contains(children[i])) {
      m_pluginWindow = children[i];
      return;
    }
  }
}

void Vst2PluginEditor::PlacePluginWindow() {
  auto* peer = getPeer();
  if (m_pluginWindow == 0 || peer == nullptr || m_placing)
    return;
  // m_placing stops a nested call from placing the window again while one placement is under way.
  const juce::ScopedValueSetter<bool> placing(m_placing, true);
  // Component bounds in the peer's coordinates, scaled to physical pixels; a 400x300 area at scale
  // 1.5 becomes 600x450.
  const auto area = (peer->getComponent().getLocalArea(this, getLocalBounds()).toFloat() * PeerScale())
                        .getSmallestIntegerContainer();
  ::Display* display = AsDisplay(m_display);
  XMoveResizeWindow(display, m_pluginWindow, area.getX(), area.getY(),
                    static_cast<unsigned int>(juce::jmax(1, area.getWidth())),
                    static_cast<unsigned int>(juce::jmax(1, area.getHeight())));
  XMapRaised(display, m_pluginWindow);
  // Done before the next look at the window by anyone, this program or another.
  XSync(display, False);
}

void Vst2PluginEditor::ResizeFromPlugin(int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  const float scale = PeerScale();
  // Requests come in physical pixels; at scale 2 a 640x480 request sets the component to 320x240.
  setSize(juce::roundToInt(static_cast<float>(width) / scale), juce::roundToInt(static_cast<float>(height) / scale));
}

void Vst2PluginEditor::componentMovedOrResized(bool, bool) { PlacePluginWindow(); }

void Vst2PluginEditor::componentPeerChanged() {
  // The old parent window went with the old peer, so the plug-in's window is closed and, if
  // showing, reopened under the new one.
  ClosePluginWindow();
  if (isShowing())
    OpenPluginWindow();
}

void Vst2PluginEditor::componentVisibilityChanged() {
  if (isShowing())
    OpenPluginWindow();
  else
    ClosePluginWindow();
}

void Vst2PluginEditor::timerCallback() {
  m_plugin.Dispatch(effEditIdle);
  // Each tick looks again for a child the plug-in created only after effEditOpen returned.
  if (m_pluginWindow == 0) {
    FindPluginWindow();
    PlacePluginWindow();
  }
}

}  // namespace pelm::standalone
