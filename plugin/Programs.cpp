// The bank at start-up, applying the edit buffer to the engine and the units,
// and program selection from the sound library.

#include <algorithm>

#include "gui/QelSystem.h"
#include "plugin/HalvoVst.h"

namespace pelm::z4410 {

void CZ4410Vst::SelectProgram(int32_t program, bool) {
  if (program < 0 || program >= GetSoundCount()) return;
  if (program == GetBankCurrentProgram()) {
    curProgram = program;
    return;
  }
  if (m_bBrowserPage) return;  // the editor's browser owns the selection
  curProgram = program;
  SoundInfo info;
  const bool found = m_pSoundDatasource && m_pSoundDatasource->GetSoundInfo(program, info);
  if (found) LoadFxFile(info.path.c_str(), true);
  ApplyEditBuffer();
  SetModified(false);
  if (m_pEditorPort) m_pEditorPort->SetCurrentProgram(program, true);
  RequestUpdateDisplay(false);
  SetBankCurrentProgram(program);
  SaveCompareBuffer();
  if (m_pAuditionPlayer)
    m_pAuditionPlayer->SelectPhrase(m_pAuditionPlayer->GetDefaultCategory(found ? info.typeId : -1), 0, false);
}

}  // namespace pelm::z4410

namespace pelm::z4410::halvo {

namespace {

constexpr uint32_t kSetChunkGuardMs = 200;

}  // namespace

int32_t CHalvoVst::GetSoundCount() {
  return m_pSoundDatasource ? std::max<int32_t>(0, m_pSoundDatasource->GetSoundCount()) : 0;
}

bool CHalvoVst::InitializeBank() {
  // Both slots of the template take the units' init program (the first
  // instance of the process completes the template; later calls change nothing).
  if (FxUnitPort* unit = GetFxUnit(0)) {
    FxProgramRecord fxInit{};
    unit->GetProgramTemplate(&fxInit);
    CompleteInitProgramTemplate(fxInit);
  }
  m_programs.fill(InitProgramTemplate());
  m_global = GlobalBlockTemplate();
  m_editBuffer = InitProgramTemplate();
  ResetProgramInfo(m_editBuffer);
  m_savedEditBuffer = m_editBuffer;
  m_nBankCurrentProgram = 0xFFFFFFFFu;
  curProgram = -1;
  m_bModified = false;

  ResetPendingParams();
  CZ4410Vst::SetReservedChannel(-1);
  SetSynthParam(36, 0.0f, 0);
  SetSynthParam(37, 0.0f, 0);
  SuspendEngine();

  EditorPort* editor = CreateEditor();
  if (!editor) return false;
  AttachEditor(editor);
  m_bEditorCreated = true;
  editor->Setup();
  return true;
}

void CHalvoVst::ApplyEditBuffer() {
  CZ4410Vst::BeginPatchReload(kReloadDelayMs, kReloadHoldMs);
  ResetNoteState();
  EditorPort* editor = GetEditorPort();
  if (editor) editor->SetBulkUpdate(true);
  m_bNoteSinceLoad = false;
  for (int i = 0; i < 94; ++i) SetSynthParam(i, getParameter(i), 0);
  RefreshExtModValues(0);
  LoadFxProgramsIntoUnits();
  CaptureFxPrograms();
  UpdateHostTempo(true);
  if (editor) {
    editor->RefreshAfterProgramApplied(false);
    editor->SetBulkUpdate(false);
  }
}

void CHalvoVst::setProgram(VstInt32 program) {
  // A host that restores a chunk often selects a program right after; the
  // chunk wins.
  if (m_nSetChunkTime != 0 && timeGetTime() - m_nSetChunkTime < kSetChunkGuardMs) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    SelectProgram(program, false);
  }
  FlushUpdateDisplay();
}

}  // namespace pelm::z4410::halvo
