#include "standalone/X11Display.h"

#include <X11/Xlib.h>

namespace pelm::standalone {

bool PrepareX11Display() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  static const char* const kAtoms[] = {
      "WM_PROTOCOLS",    "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",    "_NET_WM_PING",         "WM_CHANGE_STATE",
      "WM_STATE",        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
  };
  for (const char* name : kAtoms)
    XInternAtom(display, name, False);
  // Atoms live as long as the server once interned.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace pelm::standalone
