/*
 * X11Rig holds one Xlib connection, opened in its constructor and closed in its destructor, and
 * every method works through it. Windows are found by walking the tree from the root and matching
 * viewable windows by their 8-bit title from _NET_WM_NAME or WM_NAME. Key, pointer and button
 * input goes through XTest, with pointer spots turned into screen coordinates by Geometry. Methods
 * that touch windows which may vanish run inside ScopedIgnoreErrors, so a window that has gone
 * does not end the process.
 */
#include "X11Rig.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include <juce_graphics/juce_graphics.h>

namespace halvo::test {

namespace {

// Windows of the program come and go while the tests look at them: an error
// about a window that just went away is no reason to end the test process
// (Xlib's own handler would).
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's error handler is process-wide, so while one of these lives every X error is ignored; the
// destructor syncs first, so errors for requests made in scope still reach IgnoreError, then
// restores the previous handler.
class ScopedIgnoreErrors {
 public:
  explicit ScopedIgnoreErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(IgnoreError)) {}
  ~ScopedIgnoreErrors() {
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }

 private:
  Display* m_display;
  XErrorHandler m_previous;
};

}  // namespace

// m_display stays null when the display cannot be opened; ok() reports that, and the destructor
// closes only a non-null connection.
X11Rig::X11Rig(const char* displayName) : m_display(XOpenDisplay(displayName)) {}

X11Rig::~X11Rig() {
  if (m_display != nullptr)
    XCloseDisplay(m_display);
}

// The first property giving non-empty 8-bit text wins, so _NET_WM_NAME is preferred; at most 1024
// 32-bit units (4096 bytes) are read, and an empty string means neither property had text.
std::string X11Rig::TitleOf(Window window) {
  // JUCE writes WM_NAME as UTF8_STRING (which XFetchName refuses); other
  // toolkits use _NET_WM_NAME. Any 8-bit text of either counts.
  for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(m_display, name, False);
    const bool read = XGetWindowProperty(m_display, window, property, 0, 1024, False, AnyPropertyType, &type,
                                         &format, &count, &after, &data) == Success;
    std::string title;
    if (read && data != nullptr && format == 8)
      title.assign(reinterpret_cast<const char*>(data), count);
    // Data is freed whether or not its format was used, on each pass of the loop.
    if (data != nullptr)
      XFree(data);
    if (!title.empty())
      return title;
  }
  return {};
}

// The walk is depth-first with the parent before its children, so WaitForWindow's front() is the
// first match in tree order; a non-matching window's children are still searched, and a failed
// XQueryTree stops only that branch.
void X11Rig::Collect(Window window, const std::string& title, std::vector<Window>& found) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(m_display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
      TitleOf(window) == title)
    found.push_back(window);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0)
    return;
  for (unsigned i = 0; i < count; ++i)
    Collect(children[i], title, found);
  if (children != nullptr)
    XFree(children);
}

std::vector<Window> X11Rig::WindowsTitled(const std::string& title) {
  std::vector<Window> found;
  const ScopedIgnoreErrors ignore(m_display);
  // Syncing first means the tree read reflects requests this connection has already sent.
  XSync(m_display, False);
  Collect(DefaultRootWindow(m_display), title, found);
  return found;
}

Window X11Rig::WaitForWindow(const std::string& title, double timeoutSeconds) {
  // With a 2.0 s timeout this polls about 40 times, 50 ms apart plus the walk time; 0 comes back
  // when no window appeared.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto found = WindowsTitled(title);
    if (!found.empty())
      return found.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

void X11Rig::PressKey(Window window, unsigned long keysym, bool control) {
  const ScopedIgnoreErrors ignore(m_display);
  XRaiseWindow(m_display, window);
  XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
  XSync(m_display, False);
  // The pause lets the program handle the focus change before the key events arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const KeyCode ctrl = XKeysymToKeycode(m_display, XK_Control_L);
  const KeyCode key = XKeysymToKeycode(m_display, keysym);
  // Control goes down before the key and up after it, so the key is seen with Control held.
  if (control)
    XTestFakeKeyEvent(m_display, ctrl, True, CurrentTime);
  XTestFakeKeyEvent(m_display, key, True, CurrentTime);
  XTestFakeKeyEvent(m_display, key, False, CurrentTime);
  if (control)
    XTestFakeKeyEvent(m_display, ctrl, False, CurrentTime);
  XSync(m_display, False);
}

void X11Rig::MovePointer(Window window, int x, int y) {
  int left = 0, top = 0, width = 0, height = 0;
  if (!Geometry(window, left, top, width, height))
    return;
  const ScopedIgnoreErrors ignore(m_display);
  // XTest motion is absolute on the screen: a window at (100, 50) with x=10, y=20 puts the pointer
  // at (110, 70).
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), left + x, top + y, CurrentTime);
  XSync(m_display, False);
}

void X11Rig::SetButton(Window window, int x, int y, bool down) {
  int left = 0, top = 0, width = 0, height = 0;
  if (!Geometry(window, left, top, width, height))
    return;
  const ScopedIgnoreErrors ignore(m_display);
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), left + x, top + y, CurrentTime);
  // The pointer is moved first so the press lands at that spot; button 1 is the left button.
  XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
  XSync(m_display, False);
}

void X11Rig::RequestClose(Window window) {
  const ScopedIgnoreErrors ignore(m_display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window.
  XSendEvent(m_display, window, False, NoEventMask, &event);
  XSync(m_display, False);
}

bool X11Rig::Geometry(Window window, int& x, int& y, int& width, int& height) {
  const ScopedIgnoreErrors ignore(m_display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(m_display, window, &attributes) == 0)
    return false;
  Window child = 0;
  // Translating (0, 0) gives the top-left on the root, where attributes.x and y are only relative
  // to the parent.
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool X11Rig::Screenshot(Window window, const std::string& path) {
  int x = 0, y = 0, width = 0, height = 0;
  if (!Geometry(window, x, y, width, height) || width <= 0 || height <= 0)
    return false;
  const ScopedIgnoreErrors ignore(m_display);
  // From the root window, so the child windows of other clients (the plug-in's editor) are in it.
  XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return false;
  juce::Image picture(juce::Image::RGB, width, height, false);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      // Red, green and blue are taken from bits 16–23, 8–15 and 0–7 of each pixel.
      const unsigned long pixel = XGetPixel(image, column, row);
      picture.setPixelAt(column, row,
                         juce::Colour(static_cast<juce::uint8>((pixel >> 16) & 0xFF),
                                      static_cast<juce::uint8>((pixel >> 8) & 0xFF),
                                      static_cast<juce::uint8>(pixel & 0xFF)));
    }
  XDestroyImage(image);
  juce::File file(path);
  // JUCE's FileOutputStream appends to an existing file, so the old one is deleted to get a fresh
  // PNG.
  file.deleteFile();
  juce::FileOutputStream out(file);
  return out.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, out);
}

}  // namespace halvo::test
