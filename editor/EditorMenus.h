#pragma once
// The editor's popup menus: the main menu with its screen-size and
// version-1 submenus, and the two controller menus of the panels.

#include <cstdint>

#include "gui/GuiPopupMenu.h"

namespace pelm::synth {

// The main menu's items by position. Each item's id is its position + 1, so
// that no item shares the id 0 with a menu dismissed without a choice.
enum MainMenuPosition : int32_t {
    kMenuCopyProgram = 0,
    kMenuPasteProgram = 1,
    kMenuImportProgram = 3,
    kMenuImportBank = 4,
    kMenuLoadControllerMap = 6,
    kMenuSaveControllerMap = 7,
    kMenuControllerAssign = 8,
    kMenuMakeMapDefault = 10,
    kMenuSaveGlobalDefault = 13,
    kMenuVersion1 = 15,
    kMenuScreenSize = 17,
    kMenuAbout = 19,
    kMainMenuItemCount = 20,
};
constexpr uint32_t MainMenuId(int32_t position) { return static_cast<uint32_t>(position) + 1; }

// The submenus' ids.
constexpr uint32_t kMenuFirstScreenSizeId = 1000;
constexpr uint32_t kMenuRestoreDefaultBankId = 2000;
constexpr uint32_t kMenuRestoreProjectBankId = 2001;

// The controller menus' ids: 256 + controller (0..95), 511 for none, 512 learn.
constexpr uint32_t kControllerMenuNoneId = 511;
constexpr uint32_t kControllerMenuFirstId = 256;
constexpr int32_t kControllerMenuControllers = 96;
constexpr uint32_t kControlChangeMenuLearnId = 512;

struct EditorMenuSet {
    GuiPopupMenu main;
    GuiPopupMenu version1;
    GuiPopupMenu screenSize;
    GuiPopupMenu controllerAssign;
    GuiPopupMenu controlChange;
};

}  // namespace pelm::synth
