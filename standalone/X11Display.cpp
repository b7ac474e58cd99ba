#include "standalone/X11Display.h"

#include <X11/Xlib.h>

namespace pelm::standalone {

namespace {

// Interned atoms last only until the server resets, and a server resets when its
// last client leaves: this connection stays open for the process's life, so
// that the program itself keeps the atoms alive until JUCE's own connection is up.
Display* g_heldDisplay = nullptr;

}  // namespace

bool PrepareX11Display() {
  if (g_heldDisplay != nullptr)
    return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  static const char* const kAtoms[] = {
      "WM_PROTOCOLS",    "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",    "_NET_WM_PING",         "WM_CHANGE_STATE",
      "WM_STATE",        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
  };
  for (const char* name : kAtoms)
    XInternAtom(display, name, False);
  XSync(display, False);
  g_heldDisplay = display;  // never closed: see above
  return true;
}

}  // namespace pelm::standalone
