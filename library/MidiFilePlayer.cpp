/*
 * Loads the first track of a Standard MIDI File into memory and plays it by turning elapsed
 * samples into ticks. LoadFrom reads the header and the track through a byte reader that the file
 * path and the memory path share. ScanTrack then walks the track once with the same ReadEvent used
 * in play, to count notes and find where events stop, and ReadTrackName takes the name from the
 * leading meta events. During play, Advance turns samples into ticks, PlayTicks counts them down
 * against delta times and DispatchEvent sends due channel messages to the listener.
 */
#include "library/MidiFilePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kLastChannelStatus = 0xEF;
constexpr uint32_t kHeaderFieldBytes = 6;  // format, track count, division
constexpr uint32_t kReadStep = 1u << 16;
// Four 7-bit groups give at most 28 bits, the largest number a Standard MIDI File delta time or
// length may hold.
constexpr int kMaxVarLenBytes = 4;
// Caps a block's microseconds so that microseconds x division (16 bits) plus
// the carry stays far inside 64 bits, whatever rate and block length arrive.
constexpr double kMaxBlockMicroseconds = 1099511627776.0;  // 2^40

// Closes the file when Load returns, whether the load succeeded or failed.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Program change and channel pressure carry one data byte, the others two.
bool HasSecondDataByte(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind != 0xC0 && kind != 0xD0;
}

// Example: 120 bpm gives 500000. NaN, zero, negatives and tempos too fast for one microsecond all
// fall to 1 through the negated comparison. 2147483520 is the largest float below 2^31, so the
// cast cannot overflow int32.
int32_t MicrosecondsPerQuarterOf(float beatsPerMinute) {
    const float microseconds = 60000000.0f / beatsPerMinute;
    if (!(microseconds >= 1.0f)) {
        return 1;
    }
    if (microseconds >= 2147483520.0f) {
        return 2147483520;
    }
    return static_cast<int32_t>(microseconds);
}

bool IsUsablePositive(float value) {
    return std::isfinite(value) && value > 0.0f;
}

}  // namespace

void MidiFilePlayerListener::OnSequenceEvent(const uint8_t*, int32_t, int32_t) {}

MidiFilePlayer::~MidiFilePlayer() {
    Unload();
}

// Unloading first means a failed load leaves no earlier track held, and a track that was playing
// gets silenced.
bool MidiFilePlayer::Load(const std::string& path) {
    Unload();
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        m_fileInfo = MidiFileInfo{};
        m_loadFailure = MidiLoadFailure::kOpen;
        m_lastLoadError = "Failed to open the file.";
        return false;
    }
    // The file stays open for the whole LoadFrom call because the lambda captures the handle by
    // reference.
    return LoadFrom([&file](uint8_t* to, size_t count) { return std::fread(to, 1, count, file.get()); });
}

bool MidiFilePlayer::LoadFromMemory(const uint8_t* data, size_t size) {
    Unload();
    size_t at = 0;
    // at never passes size, so size - at cannot wrap. Once every byte is copied the reader answers
    // 0, which readExactly treats as the end of the data.
    return LoadFrom([data, size, &at](uint8_t* to, size_t count) {
        const size_t n = std::min(count, size - at);
        if (n > 0) {
            std::memcpy(to, data + at, n);
        }
        at += n;
        return n;
    });
}

bool MidiFilePlayer::LoadFrom(const ByteReader& read) {
    m_fileInfo = MidiFileInfo{};
    m_loadFailure = MidiLoadFailure::kNone;
    m_lastLoadError.clear();
    // Loops because a reader may deliver fewer bytes than asked for; an answer of 0 means no more
    // will come, and the read fails.
    auto readExactly = [&read](uint8_t* to, size_t count) {
        size_t got = 0;
        while (got < count) {
            const size_t n = read(to + got, count - got);
            if (n == 0) {
                break;
            }
            got += n;
        }
        return got == count;
    };
    struct Failure {
        MidiLoadFailure kind;
        const char* text;
    };
    // Each failure is thrown as a value to the catch below, so every failing path clears the track
    // the same way.
    const Failure headerFailure{MidiLoadFailure::kHeader, "Failed to read header."};
    try {
        uint8_t chunk[8];
        if (!readExactly(chunk, sizeof chunk)) {
            throw headerFailure;
        }
        // The tag is recorded for GetFileInfo but not required: any eight bytes whose length field
        // is six or more go on to load.
        m_fileInfo.headerNamed = std::memcmp(chunk, "MThd", 4) == 0;
        // The header chunk may grow beyond its six bytes of fields; the first
        // track follows it by its length. A shorter one cannot hold a division.
        const uint32_t headerLength = BigEndian32(chunk + 4);
        uint8_t fields[kHeaderFieldBytes];
        if (headerLength < kHeaderFieldBytes || !readExactly(fields, sizeof fields)) {
            throw headerFailure;
        }
        // All three fields are big-endian 16-bit numbers, so each lies in 0..65535.
        m_fileInfo.format = (int32_t(fields[0]) << 8) | int32_t(fields[1]);
        m_fileInfo.trackCount = (int32_t(fields[2]) << 8) | int32_t(fields[3]);
        m_fileInfo.division = (int32_t(fields[4]) << 8) | int32_t(fields[5]);
        m_fileInfo.headerRead = true;
        // Extra header bytes are read and dropped in pieces of up to 256 bytes, because the reader
        // cannot seek. Example: a header length of 10 discards 4 bytes.
        for (uint32_t rest = headerLength - kHeaderFieldBytes; rest > 0;) {
            uint8_t discard[256];
            const uint32_t step = std::min<uint32_t>(rest, sizeof discard);
            if (!readExactly(discard, step)) {
                throw headerFailure;
            }
            rest -= step;
        }

        if (!readExactly(chunk, sizeof chunk)) {
            throw Failure{MidiLoadFailure::kTrackHeader, "Failed to read track header."};
        }
        // As with the header, a different tag is only recorded; the chunk's bytes are still read
        // as the track.
        m_fileInfo.trackNamed = std::memcmp(chunk, "MTrk", 4) == 0;
        const uint32_t length = BigEndian32(chunk + 4);
        if (length > kMaxTrackLength) {
            throw Failure{MidiLoadFailure::kTooLong, "Specified data length is too long!"};
        }
        // The buffer grows as the bytes arrive, so a length the file cannot
        // hold never allocates more than the file has.
        std::vector<uint8_t> track;
        track.reserve(std::min<uint32_t>(length, kReadStep));
        while (track.size() < length) {
            const size_t have = track.size();
            const size_t step = std::min<size_t>(length - have, kReadStep);
            track.resize(have + step);
            if (!readExactly(track.data() + have, step)) {
                throw Failure{MidiLoadFailure::kData, "Failed to read data."};
            }
        }

        // On failure m_division keeps its earlier value; only a successful load takes the file's
        // division.
        m_division = m_fileInfo.division;
        m_track = std::move(track);
        m_hasTrack = true;
        // ScanTrack and ReadTrackName both move m_position, so the position and the running status
        // are reset after them for play.
        ScanTrack();
        m_position = 0;
        ReadTrackName();
        m_position = 0;
        m_runningStatus = 0;
        return true;
    } catch (const Failure& failure) {
        m_loadFailure = failure.kind;
        m_lastLoadError = failure.text;
        m_track.clear();
        m_track.shrink_to_fit();
        m_hasTrack = false;
        m_trackName.clear();
        return false;
    }
}

bool MidiFilePlayer::Unload() {
    if (!m_hasTrack) {
        return false;
    }
    m_playing = false;
    SendSoundOffAllChannels();
    m_track.clear();
    m_track.shrink_to_fit();
    m_hasTrack = false;
    m_trackName.clear();
    m_position = 0;
    return true;
}

void MidiFilePlayer::ReadTrackName() {
    // Leading meta events only; the first name event wins.
    while (!AtEnd()) {
        uint32_t delta = 0;
        uint8_t kind = 0;
        uint8_t type = 0;
        uint32_t length = 0;
        // Stops at the first piece that is not a complete meta event, so a channel or SysEx event
        // ends the search.
        if (ReadVarLen(delta) != Read::kOk || !ReadByte(kind) || kind != kMetaEvent || !ReadByte(type) ||
            ReadVarLen(length) != Read::kOk) {
            return;
        }
        // Compared with the bytes left, so a huge length cannot push the position past the track.
        if (length > m_track.size() - m_position) {
            return;
        }
        if (type == kMetaTrackName && m_trackName.empty()) {
            m_trackName.assign(reinterpret_cast<const char*>(m_track.data() + m_position), length);
            // The name event's data end at their first NUL, as a C text would.
            m_trackName.resize(m_trackName.find('\0') == std::string::npos ? m_trackName.size()
                                                                            : m_trackName.find('\0'));
        }
        m_position += length;
    }
}

void MidiFilePlayer::ScanTrack() {
    // The same reads as playing, without time: what is counted here is what plays.
    m_position = 0;
    m_runningStatus = 0;
    Read read = Read::kOk;
    size_t pieceStart = 0;
    while (!AtEnd()) {
        // pieceStart marks the start of the piece being read, so on failure eventsEnd points at
        // the delta time or event that could not be read, not into its middle.
        pieceStart = m_position;
        uint32_t delta = 0;
        read = ReadVarLen(delta);
        if (read == Read::kOk && AtEnd()) {
            read = Read::kCut;  // a delta time with no event after it
        }
        if (read != Read::kOk) {
            break;
        }
        pieceStart = m_position;
        Event event;
        read = ReadEvent(event);
        if (read != Read::kOk) {
            break;
        }
        // A note-on has status 0x9n; one with velocity 0 acts as a note-off and is not counted.
        if (event.kind == EventKind::kChannel && (event.message[0] & 0xF0) == 0x90 && event.message[2] > 0) {
            ++m_fileInfo.noteCount;
        }
    }
    switch (read) {
        case Read::kOk: m_fileInfo.end = MidiTrackEnd::kComplete; break;
        case Read::kCut: m_fileInfo.end = MidiTrackEnd::kCutShort; break;
        case Read::kLongNumber: m_fileInfo.end = MidiTrackEnd::kLongNumber; break;
        case Read::kNotAnEvent: m_fileInfo.end = MidiTrackEnd::kNotAnEvent; break;
    }
    m_fileInfo.eventsEnd = static_cast<uint32_t>(read == Read::kOk ? m_track.size() : pieceStart);
}

// Consumes the first delta time without waiting for it: with the countdown at 0, the first tick of
// the next Advance plays the first event. Its result is not checked, because a cut or overlong
// number leaves the position at the end, which Start then sees.
void MidiFilePlayer::Rewind() {
    m_position = 0;
    m_runningStatus = 0;
    uint32_t firstDelta = 0;
    ReadVarLen(firstDelta);
    m_ticksUntilEvent = 0;
    m_tickRemainder = 0;
    m_microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
}

void MidiFilePlayer::Start() {
    if (!m_hasTrack) {
        return;
    }
    Rewind();
    // An empty track, or one that ends inside its first delta time, holds no
    // event to play.
    m_playing = !AtEnd();
}

void MidiFilePlayer::Stop(bool sendSoundOff) {
    m_playing = false;
    if (sendSoundOff) {
        SendSoundOffAllChannels();
    }
}

void MidiFilePlayer::Advance(uint32_t sampleCount) {
    if (!m_playing) {
        return;
    }
    double blockMicroseconds = double(sampleCount) * 1000000.0 / double(m_sampleRate);
    if (blockMicroseconds > kMaxBlockMicroseconds) {
        blockMicroseconds = kMaxBlockMicroseconds;
    }
    const int64_t microseconds = static_cast<int64_t>(blockMicroseconds);
    // m_tickRemainder carries the part of a tick left over, so no time is lost between blocks.
    // Example: 512 samples at 44100 Hz is 11609 µs; at division 480 that makes 5,572,320, which
    // gives 11 ticks at 500000 µs per quarter, and 72,320 is kept for the next block.
    const int64_t total = microseconds * int64_t(m_division) + m_tickRemainder;
    const int64_t ticks = total / m_microsecondsPerQuarter;
    m_tickRemainder = total - ticks * m_microsecondsPerQuarter;
    if (ticks >= 1) {
        PlayTicks(ticks);
    }
}

void MidiFilePlayer::PlayTicks(int64_t ticks) {
    if (!m_playing) {
        return;
    }
    // Events play once the countdown drops below zero, and each played event adds the delta time
    // after it, so several due events can play in one call. Example: a countdown of 0 and 11 ticks
    // gives -11. After the first event a delta of 5 gives -6, so the next event plays; a delta of
    // 10 then gives 4 and the call returns.
    m_ticksUntilEvent -= ticks;
    if (m_ticksUntilEvent >= 0) {
        return;
    }
    for (;;) {
        DispatchEvent();
        if (AtEnd()) {
            EndOfTrack();
            return;
        }
        uint32_t delta = 0;
        if (ReadVarLen(delta) != Read::kOk) {
            EndOfTrack();
            return;
        }
        m_ticksUntilEvent += delta;
        if (m_ticksUntilEvent >= 0) {
            return;
        }
    }
}

void MidiFilePlayer::DispatchEvent() {
    Event event;
    // A failed read moves the position to the end, so PlayTicks ends the track right after this
    // call.
    if (ReadEvent(event) != Read::kOk) {
        // Cut short or not an event: the track ends here.
        m_position = static_cast<uint32_t>(m_track.size());
        return;
    }
    if (event.kind == EventKind::kTempo) {
        // A tempo of 0 would stop time (and divide by zero): ignored.
        if (event.microsecondsPerQuarter > 0) {
            m_fileTempo = 60000000.0f / float(event.microsecondsPerQuarter);
            // The file's tempo is stored even while the host tempo is in use, so SetTempoSource(0)
            // can pick it up later.
            if (m_tempoSource == 0) {
                m_microsecondsPerQuarter = event.microsecondsPerQuarter;
            }
        }
        return;
    }
    if (event.kind == EventKind::kChannel && m_pListener != nullptr) {
        // The frame is always 0: every due event lands at the start of the block.
        m_pListener->OnSequenceEvent(event.message, event.length, 0);
    }
}

MidiFilePlayer::Read MidiFilePlayer::ReadEvent(Event& event) {
    uint8_t first = 0;
    if (!ReadByte(first)) {
        return Read::kCut;
    }
    // SysEx bodies are skipped by their length and never reach the listener.
    if (first == kSysEx || first == kSysExContinuation) {
        uint32_t length = 0;
        const Read read = ReadVarLen(length);
        if (read != Read::kOk) {
            return read;
        }
        return Skip(length) ? Read::kOk : Read::kCut;
    }
    if (first == kMetaEvent) {
        uint8_t type = 0;
        uint32_t length = 0;
        if (!ReadByte(type)) {
            return Read::kCut;
        }
        const Read read = ReadVarLen(length);
        if (read != Read::kOk) {
            return read;
        }
        if (type != kMetaTempo) {
            return Skip(length) ? Read::kOk : Read::kCut;
        }
        // The tempo's three bytes are read whatever length the event gives.
        uint8_t tempo[3];
        if (!ReadByte(tempo[0]) || !ReadByte(tempo[1]) || !ReadByte(tempo[2])) {
            return Read::kCut;
        }
        event.kind = EventKind::kTempo;
        event.microsecondsPerQuarter = (int32_t(tempo[0]) << 16) | (int32_t(tempo[1]) << 8) | int32_t(tempo[2]);
        return Read::kOk;
    }

    // A file holds no system common or real-time messages, and a data byte
    // needs a channel status before it: the bytes from here on are no events.
    if (first > kLastChannelStatus || (first < 0x80 && m_runningStatus == 0)) {
        return Read::kNotAnEvent;
    }
    // A status byte becomes the new running status, while a data byte reuses the held status and
    // serves as the first data byte. Example: 90 3C 40 followed by 3E 40 gives two note-ons, both
    // with status 0x90.
    if (first >= 0x80) {
        event.message[0] = first;
        m_runningStatus = first;
        if (!ReadByte(event.message[1])) {
            return Read::kCut;
        }
    } else {
        event.message[0] = m_runningStatus;
        event.message[1] = first;
    }
    event.length = 2;
    if (HasSecondDataByte(event.message[0])) {
        if (!ReadByte(event.message[2])) {
            return Read::kCut;
        }
        event.length = 3;
    }
    event.kind = EventKind::kChannel;
    return Read::kOk;
}

void MidiFilePlayer::EndOfTrack() {
    // With loop set, the track restarts at once, without sound off, and keeps playing.
    if (m_loop) {
        Rewind();
        return;
    }
    m_playing = false;
    SendSoundOffAllChannels();
}

void MidiFilePlayer::SendSoundOffAllChannels() {
    if (m_pListener == nullptr) {
        return;
    }
    // Controller 120 goes out as a control change 0xBn on each channel from 0 to 15.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const uint8_t message[3] = {uint8_t(0xB0 | channel), kAllSoundOff, 0};
        m_pListener->OnSequenceEvent(message, 3, 0);
    }
}

void MidiFilePlayer::SetHostTempo(float beatsPerMinute) {
    if (!IsUsablePositive(beatsPerMinute)) {
        return;
    }
    m_hostTempo = beatsPerMinute;
    // Under the file's tempo source, only the stored host tempo changes.
    if (m_tempoSource == 1) {
        m_microsecondsPerQuarter = MicrosecondsPerQuarterOf(m_hostTempo);
    }
}

void MidiFilePlayer::SetTempoSource(int32_t source) {
    if (source != 0 && source != 1) {
        return;
    }
    m_tempoSource = source;
    // Switching takes effect at once, using the tempo stored for the new source.
    m_microsecondsPerQuarter = MicrosecondsPerQuarterOf(source == 0 ? m_fileTempo : m_hostTempo);
}

void MidiFilePlayer::SetSampleRate(float rate) {
    if (IsUsablePositive(rate)) {
        m_sampleRate = rate;
    }
}

bool MidiFilePlayer::ReadByte(uint8_t& out) {
    if (AtEnd()) {
        m_position = static_cast<uint32_t>(m_track.size());
        return false;
    }
    out = m_track[m_position++];
    return true;
}

// Reads big-endian groups of seven bits, where every byte but the last has its high bit set.
// Example: 81 00 reads as 128, and 7F reads as 127.
MidiFilePlayer::Read MidiFilePlayer::ReadVarLen(uint32_t& out) {
    out = 0;
    for (int i = 0; i < kMaxVarLenBytes; ++i) {
        uint8_t byte = 0;
        if (!ReadByte(byte)) {
            return Read::kCut;
        }
        out = (out << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            return Read::kOk;
        }
    }
    // A fifth byte is not a Standard MIDI File number: the track is corrupt
    // from here on, so it ends here.
    m_position = static_cast<uint32_t>(m_track.size());
    return Read::kLongNumber;
}

bool MidiFilePlayer::Skip(uint32_t count) {
    // Compared with the bytes left rather than added to the position, so a huge count cannot wrap
    // it.
    if (count > m_track.size() - m_position) {
        m_position = static_cast<uint32_t>(m_track.size());
        return false;
    }
    m_position += count;
    return true;
}
