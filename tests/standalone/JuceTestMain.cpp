// Test entry for the tests that need JUCE's message thread: the test thread is it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <juce_events/juce_events.h>

#include "standalone/X11Display.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Under the x11 tests' shared Xvfb, its display.
  if (const char* state = std::getenv("HALVO_XVFB_STATE")) {
    std::ifstream file(std::string(state) + "/display");
    std::string number;
    if (file >> number)
      setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  pelm::standalone::PrepareX11Display();  // when there is one
  juce::ScopedJuceInitialiser_GUI juce;
  return RUN_ALL_TESTS();
}
