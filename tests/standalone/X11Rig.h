#pragma once
// What the program tests do to and see of the X server: windows found by
// title in the server's window tree, XTest key presses, window close
// requests and screenshots.

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace halvo::test {

class X11Rig {
 public:
  // On $DISPLAY, or on the named display.
  explicit X11Rig(const char* displayName = nullptr);
  ~X11Rig();
  X11Rig(const X11Rig&) = delete;
  X11Rig& operator=(const X11Rig&) = delete;

  bool ok() const { return m_display != nullptr; }
  Display* display() const { return m_display; }

  // Viewable windows whose title is exactly `title`, anywhere in the tree.
  std::vector<Window> WindowsTitled(const std::string& title);
  // Waits until at least one such window exists; 0 when none came.
  Window WaitForWindow(const std::string& title, double timeoutSeconds);
  // Gives the window the input focus and presses and releases the key
  // (an X keysym), with Control held when asked.
  void PressKey(Window window, unsigned long keysym, bool control = false);
  // Moves the pointer to (x, y) inside the window and presses or releases the left button there.
  void SetButton(Window window, int x, int y, bool down);
  // Moves the pointer to (x, y) of the window, no button held.
  void MovePointer(Window window, int x, int y);
  // What a window manager sends when the user closes the window.
  void RequestClose(Window window);
  // Size and place on the root window.
  bool Geometry(Window window, int& x, int& y, int& width, int& height);
  // Writes the window's pixels as a PNG; false when it cannot be read.
  bool Screenshot(Window window, const std::string& path);

 private:
  std::string TitleOf(Window window);
  void Collect(Window window, const std::string& title, std::vector<Window>& found);

  Display* m_display;
};

}  // namespace halvo::test
