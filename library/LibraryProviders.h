#pragma once
// The four small interfaces through which the sound library, the audition
// player and the editor reach the plug-in object, which implements all four.
// Nobody deletes the plug-in through them, so they have no public destructor.

#include <cstdint>

namespace pelm::synth {

class SoundDatasource;
class AuditionPlayer;

class SoundListProvider {
public:
    // Never null after the plug-in's initialisation.
    virtual SoundDatasource* GetSoundDatasource() = 0;

protected:
    ~SoundListProvider() = default;
};

class AuditionPlayerProvider {
public:
    // Never null after the plug-in's initialisation.
    virtual AuditionPlayer* GetAuditionPlayer() = 0;

protected:
    ~AuditionPlayerProvider() = default;
};

class AuditionMidiProcessor {
public:
    // One message into the plug-in's own MIDI reception at sample offset 0 of
    // the current block (the offset argument is not used). With lock set the
    // plug-in mutex is held for the call; callers that already hold it (the
    // sequencer inside the audio block) pass false, as the mutex is not
    // recursive.
    virtual void ReceiveAuditionMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset,
                                     bool lock) = 0;
    // Kept empty by the plug-in and called by nothing.
    virtual void ReceiveAuditionMidiUnused(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset,
                                           bool lock) = 0;
    // Sustain, controller 208, modulation and pitch bend to rest, then all
    // notes off and all sound off.
    virtual void ResetAuditionMidi(bool lock) = 0;
    // True once the voice engine exists.
    virtual bool IsAuditionMidiReady() = 0;
    // Take and give back the plug-in mutex. The audition player holds it
    // around a whole UI-thread operation (start, stop, phrase change), so the
    // sequencer never changes while the audio thread advances it; the MIDI
    // calls inside then pass lock false.
    virtual void LockAuditionMidi() = 0;
    virtual void UnlockAuditionMidi() = 0;

protected:
    ~AuditionMidiProcessor() = default;
};

class CurrentSoundProvider {
public:
    // The plug-in's current program: the current sound's list position.
    virtual int32_t GetCurrentSoundIndex() = 0;
    // Selects sound index as the host's program selection would; false when
    // the sound's file could not be read or was refused (nothing changed).
    virtual bool SelectSound(int32_t index) = 0;

protected:
    ~CurrentSoundProvider() = default;
};

}  // namespace pelm::synth
