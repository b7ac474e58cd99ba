#pragma once
// Lets the user hear a sound without a keyboard: plays one of 92 looping MIDI
// phrases through the plug-in itself. No thread: the browser starts, stops and
// selects phrases on the UI thread, the plug-in advances the player inside its
// audio block, and every message goes back into the plug-in through its
// AuditionMidiProcessor.
//
// Lock flag: true when the caller runs outside the plug-in's audio processing
// (the browser). The player then holds the plug-in mutex for the whole
// operation, so the sequencer never changes while the audio thread advances it,
// and makes its inner MIDI calls with lock false (the mutex is not recursive).
// False when the caller already holds the mutex (the plug-in's own program
// selection).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "library/MidiFilePlayer.h"
#include "library/LibraryProviders.h"

namespace pelm::synth {

class AuditionPlayer : public MidiFilePlayerListener {
public:
    AuditionPlayer();
    ~AuditionPlayer() override;
    AuditionPlayer(const AuditionPlayer&) = delete;
    AuditionPlayer& operator=(const AuditionPlayer&) = delete;

    // The sequencer's messages: dropped without a processor or before the
    // engine exists, else passed on unchanged with lock false.
    void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t frame) override;

    // 0 for a category outside 0..11.
    virtual int32_t GetPhraseCount(int32_t category) const;
    virtual int32_t GetTotalPhraseCount() const;
    // "" for a category outside 0..11 or an index outside the category.
    virtual std::string GetPhraseLabel(int32_t category, int32_t index) const;
    // "N/A" outside 0..91.
    virtual std::string GetPhraseName(int32_t phrase) const;
    virtual int32_t GetCategoryCount() const;
    // "" outside 0..11.
    virtual std::string GetCategoryName(int32_t category) const;
    virtual std::string GetPhraseFolder() const = 0;

    void SetMidiProcessor(AuditionMidiProcessor* processor) { m_pMidiProcessor = processor; }
    AuditionMidiProcessor* GetMidiProcessor() const { return m_pMidiProcessor; }

    // Audio thread, inside the plug-in's lock.
    void Advance(uint32_t sampleCount);
    void SetTempo(float beatsPerMinute);
    void SetSampleRate(float rate);

    bool IsPlaying() const;
    int32_t GetCurrentPhrase() const { return m_currentPhrase; }
    // The category of the current phrase and its index within it.
    void GetCategoryAndIndex(int32_t& category, int32_t& index) const;
    bool IsPhraseLocked() const { return m_locked; }
    void SetPhraseLocked(bool locked) { m_locked = locked; }
    // The phrase category that suits a sound type id.
    static int32_t GetDefaultCategory(int32_t typeId);

    // Neutral controls, then the phrase from its top (a phrase that failed to
    // load stays silent). Nothing without a processor.
    void Start(bool lock);
    // When playing: stops without the sequencer's own sound-off and resets the
    // plug-in's MIDI state.
    void Stop(bool lock);
    // Phrase number = the counts of the categories before category + index;
    // only the number is checked.
    void SelectPhrase(int32_t category, int32_t index, bool lock);
    // Ignored while locked or outside 0..91. Loads the phrase; a playing
    // phrase is reset and the new one starts at once.
    void SelectPhraseNumber(int32_t phrase, bool lock);

    // The owned sequencer, for inspection.
    const MidiFilePlayer& GetSequencer() const { return *m_pSequencer; }

private:
    class PluginLock;
    void SendNeutralControls();

    std::atomic<int32_t> m_currentPhrase{0};
    std::atomic<bool> m_locked{false};
    std::unique_ptr<MidiFilePlayer> m_pSequencer;
    AuditionMidiProcessor* m_pMidiProcessor = nullptr;
};

// The player of the product: its phrases lie in the common maker folder,
// then the product folder, then "MIDI".
class FactoryAuditionPlayer : public AuditionPlayer {
public:
    explicit FactoryAuditionPlayer(const char* productFolderName);
    std::string GetPhraseFolder() const override;

private:
    std::string m_productFolderName;
};

}  // namespace pelm::synth
