#pragma once
// Bodies of the fuzz targets. Each takes one input, drives it through the
// reader it names on a plug-in instance kept for the whole run, and aborts
// when an invariant breaks (a refused input changed the state, the engine got
// a value outside [0, 1]). The libFuzzer programs and the corpus replay test
// share them.

#include <cstddef>
#include <cstdint>

namespace halvo::fuzz {

// Starts the shared instance, so that its start-up is not timed as the first input.
void Prepare();
// Closes the shared instance, removes its folders and gives the process its
// environment back; the next input starts a fresh one.
void Finish();

int SetChunkBank(const uint8_t* data, size_t size);
int SetChunkProgram(const uint8_t* data, size_t size);
// First byte: bit 0 set reads a program file, else a bank file; bit 1 set
// reads it from a file on disk, else from memory. The rest is the file.
int ReadFxData(const uint8_t* data, size_t size);
// The input as a controller-map file on disk.
int ControllerMap(const uint8_t* data, size_t size);
// The input as the per-user global settings file.
int GlobalBlock(const uint8_t* data, size_t size);
// The input as PNG data for a bitmap.
int PngDecode(const uint8_t* data, size_t size);

}  // namespace halvo::fuzz
