#pragma once
// Bodies of the fuzz targets. Each takes one input, drives it through the
// reader it names on a plug-in instance kept for the whole run, and aborts
// when an invariant breaks (a refused input changed the state, the engine got
// a value outside [0, 1]). The libFuzzer programs and the corpus replay test
// share them.

#include <cstddef>
#include <cstdint>

namespace halvo::fuzz {

int SetChunkBank(const uint8_t* data, size_t size);
int SetChunkProgram(const uint8_t* data, size_t size);
// First byte: bit 0 set reads a program file, else a bank file; the rest is the file.
int ReadFxData(const uint8_t* data, size_t size);
int ControllerMap(const uint8_t* data, size_t size);
int GlobalBlock(const uint8_t* data, size_t size);

}  // namespace halvo::fuzz
