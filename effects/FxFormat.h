#pragma once
// Value-to-text formatters of the effect displays. Each writes a NUL-terminated
// text of at most kFxTextMax characters; a null buffer is left alone. v is the
// value in display units unless the name says normalised. "Rounded to 0.01"
// means the half unit is added, then integer and decimals are truncated.

#include <cstdint>

namespace pelm::synth {

// Longest text handed to a host buffer, without the terminator.
inline constexpr int kFxTextMax = 24;

// Copies at most kFxTextMax characters and terminates; nothing for a null destination.
void CopyFxText(char* text, const char* source);

void FormatNoteLength(float normalised, char* text);  // "1/16" .. "1/1", NormToStep(v, 8)
void FormatGainDb(float gain, char* text);            // "  -oo   " at or below 0, else FormatFixed3 of dB
void FormatBalance(float normalised, char* text);     // "100: 000", "050:-050", "050:+050"
void FormatSigned2x1(float v, char* text);
void Format2x1(float v, char* text);
void FormatSigned2x2(float v, char* text);
void Format2x2(float v, char* text);
void FormatSigned2x3(float v, char* text);
void Format2x3(float v, char* text);
void FormatSigned3x1(float v, char* text);
void Format3x1(float v, char* text);
void Format3x2(float v, char* text);
void FormatFixed3(float v, char* text);         // "%d.%03d", "-%d.%03d"
void FormatFrequency(float hz, char* text);     // " 1.00k", "440.00"
void FormatFrequencyThru(float hz, char* text); // "Thru " above 20 kHz
void FormatInteger(int32_t n, char* text);      // "%7d", " Huge!  " from 10^8
void FormatOnOff(float normalised, char* text); // "On" from 0.5, else "Off"
void FormatRatio(float slope, char* text);      // "oo  :1" for 0, else the ratio 1/slope
void FormatMidiOrValue(float v, char* text);    // "MIDI" below 20
void FormatTime(float v, char* text);           // 3, 2, 1 or 0 decimals by magnitude
// Pan of an already mapped value m: "Center", "R0.50", "L0.50" (mappedNegated is the map of -m).
void FormatPanMapped(float m, float mappedNegated, char* text);

}  // namespace pelm::synth
