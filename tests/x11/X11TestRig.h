#pragma once
// The rig of the real-window tests: DISPLAY from the shared Xvfb of the
// CTest fixture, a small test host with a connection and a top-level window
// of its own, XTest input and XGetImage read-back, a private Xvfb a test can
// kill, and this test program run again as a helper process.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "gui/GuiBitmap.h"

// Xlib last: its macros (None, Status, True, ...) would break other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace x11test {

inline std::string g_display;

// The display (":N") an Xvfb started by the fixture's script left in its
// state folder; empty when there is none.
inline std::string DisplayOfServer(const std::string& state)
{
    std::ifstream file(state + "/display");
    std::string number;
    file >> number;
    return number.empty() ? std::string() : ":" + number;
}

// Repeats `step` (which lets the server deliver and the window's code run)
// until `done` holds, for at most 30 s: a loaded machine is slow, not broken.
template <typename Step, typename Done>
bool StepUntil(Step step, Done done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < giveUp)
        step();
    return done();
}

// DISPLAY from the shared Xvfb of the CTest fixture.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* state = std::getenv("HALVO_XVFB_STATE");
        ASSERT_NE(state, nullptr) << "run through ctest (the x11_server fixture starts Xvfb)";
        g_display = DisplayOfServer(state);
        ASSERT_FALSE(g_display.empty()) << "no Xvfb display in " << state;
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
    // The children of the host's window, after the server has seen every request.
    std::vector<Window> Children()
    {
        XSync(display, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        std::vector<Window> out(children, children + count);
        if (children)
            XFree(children);
        return out;
    }
    int32_t ChildCount() { return static_cast<int32_t>(Children().size()); }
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
        GuiBitmap shot;
        ASSERT_TRUE(shot.Create(width, height));
        for (int32_t py = 0; py < height; ++py)
            for (int32_t px = 0; px < width; ++px)
                guitest::SetPixel(shot, px, py, 0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFF));
        XDestroyImage(image);
        guitest::SaveScreenshot(shot, name);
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

    Display* display = nullptr;
    Window window = 0;
};

// A private Xvfb that a test can kill, started by the fixture's own script.
struct PrivateServer {
    PrivateServer()
    {
        char pattern[] = "/tmp/halvo-xvfb-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        state = pattern;
        const std::string command = "sh " HALVO_XVFB_SCRIPT " start " + state + " > /dev/null";
        if (std::system(command.c_str()) != 0)
            return;
        display = DisplayOfServer(state);
        std::ifstream(state + "/pid") >> pid;
    }
    void Kill()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            pid = -1;
            // Let the server's end of every connection close.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~PrivateServer()
    {
        Kill();
        if (!state.empty())
            std::system(("sh " HALVO_XVFB_SCRIPT " stop " + state + "; rm -rf " + state).c_str());
    }
    pid_t pid = -1;
    std::string state;
    std::string display;
};

// This test program run again as a helper, with one more environment entry
// (`setting`, "NAME=value") and the given arguments. It is ready once it
// writes "ready" on a line of its own (its test output may come first);
// it is to serve until its input closes.
class HelperProcess {
public:
    HelperProcess(const std::string& setting, std::vector<std::string> arguments)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(setting);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::vector<char*> argv{self.data()};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const bool spawned = posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        std::string line;
        char c = 0;
        while (spawned && read(out[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == "ready" || line == "failed")
                break;
            line.clear();
        }
        m_ready = line == "ready";
        m_output = out[0];
    }
    ~HelperProcess() { Finish(); }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    bool Ready() const { return m_ready; }
    // Closes its input: it stops serving and exits.
    void Finish()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
        // Read what it still writes to its end: a helper whose output had
        // nowhere to go would die of SIGPIPE instead of ending as a program.
        if (m_output >= 0) {
            char buffer[256];
            while (read(m_output, buffer, sizeof buffer) > 0) {
            }
            close(m_output);
        }
        m_output = -1;
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
    int m_input = -1;
    int m_output = -1;
    bool m_ready = false;
};


}  // namespace x11test
