// Every 50 ms, checks whether Xlib already holds queued events for JUCE's display and, if so,
// sends a client message to the first component peer's window, so the socket turns readable and
// JUCE drains the queue. It does nothing until JUCE's X window system and at least one peer both
// exist.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "standalone/X11EventWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pelm::standalone {

namespace {
constexpr int kCheckMilliseconds = 50;
}

X11EventWake::X11EventWake() { startTimer(kCheckMilliseconds); }

void X11EventWake::timerCallback() {
  auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
  auto* peer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer(0) : nullptr;
  if (system == nullptr || peer == nullptr)
    return;
  ::Display* display = system->getDisplay();
  if (display == nullptr)
    return;
  const juce::XWindowSystemUtilities::ScopedXLock lock;
  // QueuedAlready counts only the events Xlib has already read, without reading the socket or
  // flushing, so an empty queue sends nothing.
  if (XEventsQueued(display, QueuedAlready) == 0)
    return;
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
  wake.xclient.message_type = XInternAtom(display, "HALVO_WAKE", False);
  wake.xclient.format = 32;
  XSendEvent(display, wake.xclient.window, False, NoEventMask, &wake);
  XFlush(display);
}

}  // namespace pelm::standalone
