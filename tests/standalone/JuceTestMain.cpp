// Test entry for the tests that need JUCE's message thread: the test thread is it.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "standalone/X11Display.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pelm::standalone::PrepareX11Display();  // when there is one
  juce::ScopedJuceInitialiser_GUI juce;
  return RUN_ALL_TESTS();
}
