#pragma once
// Waits on the message thread (the test thread of these tests) for what JUCE
// delivers there: device changes, recounted JACK ports, windows.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <juce_events/juce_events.h>

namespace halvo::test {

// The bound of the tests' waits for servers, devices, windows and programs:
// generous, since a loaded machine is slow, not broken. The waits end as soon
// as their condition holds.
constexpr double kWaitSeconds = 30.0;

// Runs the message loop until `done` holds; fails naming `what` it waited for
// when that takes longer than `seconds`.
template <typename Condition>
::testing::AssertionResult RunMessagesUntil(Condition done, const std::string& what,
                                            double seconds = kWaitSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return ::testing::AssertionFailure() << "waited " << seconds << " s for " << what;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace halvo::test
