#pragma once
// Base class of a VST 2.4 plug-in object: owns the AEffect that the host sees,
// routes the host's dispatcher opcodes to virtual operations and wraps the
// host callback. Written from the published interface numbers (vst2_abi.h).

#include "platform/vst2/vst2_abi.h"

class AEffEditor;

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // The host's view of this object.
  AEffect* getAeffect() { return &cEffect; }

  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  // Lifecycle.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(VstInt32 frames) { blockSize = frames; }
  virtual float getSampleRate() { return sampleRate; }
  virtual VstInt32 getBlockSize() { return blockSize; }

  // Audio. `process` is the deprecated accumulating variant.
  virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {}
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;

  // Parameters.
  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
  virtual void setParameterAutomated(VstInt32 index, float value);
  virtual void getParameterLabel(VstInt32 /*index*/, char* label) { label[0] = 0; }
  virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { text[0] = 0; }
  virtual void getParameterName(VstInt32 /*index*/, char* text) { text[0] = 0; }

  // Programs and state.
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { name[0] = 0; }
  virtual VstInt32 getChunk(void** data, bool /*isPreset*/) {
    *data = nullptr;
    return 0;
  }
  virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) { return 0; }

  virtual VstInt32 getVstVersion() { return kVstVersion; }

  // Editor; the object attached here is deleted with the plug-in.
  virtual void setEditor(AEffEditor* newEditor);
  virtual AEffEditor* getEditor() { return editor; }

  // AEffect settings.
  virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
  virtual void canProcessReplacing(bool state = true) { SetFlag(effFlagsCanReplacing, state); }
  virtual void programsAreChunks(bool state = true) { SetFlag(effFlagsProgramChunks, state); }
  virtual void hasEditor(bool state = true) { SetFlag(effFlagsHasEditor, state); }
  virtual void canMono(bool state = true) { SetFlag(effFlagsCanMono, state); }

  // Host callback wrappers; every one tolerates a missing callback.
  virtual VstInt32 getMasterVersion();
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();

  // Trampolines stored in the AEffect.
  static VstIntPtr dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt);
  static float getParameterClass(AEffect* e, VstInt32 index);
  static void setParameterClass(AEffect* e, VstInt32 index, float value);
  static void processClass(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
  static void processReplacingClass(AEffect* e, float** inputs, float** outputs, VstInt32 frames);

 protected:
  void SetFlag(VstInt32 flag, bool state) {
    if (state)
      cEffect.flags |= flag;
    else
      cEffect.flags &= ~flag;
  }
  VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
  }

  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  AEffect cEffect;
};
