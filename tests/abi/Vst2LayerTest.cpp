// The VST 2.4 layer: dispatcher routing, lifetime on effClose, host callback
// wrappers and the program-selection bound.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"

namespace {

// One virtual call as the spy saw it: the method's name, up to two integer arguments, a pointer
// and a float, so one vector can check calls of any shape.
struct Seen {
  std::string call;
  VstIntPtr a = 0;
  VstIntPtr b = 0;
  const void* ptr = nullptr;
  float opt = 0.0f;
};

// Null outside a Vst2Layer test, so Record drops calls; SetUp points it at the fixture's vector,
// and TearDown clears it only after its own effClose, whose close call still gets recorded.
std::vector<Seen>* g_seen = nullptr;
void Record(const char* call, VstIntPtr a = 0, VstIntPtr b = 0, const void* ptr = nullptr, float opt = 0.0f) {
  if (g_seen) g_seen->push_back({call, a, b, ptr, opt});
}

// An editor whose every override records its call and reports success, so the dispatcher's effEdit
// opcodes can be checked for reaching it.
class SpyEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  // Records the address of the caller's ERect* slot, which is the dispatcher's ptr, so the route
  // test can compare it with its buffer; it then writes the address of m_rect, whose bounds are 0,
  // 0, 10, 20, into that slot.
  bool getRect(ERect** rect) override {
    Record("getRect", 0, 0, rect);
    *rect = &m_rect;
    return true;
  }
  bool open(void* ptr) override {
    Record("open", 0, 0, ptr);
    return true;
  }
  void close() override { Record("close"); }
  void idle() override { Record("idle"); }
  // The route table and the opt test show where the key's fields come from: the dispatcher's index
  // becomes character (65), value becomes virt (37), and opt becomes modifier (4.0 gives 4).
  bool onKeyDown(VstKeyCode& key) override {
    Record("onKeyDown", key.character, key.virt, nullptr, key.modifier);
    return true;
  }
  bool onKeyUp(VstKeyCode& key) override {
    Record("onKeyUp", key.character, key.virt, nullptr, key.modifier);
    return true;
  }
  bool setKnobMode(VstInt32 mode) override {
    Record("setKnobMode", mode);
    return true;
  }

 private:
  ERect m_rect{0, 0, 10, 20};
};

// Counts SpyEffect destructor runs; the effClose test resets it to 0 and expects exactly 1
// afterwards.
int g_destroyed = 0;

// An effect with 4 parameters and, by default, 1 program. Each override records its arguments and
// returns its own fixed value (7, 33, 0x1234, 5, and so on), so a dispatcher result can be traced
// back to the virtual that produced it.
class SpyEffect : public AudioEffectX {
 public:
  // Installing the editor here is what makes the base class report effFlagsHasEditor in the
  // AEffect flags.
  explicit SpyEffect(audioMasterCallback master, VstInt32 programs = 1) : AudioEffectX(master, programs, 4) {
    setEditor(new SpyEditor(this));
  }
  ~SpyEffect() override { ++g_destroyed; }

  void open() override { Record("open"); }
  void close() override { Record("close"); }
  void suspend() override { Record("suspend"); }
  void resume() override { Record("resume"); }
  void setSampleRate(float rate) override { Record("setSampleRate", 0, 0, nullptr, rate); }
  void setBlockSize(VstInt32 frames) override { Record("setBlockSize", frames); }
  void processReplacing(float**, float**, VstInt32 frames) override { Record("processReplacing", frames); }
  void process(float**, float**, VstInt32 frames) override { Record("process", frames); }
  void setParameter(VstInt32 index, float value) override { Record("setParameter", index, 0, nullptr, value); }
  float getParameter(VstInt32 index) override {
    Record("getParameter", index);
    return 0.5f;
  }
  void getParameterLabel(VstInt32 index, char* text) override { Record("getParameterLabel", index, 0, text); }
  void getParameterDisplay(VstInt32 index, char* text) override { Record("getParameterDisplay", index, 0, text); }
  void getParameterName(VstInt32 index, char* text) override { Record("getParameterName", index, 0, text); }
  VstInt32 getProgram() override {
    Record("getProgram");
    return 7;
  }
  void setProgram(VstInt32 program) override { Record("setProgram", program); }
  void setProgramName(char* name) override { Record("setProgramName", 0, 0, name); }
  void getProgramName(char* name) override { Record("getProgramName", 0, 0, name); }
  // isPreset is recorded as a; the route table sends index 1 and expects a to be 1, so the
  // dispatcher turns its index into this flag.
  VstInt32 getChunk(void** data, bool isPreset) override {
    Record("getChunk", isPreset, 0, data);
    return 33;
  }
  // The route with index 2 expects a to be 1, because the dispatcher's index arrives as a bool;
  // the dispatcher's value arrives as size (99, 98).
  VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override {
    Record("setChunk", isPreset, size, data);
    return 1;
  }
  VstInt32 processEvents(VstEvents* events) override {
    Record("processEvents", 0, 0, events);
    return 1;
  }
  bool canParameterBeAutomated(VstInt32 index) override {
    Record("canParameterBeAutomated", index);
    return true;
  }
  bool string2parameter(VstInt32 index, char* text) override {
    Record("string2parameter", index, 0, text);
    return true;
  }
  // Records index first and category second; the route table sends index 6 and value 2 and expects
  // those two values back in that order.
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override {
    Record("getProgramNameIndexed", index, category, text);
    return true;
  }
  bool copyProgram(VstInt32 destination) override {
    Record("copyProgram", destination);
    return true;
  }
  bool getInputProperties(VstInt32 index, VstPinProperties* p) override {
    Record("getInputProperties", index, 0, p);
    return true;
  }
  bool getOutputProperties(VstInt32 index, VstPinProperties* p) override {
    Record("getOutputProperties", index, 0, p);
    return true;
  }
  bool getEffectName(char* text) override {
    Record("getEffectName", 0, 0, text);
    return true;
  }
  bool getVendorString(char* text) override {
    Record("getVendorString", 0, 0, text);
    return true;
  }
  bool getProductString(char* text) override {
    Record("getProductString", 0, 0, text);
    return true;
  }
  VstInt32 getVendorVersion() override {
    Record("getVendorVersion");
    return 0x1234;
  }
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override {
    Record("vendorSpecific", index, value, ptr, opt);
    return 5;
  }
  VstInt32 canDo(char* text) override {
    Record("canDo", 0, 0, text);
    return 1;
  }
  VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* name) override {
    Record("getMidiProgramName", channel, 0, name);
    return 1;
  }
};

// A host callback that answers 0 to every opcode, enough for the Vst2Layer tests, which never
// check host traffic.
VstIntPtr NoHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

class Vst2Layer : public ::testing::Test {
 protected:
  // The AEffect holds the only link to the effect; the object is freed through effClose and never
  // with delete.
  void SetUp() override {
    g_seen = &seen;
    effect = new SpyEffect(&NoHost);
    fx = effect->getAeffect();
  }
  // effClose destroys the effect, so this is the only place the object is released. A test that
  // has already closed it sets effect to null so the object is not closed twice.
  void TearDown() override {
    if (effect) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    g_seen = nullptr;
  }
  std::vector<Seen> seen;
  SpyEffect* effect = nullptr;
  AEffect* fx = nullptr;
};

// Checks the defaults the base constructor writes: version 1, ioRatio 1, the three trampolines
// set, no double-precision process, numParams taken from the constructor's 4, a sample rate of
// 44100 and a block size of 1024.
TEST_F(Vst2Layer, BaseConstructorFillsTheAEffect) {
  EXPECT_EQ(fx->magic, 0x56737450);
  EXPECT_EQ(fx->version, 1);
  EXPECT_FLOAT_EQ(fx->ioRatio, 1.0f);
  EXPECT_EQ(fx->object, effect);
  EXPECT_NE(fx->dispatcher, nullptr);
  EXPECT_NE(fx->setParameter, nullptr);
  EXPECT_NE(fx->getParameter, nullptr);
  EXPECT_NE(fx->processReplacing, nullptr);
  EXPECT_EQ(fx->processDoubleReplacing, nullptr);
  EXPECT_EQ(fx->flags, effFlagsCanReplacing | effFlagsHasEditor);
  EXPECT_EQ(fx->numParams, 4);
  EXPECT_FLOAT_EQ(effect->getSampleRate(), 44100.0f);
  EXPECT_EQ(effect->getBlockSize(), 1024);
}

// One dispatcher call and what it must cause. The first five fields are the opcode, index, value,
// opt and whether to pass the buffer; the rest are the expected recorded name, a and b, whether
// the pointer must arrive as the buffer, and the dispatcher's return value.
struct Route {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  bool passPtr;
  const char* call;
  VstIntPtr a, b;
  bool ptrForwarded;
  VstIntPtr result;
};

TEST_F(Vst2Layer, EveryRoutedOpcodeReachesItsVirtualWithItsArguments) {
  char buffer[256] = {};
  const Route routes[] = {
      {effOpen, 0, 0, 0, false, "open", 0, 0, false, 0},
      {effSetProgram, 0, 0, 0, false, "setProgram", 0, 0, false, 0},
      {effGetProgram, 0, 0, 0, false, "getProgram", 0, 0, false, 7},
      {effSetProgramName, 0, 0, 0, true, "setProgramName", 0, 0, true, 0},
      {effGetProgramName, 0, 0, 0, true, "getProgramName", 0, 0, true, 0},
      {effGetParamLabel, 3, 0, 0, true, "getParameterLabel", 3, 0, true, 0},
      {effGetParamDisplay, 2, 0, 0, true, "getParameterDisplay", 2, 0, true, 0},
      {effGetParamName, 1, 0, 0, true, "getParameterName", 1, 0, true, 0},
      {effSetBlockSize, 0, 512, 0, false, "setBlockSize", 512, 0, false, 0},
      {effMainsChanged, 0, 0, 0, false, "suspend", 0, 0, false, 0},
      {effMainsChanged, 0, 1, 0, false, "resume", 0, 0, false, 0},
      {effEditGetRect, 0, 0, 0, true, "getRect", 0, 0, true, 1},
      {effEditOpen, 0, 0, 0, true, "open", 0, 0, true, 1},
      {effEditClose, 0, 0, 0, false, "close", 0, 0, false, 0},
      {effEditIdle, 0, 0, 0, false, "idle", 0, 0, false, 0},
      {effGetChunk, 0, 0, 0, true, "getChunk", 0, 0, true, 33},
      {effGetChunk, 1, 0, 0, true, "getChunk", 1, 0, true, 33},
      {effSetChunk, 0, 99, 0, true, "setChunk", 0, 99, true, 1},
      {effSetChunk, 2, 98, 0, true, "setChunk", 1, 98, true, 1},
      {effProcessEvents, 0, 0, 0, true, "processEvents", 0, 0, true, 1},
      {effCanBeAutomated, 9, 0, 0, false, "canParameterBeAutomated", 9, 0, false, 1},
      {effString2Parameter, 4, 0, 0, true, "string2parameter", 4, 0, true, 1},
      {effGetProgramNameIndexed, 6, 2, 0, true, "getProgramNameIndexed", 6, 2, true, 1},
      {effCopyProgram, 5, 0, 0, false, "copyProgram", 5, 0, false, 1},
      {effGetInputProperties, 1, 0, 0, true, "getInputProperties", 1, 0, true, 1},
      {effGetOutputProperties, 1, 0, 0, true, "getOutputProperties", 1, 0, true, 1},
      {effGetEffectName, 0, 0, 0, true, "getEffectName", 0, 0, true, 1},
      {effGetVendorString, 0, 0, 0, true, "getVendorString", 0, 0, true, 1},
      {effGetProductString, 0, 0, 0, true, "getProductString", 0, 0, true, 1},
      {effGetVendorVersion, 0, 0, 0, false, "getVendorVersion", 0, 0, false, 0x1234},
      {effVendorSpecific, 3, 4, 0.5f, true, "vendorSpecific", 3, 4, true, 5},
      {effCanDo, 0, 0, 0, true, "canDo", 0, 0, true, 1},
      {effEditKeyDown, 65, 37, 2.0f, false, "onKeyDown", 65, 37, false, 1},
      {effEditKeyUp, 66, 38, 1.0f, false, "onKeyUp", 66, 38, false, 1},
      {effSetEditKnobMode, 0, 2, 0, false, "setKnobMode", 2, 0, false, 1},
      {effGetMidiProgramName, 3, 0, 0, true, "getMidiProgramName", 3, 0, true, 1},
  };
  // SCOPED_TRACE tags any failure with the opcode, and the list is cleared each round so that only
  // this opcode's call is counted.
  for (const Route& r : routes) {
    SCOPED_TRACE(r.opcode);
    seen.clear();
    void* ptr = r.passPtr ? buffer : nullptr;
    const VstIntPtr result = fx->dispatcher(fx, r.opcode, r.index, r.value, ptr, r.opt);
    // Exactly one virtual per opcode. effMainsChanged is split by value, with 0 giving suspend and
    // 1 giving resume. The editor's open and close share their names with the effect's own, so the
    // opcode chooses which object gets the call.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].call, r.call);
    EXPECT_EQ(seen[0].a, r.a);
    EXPECT_EQ(seen[0].b, r.b);
    // Routes without a forwarded pointer pass null, so the recorded ptr is only compared when the
    // virtual takes the buffer.
    if (r.ptrForwarded) {
      EXPECT_EQ(seen[0].ptr, buffer);
    }
    EXPECT_EQ(result, r.result);
  }
}

// The float argument is the only path for both values: a rate of 48000 reaches setSampleRate, and
// 4.0 becomes the key modifier.
TEST_F(Vst2Layer, SampleRateArrivesInOptAndKeyModifiersInOpt) {
  fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  fx->dispatcher(fx, effEditKeyDown, 0, 0, nullptr, 4.0f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[0].opt, 48000.0f);
  EXPECT_FLOAT_EQ(seen[1].opt, 4.0f);
}

// effGetVstVersion answers 2400 without calling a virtual. The category stays 0 until isSynth() is
// called and then reads 2. Each listed unhandled opcode returns 0 and records nothing.
TEST_F(Vst2Layer, FixedAnswersAndUnknownOpcodes) {
  EXPECT_EQ(fx->dispatcher(fx, effGetVstVersion, 0, 0, nullptr, 0), 2400);
  EXPECT_EQ(fx->dispatcher(fx, effGetPlugCategory, 0, 0, nullptr, 0), 0);
  effect->isSynth();
  EXPECT_EQ(fx->dispatcher(fx, effGetPlugCategory, 0, 0, nullptr, 0), 2);
  seen.clear();
  for (VstInt32 opcode : {9999, 52, 63, 71, 72, 77, -1}) EXPECT_EQ(fx->dispatcher(fx, opcode, 1, 1, nullptr, 0), 0);
  EXPECT_TRUE(seen.empty());
}

// With a null ptr, each opcode that reads or fills a string or struct returns 0 before any virtual
// runs, so none is recorded.
TEST_F(Vst2Layer, NullPointerOfAStringOrStructOpcodeCallsNothing) {
  for (VstInt32 opcode :
       {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName, effGetChunk,
        effSetChunk, effProcessEvents, effString2Parameter, effGetProgramNameIndexed, effGetInputProperties,
        effGetOutputProperties, effGetEffectName, effGetVendorString, effGetProductString, effCanDo,
        effEditGetRect, effGetMidiProgramName}) {
    SCOPED_TRACE(opcode);
    EXPECT_EQ(fx->dispatcher(fx, opcode, 0, 0, nullptr, 0), 0);
  }
  EXPECT_TRUE(seen.empty());
}

// The program number comes from the dispatcher's value and is accepted only in [0,
// fx->numPrograms). With numPrograms set to 10, the values -1 and 10 are refused while 3 and 9
// pass. If the internal count of 1 were the bound, 3 and 9 would be refused as well.
TEST_F(Vst2Layer, SetProgramIsBoundedByTheAEffectsCountNotTheInternalOne) {
  // Internal count 1, host-visible count 10.
  fx->numPrograms = 10;
  for (VstIntPtr program : {-1, 3, 9, 10}) fx->dispatcher(fx, effSetProgram, 0, program, nullptr, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].a, 3);
  EXPECT_EQ(seen[1].a, 9);
}

// effClose runs the close virtual first, then destroys the effect, and returns 1.
TEST_F(Vst2Layer, CloseCallsCloseThenDestroysTheObject) {
  g_destroyed = 0;
  const VstIntPtr result = fx->dispatcher(fx, effClose, 0, 0, nullptr, 0);
  effect = nullptr;  // gone: TearDown must not close again
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_destroyed, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].call, "close");
}

// The AEffect's function pointers are called directly, with no dispatcher. Null buffers are safe
// here only because the spy's process methods ignore them.
TEST_F(Vst2Layer, TrampolinesReachParameterAndProcessVirtuals) {
  fx->setParameter(fx, 2, 0.75f);
  EXPECT_FLOAT_EQ(fx->getParameter(fx, 1), 0.5f);
  fx->processReplacing(fx, nullptr, nullptr, 64);
  fx->process(fx, nullptr, nullptr, 32);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].call, "setParameter");
  EXPECT_EQ(seen[0].a, 2);
  EXPECT_FLOAT_EQ(seen[0].opt, 0.75f);
  EXPECT_EQ(seen[1].call, "getParameter");
  EXPECT_EQ(seen[2].call, "processReplacing");
  EXPECT_EQ(seen[2].a, 64);
  EXPECT_EQ(seen[3].call, "process");
}

// Host side.
struct HostRecord {
  // Optional log shared with the effect, so host calls and setParameter calls land in one
  // sequence.
  std::vector<std::string>* order = nullptr;
  // These four vectors grow together, one entry per host call, so back() is always the latest
  // call's argument.
  std::vector<VstInt32> opcodes;
  std::vector<VstInt32> indexes;
  std::vector<VstIntPtr> values;
  std::vector<float> opts;
  // What the host answers to audioMasterVersion. It starts at 0, which the wrapper reports as 1.
  VstIntPtr versionAnswer = 0;
  // Returned by address for audioMasterGetTime, so the test can compare pointers.
  VstTimeInfo time{};
};
// Read unconditionally by RecordingHost. Each Vst2Host test that builds an effect on RecordingHost
// sets it first and clears it at the end.
HostRecord* g_host = nullptr;

VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  g_host->opcodes.push_back(opcode);
  g_host->indexes.push_back(index);
  g_host->values.push_back(value);
  g_host->opts.push_back(opt);
  // Written as "host " followed by the opcode number; the automation test expects "host 0" right
  // after the plug-in's own entry.
  if (g_host->order) g_host->order->push_back("host " + std::to_string(opcode));
  switch (opcode) {
    case audioMasterVersion:
      return g_host->versionAnswer;
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(&g_host->time);
    case audioMasterGetProductString:
      // Fills the caller's buffer; the test passes 256 bytes, which is plenty for this string.
      std::strcpy(static_cast<char*>(ptr), "Recorder");
      return 1;
    case audioMasterProcessEvents:
    case audioMasterWantMidi:
      return 1;
    case audioMasterCurrentId:
      return 77;
    default:
      return 1;
  }
}

// An effect with 1 program and 8 parameters whose setParameter logs into the shared order.
// std::to_string prints 0.25 as "0.250000".
class OrderEffect : public AudioEffectX {
 public:
  OrderEffect(audioMasterCallback master, std::vector<std::string>* order) : AudioEffectX(master, 1, 8), m_order(order) {}
  void processReplacing(float**, float**, VstInt32) override {}
  void setParameter(VstInt32 index, float value) override {
    m_order->push_back("setParameter " + std::to_string(index) + " " + std::to_string(value));
  }

 private:
  // Not owned: the vector belongs to the test and outlives the effect.
  std::vector<std::string>* m_order;
};

// setParameterAutomated must call the effect's setParameter before the host sees anything. The
// host then receives the same index (5) and value (0.25) as index and opt.
TEST(Vst2Host, SetParameterAutomatedChangesThePlugInBeforeTellingTheHost) {
  std::vector<std::string> order;
  HostRecord host;
  host.order = &order;
  g_host = &host;
  OrderEffect effect(&RecordingHost, &order);
  effect.setParameterAutomated(5, 0.25f);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "setParameter 5 0.250000");
  EXPECT_EQ(order[1], "host 0");
  EXPECT_EQ(host.indexes.back(), 5);
  EXPECT_FLOAT_EQ(host.opts.back(), 0.25f);
  g_host = nullptr;
}

// Each wrapper's opcode and arguments are checked through back() right after the call, so the
// order of checks follows the order of calls.
TEST(Vst2Host, WrappersSendTheirOpcodesAndArguments) {
  std::vector<std::string> order;
  HostRecord host;
  g_host = &host;
  OrderEffect effect(&RecordingHost, &order);
  EXPECT_EQ(effect.getMasterVersion(), 1);  // 0 is read as 1
  host.versionAnswer = 2400;
  EXPECT_EQ(effect.getMasterVersion(), 2400);
  EXPECT_EQ(effect.getCurrentUniqueId(), 77);
  // The filter passes through as value (0x500), and the host's pointer comes back as it is.
  EXPECT_EQ(effect.getTimeInfo(0x500), &host.time);
  EXPECT_EQ(host.values.back(), 0x500);
  char product[256] = {};
  EXPECT_TRUE(effect.getHostProductString(product));
  EXPECT_STREQ(product, "Recorder");
  EXPECT_TRUE(effect.wantEvents());
  // wantEvents asks the host with value 1 and turns the host's answer of 1 into true.
  EXPECT_EQ(host.opcodes.back(), audioMasterWantMidi);
  EXPECT_EQ(host.values.back(), 1);
  EXPECT_TRUE(effect.beginEdit(9));
  EXPECT_EQ(host.opcodes.back(), audioMasterBeginEdit);
  EXPECT_EQ(host.indexes.back(), 9);
  EXPECT_TRUE(effect.endEdit(9));
  EXPECT_EQ(host.opcodes.back(), audioMasterEndEdit);
  EXPECT_TRUE(effect.updateDisplay());
  EXPECT_EQ(host.opcodes.back(), audioMasterUpdateDisplay);
  EXPECT_TRUE(effect.sizeWindow(300, 200));
  EXPECT_EQ(host.opcodes.back(), audioMasterSizeWindow);
  EXPECT_EQ(host.indexes.back(), 300);
  EXPECT_EQ(host.values.back(), 200);
  char canDo[] = "sizeWindow";
  EXPECT_EQ(effect.canHostDo(canDo), 1);
  EXPECT_EQ(host.opcodes.back(), audioMasterCanDo);
  EXPECT_EQ(effect.hostVendorSpecific(1, 2, nullptr, 3.0f), 1);
  EXPECT_EQ(host.opcodes.back(), audioMasterVendorSpecific);
  VstEvents events{};
  EXPECT_TRUE(effect.sendVstEventsToHost(&events));
  EXPECT_EQ(host.opcodes.back(), audioMasterProcessEvents);
  effect.masterIdle();
  EXPECT_EQ(host.opcodes.back(), audioMasterIdle);
  g_host = nullptr;
}

// With no callback, every wrapper returns 0, false or null, except getMasterVersion, which still
// reports 1. The product string buffer is emptied, starting at "x" and ending with a first byte of
// 0.
TEST(Vst2Host, WrappersTolerateAMissingHostCallback) {
  std::vector<std::string> order;
  OrderEffect effect(nullptr, &order);
  EXPECT_EQ(effect.getMasterVersion(), 1);
  EXPECT_EQ(effect.getCurrentUniqueId(), 0);
  EXPECT_EQ(effect.getTimeInfo(0x500), nullptr);
  char product[256] = "x";
  EXPECT_FALSE(effect.getHostProductString(product));
  EXPECT_EQ(product[0], 0);
  EXPECT_FALSE(effect.sendVstEventsToHost(nullptr));
  EXPECT_FALSE(effect.updateDisplay());
  EXPECT_FALSE(effect.wantEvents());
  EXPECT_FALSE(effect.beginEdit(1));
  EXPECT_FALSE(effect.endEdit(1));
  EXPECT_EQ(effect.canHostDo(nullptr), 0);
  EXPECT_FALSE(effect.sizeWindow(1, 1));
  EXPECT_EQ(effect.hostVendorSpecific(0, 0, nullptr, 0), 0);
  // Must simply return with no callback. setParameterAutomated still updates the plug-in, which is
  // why the order log holds exactly one entry.
  effect.masterIdle();
  effect.setParameterAutomated(1, 0.5f);
  EXPECT_EQ(order.size(), 1u);
}

}  // namespace
