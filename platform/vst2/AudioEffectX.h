#pragma once
// The VST 2.x extensions of the plug-in base: events, capabilities, names,
// pins, MIDI program names and the further host callback wrappers.

#include "platform/vst2/AudioEffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
      : AudioEffect(audioMaster, numPrograms, numParams) {}

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Plug-in side of the extensions; the defaults answer "no".
  virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
  virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
  virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
  virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
  virtual bool copyProgram(VstInt32 /*destination*/) { return false; }
  virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
  virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
  virtual VstInt32 getPlugCategory();
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }
  virtual VstInt32 canDo(char* /*text*/) { return 0; }
  virtual VstInt32 getMidiProgramName(VstInt32 /*channel*/, MidiProgramName* /*name*/) { return 0; }

  virtual void isSynth(bool state = true) { SetFlag(effFlagsIsSynth, state); }
  virtual void noTail(bool state = true) { SetFlag(effFlagsNoSoundInStop, state); }

  // Host callback wrappers; every one tolerates a missing callback.
  virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
  virtual bool getHostProductString(char* text);
  virtual bool sendVstEventsToHost(VstEvents* events);
  virtual bool updateDisplay();
  virtual bool wantEvents(VstInt32 filter = 1);
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);
  virtual VstInt32 canHostDo(char* text);
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);
  virtual VstIntPtr hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
};
