/*
 * Base of a VST 2 plug-in. The constructor fills the C AEffect that the host sees with static
 * trampolines and a pointer back to this object; each trampoline casts that pointer back and calls
 * the matching virtual member. dispatcher turns host opcodes into virtual calls. It checks null
 * pointers and the program index, and passes editor opcodes to the editor attached by setEditor,
 * which the effect deletes with itself. effClose alone ends with the trampoline deleting the
 * object, and the AEffect inside it goes too.
 */
#include "platform/vst2/AudioEffect.h"

#include <cstring>

#include "platform/vst2/AEffEditor.h"

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : numPrograms(programs), numParams(params), audioMaster(master) {
  // Every field not assigned below stays 0.
  std::memset(&cEffect, 0, sizeof(cEffect));
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffectClass;
  cEffect.process = processClass;
  cEffect.setParameter = setParameterClass;
  cEffect.getParameter = getParameterClass;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.flags = effFlagsCanReplacing;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  // Packed from four characters by Vst2FourCC.
  cEffect.uniqueID = Vst2FourCC('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingClass;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  // Tells hasEditor whether an editor is now attached.
  hasEditor(editor != nullptr);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  // The plug-in's own state changes first; the host then records the automation.
  setParameter(index, value);
  CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion() {
  const VstIntPtr version = CallHost(audioMasterVersion);
  // A host answering 0 is treated as version 1.
  return version == 0 ? 1 : static_cast<VstInt32>(version);
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(CallHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { CallHost(audioMasterIdle); }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      // The object is deleted by the trampoline once this returns.
      close();
      return 0;
    case effSetProgram:
      // The AEffect's count bounds the host's choice: it is the count the host sees.
      if (value >= 0 && value < cEffect.numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      // Value 0 suspends the plug-in; any other value resumes it.
      if (value == 0)
        suspend();
      else
        resume();
      return 0;
    case effEditGetRect:
      // Answers 1 only when the editor supplied a rectangle.
      if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
      return 0;
    case effEditOpen:
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify:
      return Vst2FourCC('N', 'v', 'E', 'f');
    case effGetChunk:
      if (!ptr) return 0;
      // A non-zero index is passed on as the chunk call's flag.
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      if (!ptr) return 0;
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    case effGetVstVersion:
      return getVstVersion();
    default:
      return 0;
  }
}

VstIntPtr AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt) {
  // A null effect, or one without its object, answers 0 and calls nothing.
  if (!e || !e->object) return 0;
  auto* self = static_cast<AudioEffect*>(e->object);
  if (opcode == effClose) {
    self->dispatcher(opcode, index, value, ptr, opt);
    delete self;  // the AEffect lives inside the object: touch nothing after this
    return 1;
  }
  return self->dispatcher(opcode, index, value, ptr, opt);
}

// These trampolines call straight through to the object, with no null checks.
float AudioEffect::getParameterClass(AEffect* e, VstInt32 index) {
  return static_cast<AudioEffect*>(e->object)->getParameter(index);
}

void AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) {
  static_cast<AudioEffect*>(e->object)->setParameter(index, value);
}

void AudioEffect::processClass(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  static_cast<AudioEffect*>(e->object)->process(inputs, outputs, frames);
}

void AudioEffect::processReplacingClass(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  static_cast<AudioEffect*>(e->object)->processReplacing(inputs, outputs, frames);
}
