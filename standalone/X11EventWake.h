#pragma once
// JUCE reads its X connection only when the socket becomes readable. Events
// that Xlib has already pulled into its queue during some other round trip
// (a sync, an attribute query) wait there until the next byte arrives, which
// on a quiet screen can be never: a close request or a key press sent once
// would go unseen. This timer notices such waiting events and sends one of
// the program's windows a message of its own, so the socket wakes and JUCE
// handles everything queued.

#include <juce_events/juce_events.h>

namespace pelm::standalone {

class X11EventWake final : private juce::Timer {
 public:
  X11EventWake();
  ~X11EventWake() override { stopTimer(); }

 private:
  void timerCallback() override;
};

}  // namespace pelm::standalone
