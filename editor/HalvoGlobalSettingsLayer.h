#pragma once
// The instrument's global settings page: the page of GlobalSettingsLayer drawn
// from the instrument's skin images.

#include <vector>

#include "editor/GlobalSettingsLayer.h"

namespace pelm::synth::halvo {

class HalvoGlobalSettingsLayer : public GlobalSettingsLayer {
public:
    // Indexes into the editor's shared skin set.
    static constexpr int32_t kBackgroundSkin = 35;     // GlobalBackground
    static constexpr int32_t kCharSkin = 11;           // CmnLcdCharBlack
    static constexpr int32_t kInvertCharSkin = 13;     // CmnLcdCharBlackInvert
    static constexpr int32_t kGrayCharSkin = 14;       // CmnLcdCharGray
    static constexpr int32_t kEnableButtonSkin = 57;   // GlobalButtonEnableLarge
    static constexpr int32_t kCloseButtonSkin = 58;    // GlobalButtonCloseLarge
    static constexpr int32_t kPolarityButtonSkin = 59; // GlobalButtonPolarityLarge

    int32_t GetBackgroundSkin() const override { return kBackgroundSkin; }
    int32_t GetCharSkin() const override { return kCharSkin; }
    int32_t GetGrayCharSkin() const override { return kGrayCharSkin; }
    int32_t GetInvertCharSkin() const override { return kInvertCharSkin; }
    void GetButtonSkins(std::vector<int32_t>& skins) const override
    {
        skins = {kEnableButtonSkin, kCloseButtonSkin, kPolarityButtonSkin};
    }
};

}  // namespace pelm::synth::halvo
