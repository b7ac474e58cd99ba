#pragma once
// Small system services of the framework: message boxes, the trace sink,
// byte-order swaps, processor feature bits, the module instance handle,
// built-in resources and the millisecond clock.

#include <cstdint>

class CQelWindow;

// Buttons codes: 0 OK, 1 OK and Cancel, 2 Yes and No, any other OK.
// Icon codes: 2 information, 3 warning (OK alone), 4 error, any other none.
// Answers: 1 for OK or Yes, -1 for Abort, Retry, Ignore, Try Again or
// Continue, 2 for anything else (Cancel, No, box not shown).
int32_t QelMessageBox(const char* text, const char* caption, int32_t buttons, int32_t icon);
// The same, owned by the given window (none when null).
int32_t QelMessageBoxOwned(const char* text, const char* caption, const CQelWindow* window, int32_t buttons,
                           int32_t icon);

// Trace sink for the texts of caught failures; it does nothing.
void QelTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

void QelSwapBytes32(uint32_t* value);
// Swaps count consecutive values; a count below 1 does nothing.
void QelSwapBytes32Array(uint32_t* values, int32_t count);

// Processor feature bits: 1 MMX, 4 SSE, 8 SSE2, 64 SSE3; a non-zero answer is cached.
uint32_t QelGetCpuFeatures();
// The second processor word; always 1.
uint32_t QelGetCpuFeatureCache();

// The module instance, kept as an opaque value for whoever asks for it.
using QelInstanceHandle = void*;
void QelSetInstanceHandle(QelInstanceHandle instance);
QelInstanceHandle QelGetInstanceHandle();

// Built-in resources of the library: a handle is null when the look-up fails.
using QelResourceHandle = const void*;
// The resource of the named type with an integer id ("AFxP", "AFxB").
QelResourceHandle QelLoadResource(const char* type, int32_t id);
// The resource of the named type with a name; names and types compare without
// regard to case.
QelResourceHandle QelLoadNamedResource(const char* type, const char* name);
// The resource's bytes, or null for a null handle.
const void* QelLockResource(QelResourceHandle handle);
// The resource's size in bytes, 0 for a null handle.
uint32_t QelSizeofResource(QelResourceHandle handle);

// Milliseconds of a monotonic clock, wrapping at 2^32.
uint32_t timeGetTime();
// Test hook: timeGetTime answers from this source instead (double-click
// timing, drag speed, blinking, ticks); null restores the clock. Answers the
// previous source.
using QelClockSource = uint32_t (*)();
QelClockSource QelSetClockSource(QelClockSource source);
