#pragma once
// Small system services of the framework: message boxes, the trace sink,
// byte-order swaps, processor feature bits, the module instance handle,
// built-in resources and the millisecond clock.

#include <cstdint>

class GuiWindow;

// Buttons codes: 0 OK, 1 OK and Cancel, 2 Yes and No, any other OK.
// Icon codes: 2 information, 3 warning (OK alone), 4 error, any other none.
// Answers: 1 for OK or Yes, -1 for Abort, Retry, Ignore, Try Again or
// Continue, 2 for anything else (Cancel, No, box not shown).
int32_t GuiMessageBox(const char* text, const char* caption, int32_t buttons, int32_t icon);
// The same, owned by the given window (none when null).
int32_t GuiMessageBoxOwned(const char* text, const char* caption, const GuiWindow* window, int32_t buttons,
                           int32_t icon);

// Trace sink for the texts of caught failures; it does nothing.
void GuiTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

void GuiSwapBytes32(uint32_t* value);
// Swaps count consecutive values; a count below 1 does nothing.
void GuiSwapBytes32Array(uint32_t* values, int32_t count);

// Processor feature bits: 1 MMX, 4 SSE, 8 SSE2, 64 SSE3; a non-zero answer is cached.
uint32_t GuiGetCpuFeatures();
// The second processor word; always 1.
uint32_t GuiGetCpuFeatureCache();

// The module instance, kept as an opaque value for whoever asks for it.
using GuiInstanceHandle = void*;
void GuiSetInstanceHandle(GuiInstanceHandle instance);
GuiInstanceHandle GuiGetInstanceHandle();

// Built-in resources of the library: a handle is null when the look-up fails.
using GuiResourceHandle = const void*;
// The resource of the named type with an integer id ("AFxP", "AFxB").
GuiResourceHandle GuiLoadResource(const char* type, int32_t id);
// The resource of the named type with a name; names and types compare without
// regard to case.
GuiResourceHandle GuiLoadNamedResource(const char* type, const char* name);
// The resource's bytes, or null for a null handle.
const void* GuiLockResource(GuiResourceHandle handle);
// The resource's size in bytes, 0 for a null handle.
uint32_t GuiSizeofResource(GuiResourceHandle handle);

// Milliseconds of a monotonic clock, wrapping at 2^32.
uint32_t timeGetTime();
// Test hook: timeGetTime answers from this source instead (double-click
// timing, drag speed, blinking, ticks); null restores the clock. Answers the
// previous source.
using GuiClockSource = uint32_t (*)();
GuiClockSource GuiSetClockSource(GuiClockSource source);
