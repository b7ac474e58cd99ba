#pragma once
// What every X connection of ours shares: the process-wide error handlers
// that count our connections' errors (and pass every other connection's to
// the handler installed before ours), the survival of a server that goes
// away, and the display scale.

#include <cstdint>
#include <string>

#include "platform/VectorRenderer.h"

typedef struct _XDisplay Display;

namespace pelm::platform {

// Opens a connection to $DISPLAY whose errors are counted instead of ending
// the process; *dead becomes true when the server goes away (dead must live
// as long as the connection). Null when no display can be opened.
Display* OpenOwnDisplay(bool* dead);
// Closes it (only forgets it when dead); the handlers go with the last one.
void CloseOwnDisplay(Display* display, bool dead);
// Errors counted on the connection so far.
int32_t OwnDisplayErrorCount(Display* display);
// "Xft.dpi" / 96 of the display's resources; 0 when not set.
float ReadDisplayScale(Display* display);

// Windows of our own (menus, boxes) are drawn into a picture of their own:
// fills a box of it, cut to the picture.
void FillPixels(PixelView& view, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
// Puts a whole picture (32-bit BGRA words) on a window of the default visual.
void PutPixels(Display* display, unsigned long window, const PixelView& view);
// Waits until the connection has input, at most the time.
void WaitForInput(Display* display, int32_t milliseconds);

// Makes a top-level window a dialog before it is mapped: fixed size at
// (x, y), transient for owner (0: none), the Latin-1 title, the dialog
// window type (and the modal state when asked), and the close button
// reported as a WM_DELETE_WINDOW message. Answers that atom.
unsigned long MarkDialogWindow(Display* display, unsigned long window, int32_t x, int32_t y, int32_t width,
                               int32_t height, unsigned long owner, const std::string& title, bool modal);

}  // namespace pelm::platform
