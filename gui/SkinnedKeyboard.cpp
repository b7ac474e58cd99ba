/*
 * Maps control points to key numbers and turns mouse presses and drags into note reports. KeyUnder
 * picks the hit map or the built-in layout. OnLButtonDown presses the first key and starts the
 * capture. While the capture is held, OnMouseMove reports a press for each new key and a release
 * for the key left, in the order the glide mode sets.
 */
#include "gui/SkinnedKeyboard.h"

namespace pelm::synth {

namespace {

constexpr int32_t kLayoutWidth = 2640;
constexpr int32_t kLayoutHeight = 150;
constexpr int32_t kFirstOctaveX = 60;
constexpr int32_t kOctaveWidth = 210;
constexpr int32_t kWhiteWidth = 30;
constexpr int32_t kBlackHeight = 97;
constexpr int32_t kLastKeyX = 1530;
constexpr uint8_t kLastKey = 87;

// Black keys of an octave: left edge (16 wide) and semitone above C.
struct BlackKey {
    int32_t left;
    int32_t semitone;
};
constexpr BlackKey kBlackKeys[] = {{18, 1}, {56, 3}, {108, 6}, {142, 8}, {176, 10}};
constexpr int32_t kBlackWidth = 16;
constexpr int32_t kWhiteSemitones[] = {0, 2, 4, 5, 7, 9, 11};

}  // namespace

uint8_t SkinnedKeyboard::KeyFromPoint(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= kLayoutWidth || y >= kLayoutHeight)
        return kNoKey;
    // Below the first C: A, its sharp, B.
    if (x < kFirstOctaveX) {
        // Left of the first C, only x 26 to 41 above the black-key height is the sharp; below it x
        // under 30 is A and the rest is B.
        if (y < kBlackHeight && x >= 26 && x <= 41)
            return 1;
        return x < kWhiteWidth ? 0 : 2;
    }
    // Everything from x = 1530 to the layout's right edge is the last key.
    if (x >= kLastKeyX)
        return kLastKey;
    // For x = 300 this gives octave 1, p = 30 and c = 15. At y = 50, p lies in the first black key
    // (18 to 33), giving key 16; at y = 120 it falls to white key 1, giving 15 + 2 = 17.
    const int32_t octave = (x - kFirstOctaveX) / kOctaveWidth;
    const int32_t p = (x - kFirstOctaveX) - kOctaveWidth * octave;
    // Key 3 is the first C.
    const int32_t c = 12 * octave + 3;
    if (y < kBlackHeight)
        for (const BlackKey& black : kBlackKeys)
            if (p >= black.left && p < black.left + kBlackWidth)
                return static_cast<uint8_t>(c + black.semitone);
    // p stays in 0 to 209, so p / 30 is at most 6 and indexes the seven white semitones.
    return static_cast<uint8_t>(c + kWhiteSemitones[p / kWhiteWidth]);
}

uint8_t SkinnedKeyboard::KeyUnder(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_rect.Width() || y >= m_rect.Height())
        return kNoKey;
    // The hit map holds one byte per control pixel, row by row, with rows as wide as the control.
    const uint8_t key = m_param.hitMap ? m_param.hitMap[static_cast<size_t>(y) * m_rect.Width() + x]
                                       : KeyFromPoint(x, y);
    // Key numbers at or past the keyboard's key count count as no key.
    return key < m_param.keyCount ? key : kNoKey;
}

void SkinnedKeyboard::ReportKey(uint8_t key, bool pressed)
{
    // The note is the base note plus the key, with the pressed flag ORed in for presses only.
    const auto note = static_cast<uint32_t>(m_param.baseNote + key);
    ReportValue(static_cast<int32_t>(pressed ? note | kGuiValuePressed : note));
}

bool SkinnedKeyboard::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    BeginCapture();
    // The capture starts even for a point outside the control, so a drag that enters the keys
    // later still plays them.
    if (x < 0 || y < 0 || x >= m_rect.Width() || y >= m_rect.Height())
        return true;
    m_currentKey = KeyUnder(x, y);
    if (m_currentKey != kNoKey) {
        BeginEdit();
        ReportKey(m_currentKey, true);
    }
    // Recorded even when no key was hit, so the first key reached by a later move counts as a
    // change.
    m_previousKey = m_currentKey;
    return true;
}

bool SkinnedKeyboard::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    const uint8_t key = KeyUnder(x, y);
    m_currentKey = key;
    // Staying on the same key, or staying off all keys, reports nothing.
    if (key == m_previousKey)
        return true;
    const uint8_t previous = m_previousKey;
    // In release-first mode the old key is released before the new one is pressed; otherwise the
    // release follows the press.
    if (m_iGlideMode == kGlideReleaseFirst && previous != kNoKey)
        ReportKey(previous, false);
    if (key != kNoKey) {
        BeginEdit();  // a press that reached no key begins at the first key reached
        ReportKey(key, true);
    }
    if (m_iGlideMode != kGlideReleaseFirst && previous != kNoKey)
        ReportKey(previous, false);
    m_previousKey = key;
    return true;
}

}  // namespace pelm::synth
