#pragma once
// The editor object the plug-in attaches until the synthesizer editor
// exists: it answers the editor opcodes without opening a window and records
// the core's notifications for a refresh tick to take.

#include "platform/vst2/AEffEditor.h"
#include "plugin/EditorNoticeBoard.h"

namespace pelm::synth {

class HeadlessEditor : public AEffEditor, public EditorNoticeBoard {
 public:
  explicit HeadlessEditor(AudioEffect* effect) : AEffEditor(effect) {}

  AEffEditor* GetVstEditor() override { return this; }
  bool getRect(ERect** rect) override {
    *rect = &m_rect;
    return true;
  }
  bool open(void* ptr) override {
    AEffEditor::open(ptr);
    return true;
  }

 private:
  ERect m_rect{0, 0, 700, 1024};
};

}  // namespace pelm::synth
