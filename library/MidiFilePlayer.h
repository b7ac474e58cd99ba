#pragma once
// Plays the first track of a Standard MIDI File in step with audio processing.
// The owner tells it how many samples have passed; every channel message that
// has come due goes to the listener. No thread and no clock of its own, and no
// lock: the owner serialises every call. The track ends where its bytes stop
// being events (cut short, or a byte no event can begin with), so nothing but
// whole channel messages reaches the listener; GetFileInfo says where and how
// many notes play before it, for callers that judge a file before playing it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MidiFilePlayerListener {
public:
    virtual ~MidiFilePlayerListener() = default;
    // bytes: a status byte and its data bytes; length 2 or 3; frame always 0.
    virtual void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t frame);
};

// Why Load failed; kNone after a successful one.
enum class MidiLoadFailure : uint8_t { kNone, kOpen, kHeader, kTrackHeader, kTooLong, kData };

// Where the first track stops being events, as the player reads it.
enum class MidiTrackEnd : uint8_t {
    kComplete,    // every byte up to the track's end reads as events
    kCutShort,    // the last event or delta time runs past the track's end
    kLongNumber,  // a variable-length number of more than four bytes
    kNotAnEvent,  // a data byte with no running status, or a system byte other than SysEx and meta
};

// What Load found in a file, filled as far as it could read (also when it failed).
struct MidiFileInfo {
    bool headerNamed = false;  // the file begins with "MThd"
    bool headerRead = false;   // format, track count and division were read
    int32_t format = 0;
    int32_t trackCount = 0;
    int32_t division = 0;  // as the header gives it, SMPTE bit included
    bool trackNamed = false;   // the chunk after the header is an "MTrk"
    // The first track as it plays: its note-ons (velocity above 0), and the
    // offset where its events stop (its length when kComplete) and why.
    uint32_t noteCount = 0;
    uint32_t eventsEnd = 0;
    MidiTrackEnd end = MidiTrackEnd::kComplete;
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

    // Reads the file's division and its first track, front to back without
    // seeking (a pipe serves). The first track follows the header chunk by
    // its length (one below the six bytes of fields fails). False (no track
    // held) with GetLastLoadError and GetLoadFailure telling why.
    bool Load(const std::string& path);
    // The same from a whole file in memory.
    bool LoadFromMemory(const uint8_t* data, size_t size);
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
    MidiLoadFailure GetLoadFailure() const { return m_loadFailure; }
    const MidiFileInfo& GetFileInfo() const { return m_fileInfo; }

private:
    // Fills `to` with up to `count` bytes of the file; answers how many.
    using ByteReader = std::function<size_t(uint8_t* to, size_t count)>;
    // How reading one piece of the track went.
    enum class Read : uint8_t { kOk, kCut, kLongNumber, kNotAnEvent };
    enum class EventKind : uint8_t { kChannel, kTempo, kOther };
    struct Event {
        EventKind kind = EventKind::kOther;
        uint8_t message[3] = {0, 0, 0};
        int32_t length = 0;
        int32_t microsecondsPerQuarter = 0;
    };

    bool LoadFrom(const ByteReader& read);
    void ScanTrack();
    Read ReadEvent(Event& event);
    void Rewind();
    void PlayTicks(int64_t ticks);
    void DispatchEvent();
    void EndOfTrack();
    void SendSoundOffAllChannels();
    void ReadTrackName();

    // Bounded reads inside the track. A read that would run past the end
    // moves the position to the end and fails, as does a number longer than
    // four bytes (the track is corrupt from there on).
    bool ReadByte(uint8_t& out);
    Read ReadVarLen(uint32_t& out);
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
    MidiLoadFailure m_loadFailure = MidiLoadFailure::kNone;
    MidiFileInfo m_fileInfo;
};
