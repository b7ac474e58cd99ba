#include "standalone/PlugInMainWindow.h"

#include "standalone/PluginHostMenuBarModel.h"

namespace pelm::standalone {

PlugInMainWindow::PlugInMainWindow(const juce::String& title, juce::AudioProcessor& plugin,
                                   juce::ApplicationCommandManager& commandManager)
    : juce::DocumentWindow(title, juce::Colour(kBackgroundColour),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true) {
  setUsingNativeTitleBar(true);
  setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true);
  // The menu bar first: set later, it would take its height from the editor's.
  m_menuModel = std::make_unique<PluginHostMenuBarModel>(commandManager);
  setMenuBar(m_menuModel.get());
  juce::AudioProcessorEditor* editor = plugin.getActiveEditor();
  if (editor == nullptr) {
    const juce::ScopedLock lock(plugin.getCallbackLock());
    editor = plugin.createEditorIfNeeded();
  }
  if (editor != nullptr)
    setContentOwned(editor, true);  // the window follows the editor's size changes
  else
    setSize(kEmptyWidth, kEmptyHeight);  // a plug-in without editor: the menu bar alone
  addKeyListener(commandManager.getKeyMappings());
  centreWithSize(getWidth(), getHeight());
  setVisible(true);
}

PlugInMainWindow::~PlugInMainWindow() {
  setMenuBar(nullptr);
  m_menuModel.reset();
  clearContentComponent();
}

void PlugInMainWindow::closeButtonPressed() {
  if (auto* app = juce::JUCEApplicationBase::getInstance())
    app->systemRequestedQuit();
}

}  // namespace pelm::standalone
