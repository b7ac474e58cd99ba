#pragma once
// The skinned on-screen keyboard: the framework keyboard with a built-in hit
// test of the 88-key layout (white keys 30 wide, black keys 16 x 97, octaves
// of 210 pixels from x = 60, key 0 = A at the left) and two glide orders.

#include <cstdint>

#include "gui/GuiKeyboard.h"

namespace pelm::synth {

class SkinnedKeyboard : public GuiKeyboard {
public:
    // Glide modes: the new key pressed before the old one is released, or after.
    static constexpr int32_t kGlidePressFirst = 0;
    static constexpr int32_t kGlideReleaseFirst = 1;

    SkinnedKeyboard() = default;

    // The key of the built-in layout at a control point; kNoKey outside it.
    static uint8_t KeyFromPoint(int32_t x, int32_t y);

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    void SetGlideMode(int32_t mode) { m_iGlideMode = mode; }
    int32_t GetGlideMode() const { return m_iGlideMode; }

private:
    // The hit map's byte when there is one, else the built-in layout; kNoKey
    // outside the control and for keys the keyboard does not have.
    uint8_t KeyUnder(int32_t x, int32_t y) const;
    void ReportKey(uint8_t key, bool pressed);

    int32_t m_iGlideMode = kGlidePressFirst;
};

}  // namespace pelm::synth
