#include "library/MidiFilePlayer.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kAllSoundOff = 120;
constexpr int kMaxVarLenBytes = 4;
// Caps a block's microseconds so that microseconds x division (16 bits) plus
// the carry stays far inside 64 bits, whatever rate and block length arrive.
constexpr double kMaxBlockMicroseconds = 1099511627776.0;  // 2^40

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

bool MidiFilePlayer::Load(const std::string& path) {
    Unload();
    m_lastLoadError.clear();
    try {
        FileHandle file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            throw "Failed to open the file.";
        }
        uint8_t header[14];
        if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
            throw "Failed to read header.";
        }
        const int32_t division = (int32_t(header[12]) << 8) | int32_t(header[13]);

        uint8_t trackHeader[8];
        if (std::fread(trackHeader, 1, sizeof trackHeader, file.get()) != sizeof trackHeader) {
            throw "Failed to read track header.";
        }
        const uint32_t length = BigEndian32(trackHeader + 4);
        if (length > kMaxTrackLength) {
            throw "Specified data length is too long!";
        }

        // Refuse a length the file cannot hold before allocating for it.
        const long start = std::ftell(file.get());
        if (start < 0 || std::fseek(file.get(), 0, SEEK_END) != 0) {
            throw "Failed to read data.";
        }
        const long end = std::ftell(file.get());
        if (end < start || uint64_t(end - start) < length || std::fseek(file.get(), start, SEEK_SET) != 0) {
            throw "Failed to read data.";
        }
        std::vector<uint8_t> track(length);
        if (length > 0 && std::fread(track.data(), 1, length, file.get()) != length) {
            throw "Failed to read data.";
        }

        m_division = division;
        m_track = std::move(track);
        m_hasTrack = true;
        m_position = 0;
        ReadTrackName();
        m_position = 0;
        return true;
    } catch (const char* text) {
        m_lastLoadError = text;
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
        if (!ReadVarLen(delta) || !ReadByte(kind) || kind != kMetaEvent || !ReadByte(type) || !ReadVarLen(length)) {
            return;
        }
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
        if (!ReadVarLen(delta)) {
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
    uint8_t first = 0;
    if (!ReadByte(first)) {
        return;
    }
    if (first == kSysEx || first == kSysExContinuation) {
        uint32_t length = 0;
        if (ReadVarLen(length)) {
            Skip(length);
        }
        return;
    }
    if (first == kMetaEvent) {
        uint8_t type = 0;
        uint32_t length = 0;
        if (!ReadByte(type) || !ReadVarLen(length)) {
            return;
        }
        if (type != kMetaTempo) {
            Skip(length);
            return;
        }
        uint8_t tempo[3];
        if (!ReadByte(tempo[0]) || !ReadByte(tempo[1]) || !ReadByte(tempo[2])) {
            return;
        }
        const int32_t microseconds = (int32_t(tempo[0]) << 16) | (int32_t(tempo[1]) << 8) | int32_t(tempo[2]);
        // A tempo of 0 would stop time (and divide by zero): ignored.
        if (microseconds > 0) {
            m_fileTempo = 60000000.0f / float(microseconds);
            if (m_tempoSource == 0) {
                m_microsecondsPerQuarter = microseconds;
            }
        }
        return;
    }

    uint8_t message[3] = {0, 0, 0};
    if (first >= 0x80) {
        message[0] = first;
        m_runningStatus = first;
        if (!ReadByte(message[1])) {
            return;
        }
    } else {
        message[0] = m_runningStatus;
        message[1] = first;
    }
    int32_t length = 2;
    if (HasSecondDataByte(message[0])) {
        if (!ReadByte(message[2])) {
            return;
        }
        length = 3;
    }
    if (m_pListener != nullptr) {
        m_pListener->OnSequenceEvent(message, length, 0);
    }
}

void MidiFilePlayer::EndOfTrack() {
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
    if (m_tempoSource == 1) {
        m_microsecondsPerQuarter = MicrosecondsPerQuarterOf(m_hostTempo);
    }
}

void MidiFilePlayer::SetTempoSource(int32_t source) {
    if (source != 0 && source != 1) {
        return;
    }
    m_tempoSource = source;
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

bool MidiFilePlayer::ReadVarLen(uint32_t& out) {
    out = 0;
    for (int i = 0; i < kMaxVarLenBytes; ++i) {
        uint8_t byte = 0;
        if (!ReadByte(byte)) {
            return false;
        }
        out = (out << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    // A fifth byte is not a Standard MIDI File number: the track is corrupt
    // from here on, so it ends here.
    m_position = static_cast<uint32_t>(m_track.size());
    return false;
}

bool MidiFilePlayer::Skip(uint32_t count) {
    if (count > m_track.size() - m_position) {
        m_position = static_cast<uint32_t>(m_track.size());
        return false;
    }
    m_position += count;
    return true;
}
