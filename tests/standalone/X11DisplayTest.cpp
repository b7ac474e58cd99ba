// The window-manager atoms the start-up makes, on a server that forgets them
// when its last client leaves (xvfb-run's default, kiosk servers).

#include <gtest/gtest.h>

#include <filesystem>

#include "FreshXvfb.h"
#include "ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::test::FreshXvfb;
using halvo::test::ProgramRun;

// Generous: a loaded machine starts Xvfb slowly.
constexpr double kWaitSeconds = 30.0;

TEST(X11DisplayTest, AtomsMadeAtStartUpOutliveTheStartUpOnAServerThatResetsWhenEmpty) {
  FreshXvfb server(kWaitSeconds);
  ASSERT_TRUE(server.ok()) << server.failure();
  // The probe is the fresh server's only client.
  const ScopedEnvironment folder;
  ProgramRun probe(HALVO_X11_DISPLAY_PROBE_PATH, {{"DISPLAY", server.display()}}, folder.root.string());
  ASSERT_TRUE(probe.Wait(kWaitSeconds)) << probe.standardError();
  EXPECT_FALSE(probe.endedBySignal()) << probe.standardError();
  EXPECT_EQ(probe.exitCode(), 0) << "atoms forgotten after the start-up (100: no display)\n"
                                 << probe.standardError();
}

}  // namespace
