#pragma once
// The sound browser's skin images, reached by index. Four of them (the
// monochrome buttons and the square switch) belong to the set but no control
// of the browser draws them.

#include <array>
#include <cstdint>
#include <string>

#include "gui/SkinImageSet.h"

namespace pelm::synth {

class BrowserSkinImages : public SkinImageSet {
public:
    enum : int32_t {
        kPhraseGlyphs = 0,
        kListFont = 3,
        kPlayButton = 5,
        kScrollArrows = 7,
        kLockButton = 8,
        kCloseButton = 9,
        kPhraseMenuButton = 10,
        kElementCount = 11,
    };

    int32_t GetCount() const override { return kElementCount; }
    std::string GetName(int32_t index) const override
    {
        static constexpr std::array<const char*, kElementCount> kNames = {
            "CmnLcdCharGray",        "ButtonMonochrome",          "SwitchMonoSquare", "FontGeneva9",
            "ButtonMonochrome2",     "ButtonSpeaker",             "ButtonMonochromeWrite",
            "SwitchScrollBarArrowWrite", "ButtonKeyLock",         "GlobalButtonCloseLarge",
            "ButtonRiffArrow",
        };
        return index >= 0 && index < kElementCount ? kNames[static_cast<size_t>(index)] : std::string();
    }
};

}  // namespace pelm::synth
