/*
 * Answers phrase queries straight from the catalogue tables and plays the selected phrase through
 * an owned, looping MidiFilePlayer whose events come back to OnSequenceEvent and go on into the
 * processor. Start, Stop and SelectPhraseNumber take a PluginLock around their sequencer changes.
 * Before any start, pitch bend, modulation, sustain and controller 208 are set back to rest so a
 * phrase does not inherit a bend or held pedal.
 */
#include "library/AuditionPlayer.h"

#include "library/AuditionPhrases.h"
#include "library/LibraryFolders.h"

namespace pelm::synth {

namespace {

constexpr int32_t kHostTempoSource = 1;
// MIDI status bytes for channel 1; the low nibble, the channel, is 0.
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kModulation = 1;
constexpr uint8_t kSustain = 64;
constexpr uint8_t kMomentarySwitchController = 208;

}  // namespace

// Holds the plug-in mutex for one UI-thread operation when the caller asked
// for the lock and a processor is there to take it.
class AuditionPlayer::PluginLock {
public:
    // Only a processor that was locked is stored, so the destructor unlocks exactly what the
    // constructor locked.
    PluginLock(AuditionMidiProcessor* processor, bool lock) : m_pProcessor(lock ? processor : nullptr) {
        if (m_pProcessor != nullptr) {
            m_pProcessor->LockAuditionMidi();
        }
    }
    ~PluginLock() {
        if (m_pProcessor != nullptr) {
            m_pProcessor->UnlockAuditionMidi();
        }
    }
    PluginLock(const PluginLock&) = delete;
    PluginLock& operator=(const PluginLock&) = delete;

private:
    AuditionMidiProcessor* m_pProcessor;
};

AuditionPlayer::AuditionPlayer() : m_pSequencer(std::make_unique<MidiFilePlayer>()) {
    m_pSequencer->SetLoop(true);
    m_pSequencer->SetListener(this);
    m_pSequencer->SetTempoSource(kHostTempoSource);
}

AuditionPlayer::~AuditionPlayer() {
    // Freed here, while this object still answers the sequencer's sound-off.
    m_pSequencer.reset();
}

void AuditionPlayer::OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t frame) {
    // At least a status and one data byte are needed; a two-byte message gets 0 as its third byte.
    if (m_pMidiProcessor == nullptr || !m_pMidiProcessor->IsAuditionMidiReady() || length < 2) {
        return;
    }
    m_pMidiProcessor->ReceiveAuditionMidi(bytes[0], bytes[1], length > 2 ? bytes[2] : 0, frame, false);
}

int32_t AuditionPlayer::GetPhraseCount(int32_t category) const {
    if (category < 0 || category >= kAuditionCategoryCount) {
        return 0;
    }
    return AuditionCategoryPhraseCounts[category];
}

int32_t AuditionPlayer::GetTotalPhraseCount() const {
    return kAuditionPhraseCount;
}

std::string AuditionPlayer::GetPhraseLabel(int32_t category, int32_t index) const {
    if (category < 0 || category >= kAuditionCategoryCount || index < 0 ||
        index >= AuditionCategoryPhraseCounts[category]) {
        return {};
    }
    // The flat tables are indexed by phrase number: category 1, index 3 gives 8 + 3 = 11, "11:
    // Pick".
    return AuditionPhraseLabels[FirstPhraseOfCategory(category) + index];
}

std::string AuditionPlayer::GetPhraseName(int32_t phrase) const {
    if (phrase < 0 || phrase >= kAuditionPhraseCount) {
        return "N/A";
    }
    return AuditionPhraseNames[phrase];
}

int32_t AuditionPlayer::GetCategoryCount() const {
    return kAuditionCategoryCount;
}

std::string AuditionPlayer::GetCategoryName(int32_t category) const {
    if (category < 0 || category >= kAuditionCategoryCount) {
        return {};
    }
    return AuditionCategoryNames[category];
}

void AuditionPlayer::Advance(uint32_t sampleCount) {
    m_pSequencer->Advance(sampleCount);
}

void AuditionPlayer::SetTempo(float beatsPerMinute) {
    m_pSequencer->SetHostTempo(beatsPerMinute);
}

void AuditionPlayer::SetSampleRate(float rate) {
    m_pSequencer->SetSampleRate(rate);
}

bool AuditionPlayer::IsPlaying() const {
    return m_pSequencer->IsPlaying();
}

void AuditionPlayer::GetCategoryAndIndex(int32_t& category, int32_t& index) const {
    int32_t rest = m_currentPhrase;
    int32_t c = 0;
    // The same walk as CategoryOfPhrase; m_currentPhrase is set only after a range check, so
    // phrase 58 gives category 7, index 0.
    while (c < kAuditionCategoryCount && rest >= AuditionCategoryPhraseCounts[c]) {
        rest -= AuditionCategoryPhraseCounts[c];
        ++c;
    }
    category = c;
    index = rest;
}

int32_t AuditionPlayer::GetDefaultCategory(int32_t typeId) {
    if (typeId == 12) {
        return 11;  // Drum/Perc plays the Drum/SE phrases
    }
    if (typeId >= 0 && typeId <= 11) {
        return typeId;  // Pad/Strings (5) is the Strings category
    }
    // Any other id, negative or above 12, falls back to category 5.
    return 5;
}

void AuditionPlayer::SendNeutralControls() {
    // Data bytes 0x00 then 0x40 form the 14-bit bend value 64 × 128 = 8192, the centre.
    m_pMidiProcessor->ReceiveAuditionMidi(kPitchBend, 0x00, 0x40, 0, false);
    m_pMidiProcessor->ReceiveAuditionMidi(kControlChange, kModulation, 0, 0, false);
    m_pMidiProcessor->ReceiveAuditionMidi(kControlChange, kSustain, 0, 0, false);
    m_pMidiProcessor->ReceiveAuditionMidi(kControlChange, kMomentarySwitchController, 0, 0, false);
}

void AuditionPlayer::Start(bool lock) {
    if (m_pMidiProcessor == nullptr) {
        return;
    }
    PluginLock pluginLock(m_pMidiProcessor, lock);
    // Sent under the same lock and before Start so the phrase's first note already sees neutral
    // controllers.
    SendNeutralControls();
    m_pSequencer->Start();
}

void AuditionPlayer::Stop(bool lock) {
    if (m_pMidiProcessor == nullptr) {
        return;
    }
    PluginLock pluginLock(m_pMidiProcessor, lock);
    // Checked after the lock is taken so the answer matches what the audio thread is playing.
    if (!m_pSequencer->IsPlaying()) {
        return;
    }
    m_pSequencer->Stop(false);
    m_pMidiProcessor->ResetAuditionMidi(false);
}

void AuditionPlayer::SelectPhrase(int32_t category, int32_t index, bool lock) {
    // Widened to 64 bits so a huge index cannot overflow; an out-of-range category adds 0 or 92
    // first, so category 0, index 9 and category -1, index 9 both give phrase 9.
    const int64_t phrase = int64_t(FirstPhraseOfCategory(category)) + int64_t(index);
    if (phrase < 0 || phrase >= kAuditionPhraseCount) {
        return;
    }
    SelectPhraseNumber(int32_t(phrase), lock);
}

void AuditionPlayer::SelectPhraseNumber(int32_t phrase, bool lock) {
    if (m_locked || phrase < 0 || phrase >= kAuditionPhraseCount) {
        return;
    }
    // The file is located before the lock is taken; the load itself sends
    // the old phrase's sound-off, so it runs under the lock.
    const std::string folder = GetPhraseFolder();
    // An unknown folder gives an empty path rather than a bare file name.
    const std::string path = folder.empty() ? std::string() : folder + "/" + AuditionPhraseTable[phrase];

    PluginLock pluginLock(m_pMidiProcessor, lock);
    const bool wasPlaying = m_pSequencer->IsPlaying();
    if (wasPlaying && m_pMidiProcessor != nullptr) {
        m_pSequencer->Stop(false);
        m_pMidiProcessor->ResetAuditionMidi(false);
    }
    // Recorded before Load, so the current phrase follows the selection even when the file fails
    // to load.
    m_currentPhrase = phrase;
    m_pSequencer->Load(path);
    if (wasPlaying && m_pMidiProcessor != nullptr) {
        SendNeutralControls();
        m_pSequencer->Start();
    }
}

FactoryAuditionPlayer::FactoryAuditionPlayer(const char* productFolderName)
    : m_productFolderName(productFolderName != nullptr ? productFolderName : "") {}

std::string FactoryAuditionPlayer::GetPhraseFolder() const {
    // The folder is <common maker folder>/<product>/MIDI, or empty when the common folder is
    // unknown.
    return library_folders::Join(library_folders::CommonMakerFolder(), {m_productFolderName.c_str(), "MIDI"});
}

}  // namespace pelm::synth
