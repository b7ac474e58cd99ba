#pragma once
// The X display JUCE's windows will use.

namespace pelm::standalone {

// Whether the X display ($DISPLAY) can be opened. On success the window-manager
// atoms that JUCE's windows look up "if they exist" exist afterwards: on an X
// server without a window manager they do not, and JUCE would then set window
// properties named by an empty atom, which the server refuses with a fatal error.
// The connection that interned them stays open until the process ends (a server
// that resets when its last client leaves forgets them); later calls reuse it.
// Called on the main (message) thread only.
bool PrepareX11Display();

}  // namespace pelm::standalone
