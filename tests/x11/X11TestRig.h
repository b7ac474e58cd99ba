#pragma once
// The rig of the real-window tests: DISPLAY from the shared Xvfb of the
// CTest fixture, and a small test host with a connection and a top-level
// window of its own, XTest input and XGetImage read-back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "gui/QelBmp.h"

// Xlib last: its macros (None, Status, True, ...) would break other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace x11test {

inline std::string g_display;

// DISPLAY from the shared Xvfb of the CTest fixture.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* state = std::getenv("HALVO_XVFB_STATE");
        ASSERT_NE(state, nullptr) << "run through ctest (the x11_server fixture starts Xvfb)";
        std::ifstream file(std::string(state) + "/display");
        std::string number;
        file >> number;
        ASSERT_FALSE(number.empty()) << "no Xvfb display in " << state;
        g_display = ":" + number;
        setenv("DISPLAY", g_display.c_str(), 1);
    }
};
inline const auto* g_environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The test host: its own connection and a top-level window.
class TestHost {
public:
    TestHost(int32_t width, int32_t height)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != MapNotify);
    }
    ~TestHost()
    {
        if (!display)
            return;
        if (window)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void* Parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    // RGB of the picture on screen.
    std::vector<uint32_t> Picture(Window which, int32_t width, int32_t height)
    {
        XSync(display, False);
        std::vector<uint32_t> out;
        XImage* image = XGetImage(display, which, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return out;
    }
    // Saves an area of the screen as a screenshot PNG (HALVO_SCREENSHOT_DIR).
    void SaveScreenArea(int32_t x, int32_t y, int32_t width, int32_t height, const char* name)
    {
        XSync(display, False);
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        CQelBmp shot;
        ASSERT_TRUE(shot.Create(width, height));
        for (int32_t py = 0; py < height; ++py)
            for (int32_t px = 0; px < width; ++px)
                qeltest::SetPixel(shot, px, py, 0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFF));
        XDestroyImage(image);
        qeltest::SaveScreenshot(shot, name);
    }
    void Click(int32_t x, int32_t y, unsigned button = 1)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
        XTestFakeButtonEvent(display, button, True, 0);
        XTestFakeButtonEvent(display, button, False, 0);
        XSync(display, False);
    }
    void Key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XSync(display, False);
    }
    int32_t ChildCount()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        return static_cast<int32_t>(count);
    }

    Display* display = nullptr;
    Window window = 0;
};


}  // namespace x11test
