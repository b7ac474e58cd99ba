// libFuzzer entry: see FuzzTargets.h.
#include "../FuzzTargets.h"

// libFuzzer calls this once before the first input; it returns 0 to go on with the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  halvo::fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return halvo::fuzz::PngDecode(data, size); }
