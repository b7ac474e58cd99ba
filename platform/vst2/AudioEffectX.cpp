/*
 * Extends the base dispatcher with the VST 2.x opcodes and adds wrappers for the further host
 * callbacks. Each opcode is passed to a virtual hook whose bool answer becomes 1 or 0. Opcodes
 * that carry a buffer in ptr answer 0 without calling the hook when ptr is null. Opcodes not
 * listed here go on to AudioEffect::dispatcher. The wrappers all go through CallHost, which yields
 * 0 when there is no callback, so each wrapper then reports false, 0 or null.
 */
#include "platform/vst2/AudioEffectX.h"

#include "platform/vst2/AEffEditor.h"

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effProcessEvents:
      return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return ptr && string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
      return ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effCopyProgram:
      return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
      return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
      return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effGetEffectName:
      return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
      return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
      return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effEditKeyDown:
    case effEditKeyUp:
      if (editor) {
        // Unpacks the key code from the three arguments. The virtual key in value and the
        // modifiers in the float opt are both cut to unsigned char, so an opt of 2.0f becomes
        // modifier 2.
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        // One case serves both opcodes. The opcode picks onKeyDown or onKeyUp, and with no editor
        // attached the answer is 0.
        const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : 0;
      }
      return 0;
    case effSetEditKnobMode:
      return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetMidiProgramName:
      return ptr ? getMidiProgramName(index, static_cast<MidiProgramName*>(ptr)) : 0;
    default:
      // Lifecycle, parameter, program and chunk opcodes are answered by the base class.
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstInt32 AudioEffectX::getPlugCategory() {
  // The category comes only from the synth flag. After isSynth(true) the answer is 2, otherwise 0.
  // Category 1 (effect) is only reported by an override.
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  // The host answers with a pointer carried in the integer return, and the filter travels in
  // value. With no callback the result is null.
  return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::getHostProductString(char* text) {
  if (!text) return false;
  // Clears the buffer first, so the caller sees an empty string when the host writes nothing or
  // there is no callback.
  text[0] = 0;
  return CallHost(audioMasterGetProductString, 0, 0, text) != 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // Only an answer of exactly 1 counts as accepted; wantEvents applies the same test.
  return CallHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::updateDisplay() { return CallHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::wantEvents(VstInt32 filter) { return CallHost(audioMasterWantMidi, 0, filter) == 1; }

bool AudioEffectX::beginEdit(VstInt32 index) { return CallHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return CallHost(audioMasterEndEdit, index) != 0; }

VstInt32 AudioEffectX::canHostDo(char* text) {
  if (!text) return 0;
  return static_cast<VstInt32>(CallHost(audioMasterCanDo, 0, 0, text));
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  // Width travels in the index argument and height in the value argument.
  return CallHost(audioMasterSizeWindow, width, height) != 0;
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return CallHost(audioMasterVendorSpecific, index, value, ptr, opt);
}
