// The probe library that the hosting tests load in place of the plug-in: it
// must report exactly what its host did, or those tests prove nothing.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/probe_vst2/ProbeVst2.h"
#include "tests/support/MiniHost.h"
#include "tests/support/TestEnvironment.h"

namespace halvo::test {
namespace {

// Looks up an exported symbol of the loaded probe and casts it to the given function type; callers
// assert the result is non-null.
template <typename Fn>
Fn ProbeFunction(MiniHost& host, const char* name) {
  return reinterpret_cast<Fn>(host.Symbol(name));
}

TEST(ProbeVst2, LogsTheEntryAnswersCallsAndBytes) {
  ScopedEnvironment environment;
  // The probe reads these when opened: three parameters, two inputs, and parameter 1 not
  // automatable, as the numParams, numInputs and effCanBeAutomated checks below confirm.
  environment.Set("HALVO_PROBE_PARAMS", "3");
  environment.Set("HALVO_PROBE_INPUTS", "2");
  environment.Set("HALVO_PROBE_NON_AUTOMATABLE", "1");
  std::string error;
  auto host = MiniHost::Load(HALVO_PROBE_PATH, &error);
  ASSERT_TRUE(host) << error;
  host->productString = "Tester";
  AEffect* effect = host->Open();
  ASSERT_NE(effect, nullptr);
  auto log = ProbeFunction<ProbeLogFn>(*host, "ProbeLog");
  auto clear = ProbeFunction<ProbeClearLogFn>(*host, "ProbeClearLog");
  ASSERT_TRUE(log && clear);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numParams, 3);
  // Holds the host callbacks made while the effect was created, each as opcode, arguments and
  // answer, so the version 2400 and the product string "Tester" must appear.
  std::string entry = log(effect);
  EXPECT_NE(entry.find("entry\nhost 1 0 0 = 2400\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("host 33 0 0 = 1 \"Tester\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("host 7 0 1024 = 0\n"), std::string::npos) << entry;

  // Cleared so the next log holds only the calls this test makes from here on.
  clear(effect);
  EXPECT_EQ(host->Dispatch(effCanBeAutomated, 1), 0);
  EXPECT_EQ(host->Dispatch(effCanBeAutomated, 2), 1);
  host->SetParameter(2, 0.25f);
  host->SendMidi({{{0x91, 0x3c, 0x40}, 7}});
  std::vector<uint8_t> chunk = host->GetChunk(false);
  ASSERT_EQ(chunk.size(), 64u);
  EXPECT_EQ(host->SetChunk(chunk, false), 1);
  // Changing the chunk's first byte must make the probe refuse it.
  chunk[0] = 'X';
  EXPECT_EQ(host->SetChunk(chunk, false), 0);
  std::string calls = log(effect);
  // The MIDI line gives the event's frame offset 7, then its bytes in hex.
  EXPECT_NE(calls.find("set 2 0.25\nevents 1\nmidi 7 91 3c 40 00\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find(" accepted\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find(" refused\n"), std::string::npos) << calls;
  EXPECT_EQ(host->GetChunk(false)[0], 'P');  // the refused chunk changed nothing
}

}  // namespace
}  // namespace halvo::test
