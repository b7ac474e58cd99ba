/*
 * Maps each index of the editor's shared skin set to the name of its image, as one fixed table
 * read by position, so a name's place in the table is its index.
 */
#pragma once
// The names of the skin images in the editor's shared set, by index; ""
// marks the unused rows 25 to 31, which stay empty bitmaps.

#include <cstdint>

namespace pelm::synth::halvo {

// The table's bound, so the valid indexes run from 0 to 60.
constexpr int32_t kSharedSkinCount = 61;

// Sized by kSharedSkinCount, so more initializers than 61 fail to compile, and any missing
// trailing entries would be null pointers rather than empty names; rows 25 to 31 stay explicit ""
// entries to keep every later name at its index.
inline constexpr const char* kSharedSkinNames[kSharedSkinCount] = {
    "ProgramInfoLayer", "CmnProgListButtonLoadBank", "CmnProgListButtonSaveBank", "CmnProgListButtonLoadProg",
    "CmnProgListButtonSaveProg", "CmnProgListButtonOk", "CmnProgListButtonCancel", "CmnProgListButtonExit",
    "CmnProgListButtonWrite", "HeaderBackground", "CmnLcdCharWhite", "CmnLcdCharBlack", "CmnLcdCharWhiteInvert",
    "CmnLcdCharBlackInvert", "CmnLcdCharGray", "saveas_icon", "synth_icon", "settings_icon", "list_icon",
    "save_icon", "dec_icon", "inc_icon", "info_icon", "menu_icon", "AboutBack", "", "", "", "", "", "", "",
    "FontGeneva9", "ButtonKeyLock", "halvo_background", "GlobalBackground", "wheel2_iHalvo",
    "MomentarySW2_iHalvo", "ControllerKeyboard", "PlugMain", "BallYellowEdit", "BallBlueMain", "BallRedMain",
    "BallGrayMain", "Jackcover", "BallYellowEdit", "BallBlueEdit", "BallRedEdit", "BallGrayEdit", "LedMgGlobal",
    "Knob-L4_main-iHalvo", "Knob-S4_main-iHalvo", "Knob-L4_main-iHalvo_128", "Knob-L4_select4", "LedEdit",
    "Zq4_Effect1_Halvo_Background2", "Zq4_Effect2_Halvo_Background2", "GlobalButtonEnableLarge",
    "GlobalButtonCloseLarge", "GlobalButtonPolarityLarge", "ExtModSrc2_Label",
};

}  // namespace pelm::synth::halvo
