#pragma once
// Plays the first track of a Standard MIDI File in step with audio processing.
// The owner tells it how many samples have passed; every channel message that
// has come due goes to the listener. No thread and no clock of its own, and no
// lock: the owner serialises every call.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class MidiFilePlayerListener {
public:
    virtual ~MidiFilePlayerListener() = default;
    // bytes: a status byte and its data bytes; length 2 or 3; frame always 0.
    virtual void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t frame);
};

class MidiFilePlayer {
public:
    static constexpr uint32_t kMaxTrackLength = 0x10000000;
    static constexpr int32_t kDefaultMicrosecondsPerQuarter = 500000;

    MidiFilePlayer() = default;
    virtual ~MidiFilePlayer();
    MidiFilePlayer(const MidiFilePlayer&) = delete;
    MidiFilePlayer& operator=(const MidiFilePlayer&) = delete;

    void SetListener(MidiFilePlayerListener* listener) { m_pListener = listener; }

    // Reads the file's division and its first track. False (no track held)
    // with GetLastLoadError telling why.
    bool Load(const std::string& path);
    // With a track: stops, sends All Sound Off on the 16 channels, frees the
    // track and answers true. Without one: false.
    bool Unload();

    // Plays the track from its top; the first delta time is not waited for.
    // A track without any event does not start.
    void Start();
    void Stop(bool sendSoundOff);
    void Advance(uint32_t sampleCount);

    // Non-positive or non-finite values are ignored: the tempo in use always
    // stays at least one microsecond per quarter note.
    void SetHostTempo(float beatsPerMinute);
    // 0: the file's tempo events, 1: the host tempo; other values are ignored.
    void SetTempoSource(int32_t source);
    // Non-positive or non-finite rates are ignored.
    void SetSampleRate(float rate);
    void SetLoop(bool loop) { m_loop = loop; }

    bool IsPlaying() const { return m_playing; }
    bool IsLoop() const { return m_loop; }
    bool HasTrack() const { return m_hasTrack; }
    float GetSampleRate() const { return m_sampleRate; }
    int32_t GetDivision() const { return m_division; }
    float GetHostTempo() const { return m_hostTempo; }
    float GetFileTempo() const { return m_fileTempo; }
    int32_t GetTempoSource() const { return m_tempoSource; }
    int32_t GetMicrosecondsPerQuarter() const { return m_microsecondsPerQuarter; }
    int64_t GetTicksUntilEvent() const { return m_ticksUntilEvent; }
    int64_t GetTickRemainder() const { return m_tickRemainder; }
    uint32_t GetTrackLength() const { return static_cast<uint32_t>(m_track.size()); }
    const std::string& GetTrackName() const { return m_trackName; }
    // The text of the last failed Load; empty after a successful one.
    const std::string& GetLastLoadError() const { return m_lastLoadError; }

private:
    void Rewind();
    void PlayTicks(int64_t ticks);
    void DispatchEvent();
    void EndOfTrack();
    void SendSoundOffAllChannels();
    void ReadTrackName();

    // Bounded reads inside the track. A read that would run past the end
    // moves the position to the end and answers false.
    bool ReadByte(uint8_t& out);
    bool ReadVarLen(uint32_t& out);
    bool Skip(uint32_t count);
    bool AtEnd() const { return m_position >= m_track.size(); }

    // Read by the owner's other thread (a browser showing the play state).
    std::atomic<bool> m_playing{false};
    bool m_loop = false;
    float m_sampleRate = 44100.0f;
    int32_t m_division = 480;
    float m_hostTempo = 120.0f;
    float m_fileTempo = 120.0f;
    int32_t m_tempoSource = 0;
    bool m_hasTrack = false;
    std::vector<uint8_t> m_track;
    uint32_t m_position = 0;
    uint8_t m_runningStatus = 0;
    int32_t m_microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
    // 64-bit: a huge block at a fast tempo must not wrap the countdown.
    int64_t m_ticksUntilEvent = 0;
    int64_t m_tickRemainder = 0;
    MidiFilePlayerListener* m_pListener = nullptr;
    std::string m_trackName;
    std::string m_lastLoadError;
};
