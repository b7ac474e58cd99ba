// The factory sounds. Each starts from the init program (mono, one voice, a
// saw at 8', open low-pass filter, organ envelope) and sets what makes it the
// sound it is named after. Readings are what the panel shows.

#include <initializer_list>

#include "engine/JackIds.h"
#include "tools/factory/FactoryPresetDesign.h"

namespace pelm::synth::factory {

namespace {

// Sound types (SoundTagTable ids).
constexpr int32_t kNoTag = -1;
// These are the sound type ids the designs below use. BuildPresetRecord reports a sound whose id
// has no tag name, so these values must match the tag table's ids.
constexpr int32_t kLead = 0;
constexpr int32_t kBass = 1;
constexpr int32_t kSynthHard = 2;
constexpr int32_t kSynthSoft = 3;
constexpr int32_t kMotion = 4;
constexpr int32_t kPad = 5;
constexpr int32_t kBell = 6;
constexpr int32_t kArp = 7;
constexpr int32_t kHit = 8;
constexpr int32_t kKey = 9;
constexpr int32_t kBrass = 10;
// kEffect and kDrum are the two types that LevelExemption keeps out of the common level.
constexpr int32_t kEffect = 11;
constexpr int32_t kDrum = 12;

using Settings = std::vector<SynthSetting>;

// Concatenates setting groups in argument order. Settings are applied in this order, so a later
// group wins on a parameter both touch. Every reading must still hold at the end, so a parameter
// listed twice with different readings is reported.
Settings Join(std::initializer_list<Settings> parts) {
    Settings all;
    for (const Settings& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Voice layouts. Poly voice count first: it limits the unison count.
Settings Mono(const char* voices = "01", const char* trigger = "Single") {
    // Mono also sets the voice count: Big Unison passes "08" to stack eight voices on one key.
    // Trigger Mode defaults to "Single", and Pluck Bass passes "Multi".
    return {{"Poly Mode", "Mono"}, {"Poly Voices", voices}, {"Trigger Mode", trigger}};
}
Settings Poly(const char* voices, const char* unison = "01") {
    // The voice count is set before the unison count, as the comment above requires. Unison
    // defaults to "01", and every design here that raises it also calls Unison for detune and
    // spread.
    return {{"Poly Mode", "Poly"}, {"Poly Voices", voices}, {"Unison Voices", unison}};
}
Settings Unison(const char* detune, const char* spread) {
    // Sets detune and spread only; no voice count is set here.
    return {{"Unison Detune", detune}, {"Unison Spread", spread}};
}

Settings Vco1(const char* wave, const char* scale, const char* level = "10.00") {
    // Sets oscillator 1's wave, footage and level. The level defaults to full "10.00"; Ring Bell
    // lowers it to "3.00" under a full oscillator 2.
    return {{"VCO 1 Waveform", wave}, {"VCO 1 Scale", scale}, {"VCO 1 Level", level}};
}
Settings Vco2(const char* wave, const char* scale, const char* level, const char* tune = "0.00") {
    // Oscillator 2's level must be given. Its tune defaults to "0.00", and each ring-modulated
    // design passes its own tune reading.
    return {{"VCO 2 Waveform", wave}, {"VCO 2 Scale", scale}, {"VCO 2 Level", level}, {"VCO 2 Tune", tune}};
}
Settings Lpf(const char* cutoff, const char* peak, const char* egDepth) {
    // All three readings are required, so each design states its filter envelope amount even when
    // that amount is "0.00".
    return {{"LPF Cutoff", cutoff}, {"LPF Peak", peak}, {"LPF EG 2/Ext", egDepth}};
}
// Peak defaults to "0.00", so only the cutoff has to be given.
Settings Hpf(const char* cutoff, const char* peak = "0.00") { return {{"HPF Cutoff", cutoff}, {"HPF Peak", peak}}; }
// Envelope generator 2 shapes both the amplifier and the filters' envelope.
Settings Eg2(const char* attack, const char* decay, const char* sustain, const char* release) {
    // Every design calls Eg2, the blank ones included, so each sound states its amplifier
    // envelope. The drum, bell and short pluck designs pass sustain "0.00".
    return {{"EG 2 Attack", attack}, {"EG 2 Decay", decay}, {"EG 2 Sustain", sustain}, {"EG 2 Release", release}};
}
// EG 1 takes no decay or sustain reading here. Designs hand it to pitch through Pitch EG 1/Ext,
// and four of them also cable its reversed output to the oscillator frequency input.
Settings Eg1(const char* delay, const char* attack, const char* release) {
    return {{"EG 1 Delay", delay}, {"EG 1 Attack", attack}, {"EG 1 Release", release}};
}
Settings Mg(const char* waveform, const char* frequency) {
    // Sets up a free-running modulation generator. Callers route it with separate readings, such
    // as LPF MG/T.Ext or Pitch MG/T.Ext, listed after this group.
    return {{"MG Waveform", waveform}, {"MG Frequency", frequency}};
}
// The modulation generator locked to the host tempo.
Settings MgSync(const char* waveform, const char* baseNote, const char* times = "1") {
    // Sets MG Tempo Sync to On and leaves MG Frequency unset. The rate is given as a base note and
    // a multiplier, with Times "1" by default.
    return {{"MG Waveform", waveform}, {"MG Tempo Sync", "On"}, {"MG Base Note", baseNote}, {"MG Times", times}};
}
// Route 1 follows the key velocity (the init program's source).
Settings Velocity(const char* toLpf, const char* toAmp = "0.00") {
    // The source reading repeats the init program's source, so CheckReadings confirms it. toAmp
    // defaults to "0.00". Soft Poly passes "0.00" for the filter, so velocity shapes its level
    // alone.
    return {{"EXT.Mod.Src.1", "Velocity"}, {"ExtMod1 > LPF Cutoff", toLpf}, {"ExtMod1 > Amp", toAmp}};
}
// Route 2 follows the modulation wheel (controller slot 1, CC 1) into the
// pitch modulation depth: vibrato of about a semitone at full wheel.
Settings WheelVibrato(const char* rate = "2.80") {
    // This group also writes MG Waveform and MG Frequency. A design using it alongside Mg or
    // MgSync would fail the final reading check unless those readings agree. No design here
    // combines them.
    return {{"EXT.Mod.Src.2", "Modulation"}, {"ExtMod2 > FM MG/T.Ext", "+0.15"}, {"MG Waveform", "5.00"},
            {"MG Frequency", rate}};
}
// Sets Volume, the sound's trim toward the common level. Designs without Level keep the init
// program's volume. Where Volume alone cannot reach that level, the design also sets an effect
// unit's Output Gain.
Settings Level(const char* volume) { return {{"Volume", volume}}; }

// Cables name engine jack ids. ApplyCables maps them to panel jacks and rejects a reversed pair or
// a jack used twice within one design.
CableDesign Cable(int32_t output, int32_t input) { return {output, input}; }

// Runs once, through FactoryBanks. Banks are pushed in the order their folder names sort, because
// sound numbers run through the banks in this order.
std::vector<BankDesign> MakeBanks() {
    std::vector<BankDesign> banks;

    // Sixteen sounds, numbered 01 to 16. Each entry lists name, type, hint, settings, cables and
    // the effect programs of units 1 and 2, then any Output Gain readings in the same unit order.
    // Round Bass gets "+3.02" on unit 1's Punch Comp. Solo Saw Lead's "" and "2.000" leave unit 1
    // on its init program and trim unit 2's Tempo Echo. None of these sounds uses a cable, and the
    // last two are untagged starting points.
    banks.push_back({"Analog Essentials", {
        {"Round Bass", kBass, "Velocity: brightness",
         Join({Mono("02"), Unison("2.00", "0.00"), Vco1("Saw", "16'"), Vco2("Pulse 50%", "16'", "7.00"),
               Lpf("4.20", "2.50", "5.50"), Eg2("0.00", "4.50", "3.00", "2.00"), Velocity("+0.80")}),
         {}, "Punch Comp", "", "+3.02"},
        {"Acid Squelch", kBass, "Legato notes glide",
         Join({Mono(), Vco1("Saw", "16'"), Lpf("3.60", "8.00", "6.50"), Eg2("0.00", "3.50", "1.50", "1.50"),
               {{"Portamento Time", "6.50"}}, Velocity("+1.50"), Level("1.50")}),
         {}, "Crunch Drive", "", "4.500"},
        {"Sub Bass", kBass, "Pure low end",
         Join({Mono(), Vco1("Triangle", "16'"), Vco2("Pulse 50%", "16'", "4.00"), Lpf("3.80", "0.00", "3.00"),
               Eg2("0.00", "5.00", "8.00", "1.50")}),
         {}, "", ""},
        {"Solo Saw Lead", kLead, "Wheel: vibrato",
         Join({Mono("02"), Unison("2.50", "5.00"), Vco1("Saw", "8'"), Vco2("Saw", "8'", "8.00", "+0.08"),
               Lpf("6.50", "2.00", "3.00"), Eg2("0.50", "5.00", "7.00", "3.00"), {{"Portamento Time", "5.50"}},
               WheelVibrato(), Level("10.00")}),
         {}, "", "Tempo Echo", "", "2.000"},
        {"Square Lead", kLead, "Wheel: vibrato",
         Join({Mono(), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "2.00"}}, Vco2("Pulse 50%", "4'", "3.00"),
               Lpf("7.00", "1.00", "2.00"), Eg2("0.30", "4.00", "8.00", "3.00"), WheelVibrato(), Level("8.20")}),
         {}, "", "Stereo Echo"},
        {"Poly Brass", kBrass, "Velocity: brightness",
         Join({Poly("16", "02"), Unison("2.50", "6.00"), Vco1("Saw", "8'"), Vco2("Saw", "8'", "7.00", "+0.05"),
               Lpf("4.80", "1.00", "6.00"), Eg2("1.80", "4.50", "6.50", "3.50"), Eg1("0.00", "2.00", "2.00"),
               {{"Pitch EG 1/Ext", "0.50"}}, Velocity("+1.00"), Level("9.70")}),
         {}, "Chorus Echo", "Concert Hall", "", "4.000"},
        {"Reed Oboe", kBrass, "Wheel: vibrato",
         Join({Mono(), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "7.00"}}, Hpf("4.00", "3.00"),
               Lpf("6.00", "2.00", "2.00"), Eg2("1.00", "4.00", "8.00", "2.50"), {{"Portamento Time", "3.00"}},
               WheelVibrato("2.60")}),
         {}, "", "Wet Plate"},
        {"Soft Poly", kSynthSoft, "Velocity: level",
         Join({Poly("16"), Vco1("Triangle", "8'"), Vco2("Saw", "8'", "5.00"), Lpf("5.20", "1.00", "2.50"),
               Eg2("0.80", "5.50", "7.00", "4.50"), Velocity("0.00", "+2.00"), Level("6.90")}),
         {}, "Ensemble", "Smooth Hall"},
        {"Edge Poly", kSynthHard, "Velocity: brightness",
         Join({Poly("16", "02"), Unison("3.50", "8.00"), Vco1("Saw", "8'"), Vco2("Pulse 10%", "8'", "7.00"),
               Hpf("2.00"), Lpf("6.00", "3.50", "5.00"), Eg2("0.00", "4.00", "5.00", "3.00"), Velocity("+1.20"),
               Level("9.50")}),
         {}, "Bright Presence", "Stereo Echo"},
        {"Velvet Keys", kKey, "Velocity: tone and level",
         Join({Poly("16"), Vco1("Triangle", "8'"), Vco2("Pulse 50%", "4'", "3.50"), Lpf("5.50", "0.00", "4.00"),
               Eg2("0.00", "6.20", "0.00", "4.00"), Velocity("+0.80", "+3.00")}),
         {}, "Ensemble", "Wet Plate"},
        {"Funky Clav", kKey, "Velocity: bite",
         Join({Poly("08"), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "6.00"}},
               Vco2("Pulse 10%", "4'", "4.00"), Hpf("3.50", "2.00"), Lpf("6.50", "3.00", "4.50"),
               Eg2("0.00", "3.20", "0.00", "1.50"), Velocity("+1.00", "+3.00")}),
         {}, "Slow Phaser", "", "-2.000"},
        {"String Machine", kPad, "Slow bow, ensemble",
         Join({Poly("16", "02"), Unison("3.00", "10.00"), Vco1("Saw", "8'"), Vco2("Saw", "4'", "5.00", "+0.06"),
               Hpf("2.50"), Lpf("6.00", "0.00", "0.00"), Eg2("3.00", "6.00", "8.50", "5.00"), Level("8.27")}),
         {}, "Ensemble", "Smooth Hall"},
        {"Warm Pad", kPad, "Slow filter drift",
         Join({Poly("16", "02"), Unison("4.00", "10.00"), Vco1("Triangle", "8'"), Vco2("Saw", "8'", "6.00", "-0.07"),
               Lpf("4.60", "1.50", "2.00"), Mg("5.00", "0.30"), {{"LPF MG/T.Ext", "1.00"}},
               Eg2("4.00", "6.00", "9.00", "5.50"), Level("6.70")}),
         {}, "Ensemble", "Concert Hall"},
        {"Square Organ", kSynthSoft, "Instant on and off",
         Join({Poly("16"), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "0.00"}}, Vco2("Pulse 50%", "4'", "6.00"),
               Lpf("7.00", "0.00", "0.00"), Eg2("0.00", "5.00", "10.00", "1.20"), Level("3.40")}),
         {}, "Slow Phaser", "Drum Plate"},
        {"Blank Poly", kNoTag, "Start here: 16 voices",
         Join({Poly("16"), Eg2("0.00", "5.00", "10.00", "2.00"), Level("5.54")}), {}, "", ""},
        {"Blank Mono", kNoTag, "Start here: one voice",
         Join({Mono(), Eg2("0.00", "5.00", "10.00", "2.00")}), {}, "", ""},
    }});

    // Eighteen sounds, numbered 17 to 34, half of them cabled. Sample and Hold and Random Bleeps
    // share one chain: pink noise into the sample-and-hold, the MG's pulse output as its clock,
    // and the held value into the filter cutoff or the oscillator frequency. Pulse Sequence
    // triggers EG 1 from the MG's pulse output and sends EG 1 to the cutoff. The four drums and
    // four effects are exempt from the common level.
    banks.push_back({"Patch Panel Works", {
        {"Analog Kick", kDrum, "EG1 REV bends the pitch",
         Join({Poly("08"), Vco1("Triangle", "32'"), Lpf("6.00", "0.00", "0.00"), Eg2("0.00", "3.80", "0.00", "3.00"),
               Eg1("0.00", "2.50", "2.00"), {{"Pitch EG 1/Ext", "4.50"}}}),
         {Cable(kJackEg1RevOut, kJackVcoFreqIn)}, "Punch Comp", "", "+3.02"},
        {"Noise Snare", kDrum, "Tone and noise burst",
         Join({Poly("08"), Vco1("Noise", "8'"), Vco2("Pulse 50%", "16'", "5.00"), Hpf("2.50"),
               Lpf("8.00", "0.00", "2.00"), Eg2("0.00", "2.80", "0.00", "2.50")}),
         {}, "Punch Comp", "Drum Plate", "+3.02"},
        {"Closed Hat", kDrum, "Short metallic noise",
         Join({Poly("08"), Vco1("Noise", "8'"), Vco2("Ring Mod.", "2'", "5.00", "+5.00"), Hpf("7.50", "3.00"),
               Eg2("0.00", "1.50", "0.00", "1.20")}),
         {}, "Punch Comp", "Short Room", "+3.02"},
        {"Bottle Tom", kDrum, "Pitch falls as it rings",
         Join({Poly("08"), Vco1("Triangle", "16'"), Vco2("Pulse 50%", "16'", "2.00"),
               Lpf("5.50", "6.50", "1.50"), Eg2("0.00", "4.20", "0.00", "4.00"), Eg1("0.00", "4.00", "2.00"),
               {{"Pitch EG 1/Ext", "3.00"}}}),
         {Cable(kJackEg1RevOut, kJackVcoFreqIn)}, "", "Drum Plate"},
        {"Ring Bell", kBell, "Ring mod, long tail",
         Join({Poly("16"), Vco1("Triangle", "8'", "3.00"), Vco2("Ring Mod.", "4'", "10.00", "+6.30"),
               Lpf("8.00", "0.00", "0.00"), Eg2("0.00", "6.00", "0.00", "6.00"), Level("10.00")}),
         {}, "", "Concert Hall", "", "1.500"},
        {"Glass Mallet", kBell, "Velocity: brightness",
         Join({Poly("16"), Vco1("Triangle", "4'"), Vco2("Pulse 10%", "2'", "3.00"), Lpf("6.50", "0.00", "4.00"),
               Eg2("0.00", "5.00", "0.00", "5.00"), Velocity("+1.00")}),
         {}, "", "Dotted Echo", "", "6.000"},
        {"Pluck Bass", kBass, "EG1 REV snaps the pitch",
         Join({Mono("01", "Multi"), Vco1("Saw", "16'"), Vco2("Pulse 10%", "16'", "5.00"),
               Lpf("3.80", "3.00", "6.00"), Eg2("0.00", "3.80", "0.00", "2.00"), Eg1("0.00", "1.00", "2.00"),
               {{"Pitch EG 1/Ext", "1.50"}}, Velocity("+1.00"), Level("3.80")}),
         {Cable(kJackEg1RevOut, kJackVcoFreqIn)}, "Dyna Squeeze", "", "0.000"},
        {"Sample and Hold", kMotion, "Random filter steps",
         Join({Poly("08"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "6.00", "+0.05"),
               Lpf("4.50", "7.00", "5.50"), MgSync("9.90", "1/16"), Eg2("0.00", "5.00", "9.00", "3.00"),
               Level("4.30")}),
         {Cable(kJackPinkNoiseOut, kJackSampleHoldIn), Cable(kJackMgPwOut, kJackSampleHoldClockIn),
          Cable(kJackSampleHoldOut, kJackLpfCutoffIn)},
         "", "Tempo Echo"},
        {"Wheel Wah", kMotion, "Wheel sweeps the filter",
         Join({Mono(), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "6.00", "+0.10"), Lpf("5.50", "7.50", "5.00"),
               Eg2("0.00", "5.00", "10.00", "2.50"), Level("2.20")}),
         {Cable(kJackWheelOut, kJackLpfCutoffIn)}, "Crunch Drive", "Stereo Echo", "1.000"},
        {"Laser Zap", kEffect, "EG1 REV fires the sweep",
         Join({Poly("08"), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "3.00"}}, Lpf("8.00", "4.00", "0.00"),
               Eg2("0.00", "4.50", "0.00", "4.00"), Eg1("0.00", "3.50", "2.00"), {{"Pitch EG 1/Ext", "8.00"}},
               Level("7.00")}),
         {Cable(kJackEg1RevOut, kJackVcoFreqIn)}, "", "Tempo Echo"},
        {"Night Wind", kEffect, "Hold notes, slow gusts",
         Join({Poly("08"), Vco1("Noise", "8'"), Hpf("3.00"), Lpf("5.00", "8.50", "0.00"), Mg("5.00", "0.20"),
               {{"LPF MG/T.Ext", "4.00"}}, Eg2("5.00", "5.00", "10.00", "6.50"), Level("6.00")}),
         {}, "", "Long Hall"},
        {"Siren", kEffect, "Slow pitch sweep",
         Join({Mono(), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "1.00"}}, Mg("5.00", "0.60"),
               {{"Pitch MG/T.Ext", "8.00"}}, Lpf("8.00", "1.00", "0.00"), Eg2("2.00", "5.00", "10.00", "4.00"),
               Level("7.00")}),
         {}, "", "Concert Hall"},
        {"Wheel Drone", kEffect, "Wheel up: endless drone",
         Join({Poly("08"), Vco1("Saw", "16'"), Vco2("Saw", "8'", "7.00", "+7.00"), Lpf("4.50", "6.00", "0.00"),
               Mg("5.00", "0.10"), {{"LPF MG/T.Ext", "3.00"}}, Eg2("2.00", "5.00", "10.00", "5.00"), Level("6.50")}),
         {Cable(kJackWheelOut, kJackVcaIniGainIn)}, "Chorus Echo", "Long Hall"},
        {"Power Stab", kHit, "Fifths, velocity opens",
         Join({Poly("16", "02"), Unison("3.00", "8.00"), Vco1("Saw", "8'"), Vco2("Saw", "8'", "10.00", "+7.00"),
               Lpf("5.50", "2.00", "5.50"), Eg2("0.00", "4.20", "2.00", "3.50"), Velocity("+1.00"),
               Level("6.00")}),
         {}, "Punch Comp", "Concert Hall", "+3.02"},
        {"Octave Hit", kHit, "Octaves, short and loud",
         Join({Poly("16"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "4'", "8.00"), Lpf("6.50", "3.00", "4.00"),
               Eg2("0.00", "3.80", "0.00", "3.00"), Level("8.00")}),
         {}, "Multiband Max", "Dotted Echo", "0.000"},
        {"Metal Ring", kSynthHard, "Ring mod on a fourth",
         Join({Mono(), Vco1("Saw", "8'"), Vco2("Ring Mod.", "8'", "8.00", "-5.00"), Lpf("7.50", "4.00", "2.00"),
               Eg2("0.00", "5.00", "8.00", "2.50"), Level("5.00")}),
         {}, "Fuzz Box", "Stereo Echo"},
        {"Pulse Sequence", kArp, "Hold chords: 1/8 pulses",
         Join({Poly("16"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "6.00"), Lpf("3.50", "5.00", "7.00"),
               MgSync("5.00", "1/8"), Eg1("0.00", "0.00", "2.50"), Eg2("0.00", "5.00", "10.00", "2.50"),
               Level("8.00")}),
         {Cable(kJackMgPwOut, kJackEg1TrigIn), Cable(kJackEg1Out, kJackLpfCutoffIn)}, "", "Tempo Echo"},
        {"Random Bleeps", kArp, "Hold a key: random notes",
         Join({Poly("08"), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "2.50"}}, Lpf("6.00", "5.00", "0.00"),
               MgSync("9.90", "1/16"), {{"Pitch EG 1/Ext", "6.00"}}, Eg2("0.00", "5.00", "10.00", "2.00"),
               Level("5.80")}),
         {Cable(kJackPinkNoiseOut, kJackSampleHoldIn), Cable(kJackMgPwOut, kJackSampleHoldClockIn),
          Cable(kJackSampleHoldOut, kJackVcoFreqIn)},
         "", "Dotted Echo"},
    }});

    // Eleven sounds, numbered 35 to 45. Trance Gate reuses Pulse Sequence's two cables with a 1/16
    // MG. Soft Horns and Lo-Fi Pluck set Output Gain on both units, and Soft Horns lowers unit 1
    // with "-1.500".
    banks.push_back({"Spaces and Motion", {
        {"Slow Sweep Pad", kPad, "Filter sweeps by itself",
         Join({Poly("16", "02"), Unison("3.50", "10.00"), Vco1("Saw", "8'"), Vco2("Saw", "8'", "8.00", "+0.07"),
               Lpf("4.50", "4.00", "1.00"), Mg("5.00", "0.10"), {{"LPF MG/T.Ext", "4.00"}},
               Eg2("4.50", "6.00", "9.00", "6.00"), Level("2.60")}),
         {}, "Slow Phaser", "Smooth Hall"},
        {"Talking Pad", kPad, "The voice sweeps slowly",
         Join({Poly("16", "02"), Unison("3.00", "8.00"), Vco1("Pulse Width", "8'"), {{"VCO 1 Pulse Width", "3.00"}},
               Vco2("Saw", "8'", "7.00"), Lpf("7.00", "1.00", "0.00"), Eg2("3.50", "6.00", "9.00", "5.00"),
               Level("5.20")}),
         {}, "Vowel Sweep", "Wet Plate"},
        {"Pulsing Pad", kMotion, "Filter pumps in time",
         Join({Poly("16", "02"), Unison("3.00", "10.00"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "7.00"),
               Lpf("4.80", "3.00", "0.00"), MgSync("0.00", "1/8"), {{"LPF MG/T.Ext", "4.50"}},
               Eg2("2.00", "6.00", "10.00", "4.50"), Level("5.70")}),
         {}, "Ensemble", "Tempo Echo"},
        {"Trance Gate", kArp, "Hold chords: 1/16 gate",
         Join({Poly("16", "02"), Unison("3.00", "10.00"), Vco1("Saw", "8'"), Vco2("Saw", "8'", "8.00", "+0.07"),
               Lpf("2.00", "2.00", "8.00"), MgSync("5.00", "1/16"), Eg1("0.00", "0.00", "2.00"),
               Eg2("0.00", "5.00", "10.00", "3.00"), Level("10.00")}),
         {Cable(kJackMgPwOut, kJackEg1TrigIn), Cable(kJackEg1Out, kJackLpfCutoffIn)}, "", "Dotted Echo"},
        {"Temple Bell", kBell, "Long ringing decay",
         Join({Poly("16"), Vco1("Triangle", "8'"), Vco2("Ring Mod.", "4'", "5.00", "+2.70"),
               Lpf("7.50", "0.00", "0.00"), Eg2("0.00", "8.00", "0.00", "7.00"), Level("7.07")}),
         {}, "Chorus Echo", "Smooth Hall"},
        {"Soft Horns", kBrass, "Swell; wheel: vibrato",
         Join({Poly("16", "02"), Unison("2.00", "6.00"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "5.00"),
               Hpf("3.50"), Lpf("4.20", "0.50", "4.00"), Eg2("1.00", "5.00", "5.00", "3.50"), WheelVibrato("2.60"),
               Level("10.00")}),
         {}, "Ensemble", "Concert Hall", "-1.500", "6.000"},
        {"Lo-Fi Pluck", kKey, "Crushed, short pluck",
         Join({Poly("16"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "5.00", "+0.10"), Lpf("5.00", "2.00", "5.00"),
               Eg2("0.00", "4.00", "0.00", "3.00"), Velocity("+0.80", "+2.00")}),
         {}, "Lo-Fi Crush", "Dotted Echo", "1.500", "6.000"},
        {"Minor Stab", kHit, "Minor third stacked",
         Join({Poly("16", "02"), Unison("2.50", "8.00"), Vco1("Saw", "8'"), Vco2("Saw", "8'", "9.00", "+3.00"),
               Lpf("5.00", "2.50", "5.00"), Eg2("0.00", "4.00", "1.50", "4.00"), Level("7.91")}),
         {}, "Jet Flanger", "Feedback Space"},
        {"Big Unison", kSynthHard, "Eight voices on one key",
         Join({Mono("08"), Unison("4.50", "10.00"), Vco1("Saw", "8'"), Vco2("Saw", "16'", "8.00"),
               Lpf("7.00", "2.00", "3.00"), Eg2("0.00", "5.00", "8.00", "3.00"), Level("5.50")}),
         {}, "Stereo Enhancer", "Stereo Echo"},
        {"Flute Tone", kSynthSoft, "Wheel: vibrato",
         Join({Mono(), Vco1("Triangle", "8'"), Hpf("3.50"), Lpf("6.50", "0.00", "1.50"),
               Eg2("1.20", "5.00", "8.50", "2.50"), {{"Portamento Time", "2.00"}}, WheelVibrato("2.60")}),
         {}, "Master Limiter", "Wet Plate", "", "2.000"},
        {"Glide Lead", kLead, "Legato notes glide",
         Join({Mono("02"), Unison("1.50", "6.00"), Vco1("Saw", "8'"), Vco2("Pulse 50%", "8'", "6.00", "+0.05"),
               Lpf("6.00", "4.00", "3.50"), Eg2("0.00", "5.00", "7.50", "3.00"), {{"Portamento Time", "7.50"}},
               Level("5.10")}),
         {}, "Crunch Drive", "Dotted Echo", "3.000"},
    }});

    return banks;
}

}  // namespace

// Only kDrum and kEffect return a reason. Any other id, kNoTag and unknown ids included, gets null
// and shares the common level.
const char* LevelExemption(int32_t typeId) {
    switch (typeId) {
        case kDrum:
            return "single short hits on the drum phrase: set by their peak, not a held level";
        case kEffect:
            return "one gesture on a held note: set to sit under a mix, not to lead it";
        default:
            return nullptr;
    }
}

// The table is built on the first call and kept for the rest of the program. Because it is a
// function-local static, that first build happens only once, even with concurrent callers.
const std::vector<BankDesign>& FactoryBanks() {
    static const std::vector<BankDesign> banks = MakeBanks();
    return banks;
}

}  // namespace pelm::synth::factory
