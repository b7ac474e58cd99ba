// The entry of the Halvo program: without an X display it says so and ends
// before JUCE starts, since every step of the program needs its window.

#include <cstdlib>
#include <iostream>

#include "standalone/PlugInHostApplication.h"
#include "standalone/X11Display.h"

namespace {

juce::JUCEApplicationBase* createHostApplication() { return new pelm::standalone::PlugInHostApplication(); }

}  // namespace

int main(int argc, char* argv[]) {
  if (!pelm::standalone::PrepareX11Display()) {
    const char* name = std::getenv("DISPLAY");
    std::cerr << "Halvo: cannot open the X display" << (name != nullptr ? std::string(" \"") + name + "\"" : "")
              << "; Halvo needs a graphical session." << std::endl;
    return 2;
  }
  juce::JUCEApplicationBase::createInstance = &createHostApplication;
  return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
