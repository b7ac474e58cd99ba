// Prepares the display as the program's start-up does, then asks a later
// connection (as JUCE's own is) whether the window-manager atoms exist.
// Exit status: 0 when they all do, else how many do not; 100 with no display.

#include <X11/Xlib.h>

#include <initializer_list>

#include "standalone/X11Display.h"

int main() {
  if (!pelm::standalone::PrepareX11Display())
    return 100;
  Display* later = XOpenDisplay(nullptr);
  if (later == nullptr)
    return 100;
  int unknown = 0;
  for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_STATE"})
    unknown += XInternAtom(later, name, True) == None ? 1 : 0;
  XCloseDisplay(later);
  return unknown;
}
