#pragma once
// The file-dialog presenter of the desktop: runs the framework's own dialog
// window (GuiFileDialogWindow) modally. While it waits between events it
// holds no UI lock, so the editor's refresh goes on; the owner's windows take
// no input, and nothing calls back into the host.

#include "platform/FileDialogPresenter.h"

class GuiDesktopFileDialog : public pelm::platform::FileDialogPresenter {
public:
    // Failed without a window back-end or when no window can be made.
    pelm::platform::FileDialogAnswer Show(const pelm::platform::FileDialogRequest& request) override;
};
