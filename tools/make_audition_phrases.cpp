// Writes the 92 audition phrases as Standard MIDI Files (format 0, 480 ticks
// per quarter): a track name, a tempo, one to four bars of notes that suit the
// phrase's category and name, every note-on matched by a note-off, and an end
// of track. The music is our own, written out here as rhythm strings and
// chord progressions.
//
// Usage: make_audition_phrases <output folder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/AuditionPhrases.h"

namespace {

// Builds each audition phrase in memory and writes it out as a one-track Standard MIDI File, one
// file per phrase number. main walks the phrase numbers, and PhraseOf sends each one to a builder
// for its category. Each builder makes a Phrase with a fixed bar count and tempo, then fills it
// through Line, Chords, Bass, Arpeggio, Pads and Sweep. These helpers turn rhythm strings or fixed
// steps into Phrase::Note and Phrase::Controller calls. Phrase keeps notes as intervals so that
// overlaps on one key are settled when each note is added. ToSmf then flattens the intervals into
// ordered on and off events with delta times.
constexpr uint32_t kDivision = 480;
// A bar is four quarters: a sixteenth is 120 ticks and a bar is 1920.
constexpr uint32_t kSixteenth = kDivision / 4;
constexpr uint32_t kBar = kDivision * 4;

// ---------------------------------------------------------------------------
// Events and file writing

struct Event {
    uint32_t tick;
    int order;  // at one tick: controllers, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
};

// Collects one loop's notes and controller changes. The length is fixed when the Phrase is built,
// and nothing can be placed at or past it. Notes stay as Held intervals until ToSmf, which lets
// Note cut or merge overlaps on the same key before any bytes exist.
class Phrase {
public:
    // Two bars give a length of 3840 ticks. bpm must be nonzero, because ToSmf divides by it.
    Phrase(uint32_t bars, uint32_t bpm) : m_length(bars * kBar), m_bpm(bpm) {}

    uint32_t Length() const { return m_length; }

    // A note that would pass the loop end is cut at the end; a note on a key
    // still sounding cuts the earlier one (or merges with one struck at the
    // same tick), so every on has its own off.
    void Note(uint32_t start, uint32_t length, int key, int velocity) {
        // A start at or past the loop end, or a key outside 0..127, is dropped without any error.
        if (start >= m_length || key < 0 || key > 127) {
            return;
        }
        // Forcing at least one tick keeps the off strictly after the on. For example, a note of
        // 240 ticks struck at 3800 in a 3840-tick phrase becomes 40 ticks long.
        length = std::max<uint32_t>(1, std::min(length, m_length - start));
        for (Held& held : m_held) {
            // Only notes on the same key that are still sounding at this start count, meaning
            // start falls in the half-open span from held.start to held.end. Notes that begin
            // later are left alone.
            if (held.key != key || held.end <= start || held.start > start) {
                continue;
            }
            if (held.start == start) {  // the same key struck twice at once: one note
                held.end = std::max(held.end, start + length);
                return;
            }
            // The earlier note now ends exactly where the new one starts. ToSmf puts offs before
            // ons at equal ticks, so the key is released and then struck again.
            held.end = start;
        }
        // Velocity is kept at 1 or more, because a note-on with velocity 0 means note-off in MIDI.
        m_held.push_back({key, start, start + length, std::clamp(velocity, 1, 127)});
    }

    // Control change on MIDI channel 1 (status 0xB0). The value is clamped to 0..127, and a tick
    // at or past the loop end is ignored.
    void Controller(uint32_t tick, int controller, int value) {
        if (tick < m_length) {
            m_events.push_back({tick, 0, {0xB0, uint8_t(controller), uint8_t(std::clamp(value, 0, 127))}});
        }
    }

    // Works on a copy, so calling it does not change the Phrase. Each Held becomes an on event and
    // an off event, all events are sorted, and the track name and tempo come first at tick 0. The
    // file header is built last, because it needs the finished track size.
    std::vector<uint8_t> ToSmf(const std::string& name) const {
        std::vector<Event> events = m_events;
        for (const Held& held : m_held) {
            // The order values 0, 1 and 2 put controllers first, then offs, then ons at any one
            // tick.
            events.push_back({held.start, 2, {0x90, uint8_t(held.key), uint8_t(held.velocity)}});
            events.push_back({held.end, 1, {0x80, uint8_t(held.key), 0}});
        }
        // stable_sort keeps insertion order among events with equal tick and order. For example, a
        // chord's note-ons come out in the order given by Keys.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });

        std::vector<uint8_t> track;
        // MIDI variable-length quantity: 7 bits per byte, most significant group first, with 0x80
        // set on every byte but the last. For example, 480 is 3*128+96, which is written as 0x83
        // 0x60. At most four bytes are used, which covers 28 bits.
        auto varLen = [&track](uint32_t value) {
            uint8_t bytes[4];
            int n = 0;
            do {
                bytes[n++] = uint8_t(value & 0x7F);
                value >>= 7;
            } while (value != 0 && n < 4);
            // The groups were stored least significant first, so they are emitted in reverse.
            while (n-- > 0) {
                track.push_back(uint8_t(bytes[n] | (n > 0 ? 0x80 : 0)));
            }
        };
        varLen(0);
        // Track-name meta event (FF 03) with a length prefix and the raw name bytes.
        track.insert(track.end(), {0xFF, 0x03});
        varLen(uint32_t(name.size()));
        track.insert(track.end(), name.begin(), name.end());
        // Tempo in microseconds per quarter, written as three big-endian bytes. For example, 120
        // bpm gives 500000, and 128 bpm gives 468750 after integer division.
        const uint32_t tempo = 60000000u / m_bpm;
        varLen(0);
        track.insert(track.end(), {0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});

        // The events are sorted, so each delta (tick minus now) is never negative.
        uint32_t now = 0;
        for (const Event& event : events) {
            varLen(event.tick - now);
            now = event.tick;
            track.insert(track.end(), event.bytes.begin(), event.bytes.end());
        }
        // The end of track is placed exactly at the loop length, even when the last event is
        // earlier. For example, a last off at 3800 in a 3840-tick phrase gives a delta of 40.
        varLen(m_length - now);
        track.insert(track.end(), {0xFF, 0x2F, 0x00});

        // Header chunk: length 6, format 0, one track, then the division as a big-endian 16-bit
        // value, followed by the MTrk tag. The track size comes next as four big-endian bytes.
        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                     uint8_t(kDivision >> 8), uint8_t(kDivision & 0xFF), 'M', 'T', 'r', 'k'};
        const uint32_t size = uint32_t(track.size());
        file.insert(file.end(), {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
        file.insert(file.end(), track.begin(), track.end());
        return file;
    }

private:
    // A note as a half-open tick interval on one key; end is where its note-off goes.
    struct Held {
        int key;
        uint32_t start;
        uint32_t end;
        int velocity;
    };
    uint32_t m_length;
    uint32_t m_bpm;
    std::vector<Held> m_held;
    std::vector<Event> m_events;
};

// ---------------------------------------------------------------------------
// Harmony

enum Quality { kMaj, kMin, kMaj7, kMin7, kDom7, kMin9, kSus4, kAdd9, kPower, kOctave };

// Semitone offsets above the root for each quality; 14 is a ninth above. Any value not listed gets
// a lone root.
std::vector<int> Intervals(Quality quality) {
    switch (quality) {
        case kMaj: return {0, 4, 7};
        case kMin: return {0, 3, 7};
        case kMaj7: return {0, 4, 7, 11};
        case kMin7: return {0, 3, 7, 10};
        case kDom7: return {0, 4, 7, 10};
        case kMin9: return {0, 3, 7, 10, 14};
        case kSus4: return {0, 5, 7};
        case kAdd9: return {0, 4, 7, 14};
        case kPower: return {0, 7, 12};
        case kOctave: return {0, 12};
    }
    return {0};
}

struct Chord {
    int root;  // MIDI key, C4 = 60
    Quality quality;
    // Adds root, interval and transpose in semitones. For example, {57, kMin}.Keys(12) gives 69,
    // 72 and 76.
    std::vector<int> Keys(int transpose = 0) const {
        std::vector<int> keys;
        for (int interval : Intervals(quality)) {
            keys.push_back(root + interval + transpose);
        }
        return keys;
    }
};

using Progression = std::vector<Chord>;  // one chord per bar, repeated as needed

// Chord roots are MIDI keys around C3; callers shift them with a transpose.
const Progression kMinorPop = {{57, kMin}, {53, kMaj}, {48, kMaj}, {55, kMaj}};       // Am F C G
const Progression kPop = {{48, kMaj}, {55, kMaj}, {57, kMin}, {53, kMaj}};            // C G Am F
const Progression kJazz = {{50, kMin7}, {55, kDom7}, {48, kMaj7}, {57, kDom7}};       // Dm7 G7 Cmaj7 A7
const Progression kMinorSeventh = {{48, kMin7}, {53, kMin7}, {46, kMaj7}, {51, kMaj7}};  // Cm7 Fm7 Bbmaj7 Ebmaj7
const Progression kDark = {{48, kMin}, {44, kMaj}, {46, kMaj}, {43, kMin}};           // Cm Ab Bb Gm
const Progression kSuspended = {{48, kSus4}, {48, kMaj}, {53, kAdd9}, {55, kSus4}};   // Csus4 C Fadd9 Gsus4
const Progression kStatic = {{48, kMin9}};                                            // Cm9
const Progression kPowerRiff = {{40, kPower}, {43, kPower}, {45, kPower}, {38, kPower}};  // E5 G5 A5 D5

// Cycles through the chords by bar number, so a one-chord progression covers every bar. A
// four-chord progression in a two-bar phrase only uses its first two chords. The progression must
// not be empty, since the modulo would divide by zero.
const Chord& ChordOfBar(const Progression& progression, uint32_t bar) {
    return progression[bar % progression.size()];
}

// ---------------------------------------------------------------------------
// Patterns. A rhythm is a string of sixteenths per bar, repeated to the
// phrase length: 'x' starts a note, '-' holds it, '.' is silence.

struct Hit {
    // start and length are in ticks, and bar is the zero-based bar that start falls in.
    uint32_t start;
    uint32_t length;
    int index;  // count of hits so far
    uint32_t bar;
};

// Walks every sixteenth of the phrase and reads the rhythm modulo its size, so a 16-character
// string repeats each bar. The rhythm must not be empty. Two bars give 32 steps.
std::vector<Hit> HitsOf(const std::string& rhythm, uint32_t phraseLength) {
    std::vector<Hit> hits;
    const uint32_t steps = phraseLength / kSixteenth;
    for (uint32_t step = 0; step < steps; ++step) {
        if (rhythm[step % rhythm.size()] != 'x') {
            continue;
        }
        uint32_t length = 1;
        // A hold runs over following '-' characters, even across the string's wrap, but stops at
        // the phrase end. A '-' after '.' or at the start of the rhythm is silence. For example,
        // "x---" gives 4 sixteenths, which is 480 ticks.
        while (step + length < steps && rhythm[(step + length) % rhythm.size()] == '-') {
            ++length;
        }
        hits.push_back({step * kSixteenth, length * kSixteenth, int(hits.size()), step * kSixteenth / kBar});
    }
    return hits;
}

// A single line: each hit takes the next key offset (cycled) above base.
// legato > 0 lets each note overlap the next by that many ticks (glides),
// legato < 0 shortens each note by that many ticks (detached).
void Line(Phrase& phrase, const std::string& rhythm, int base, const std::vector<int>& keys, int velocity,
          int legato = -30) {
    // Offsets cycle by the running hit count, so a melody longer than one bar's hits carries on
    // across bars rather than restarting each bar. For example, Lead 0 has 14 hits per bar and 17
    // offsets.
    for (const Hit& hit : HitsOf(rhythm, phrase.Length())) {
        // The length is worked out in 64 bits so that a negative legato cannot wrap. It is then
        // floored at 30 ticks: a sixteenth of 120 with legato -60 gives 60, and with legato -100
        // it would give 30.
        const int64_t length = int64_t(hit.length) + legato;
        // Hits that fall on a quarter beat get 12 more velocity; Note clamps the total to 127.
        const int accent = (hit.start % kDivision == 0) ? 12 : 0;
        phrase.Note(hit.start, uint32_t(std::max<int64_t>(30, length)), base + keys[size_t(hit.index) % keys.size()],
                    velocity + accent);
    }
}

// The bar's chord on every hit.
void Chords(Phrase& phrase, const std::string& rhythm, const Progression& progression, int transpose, int velocity,
            int gap = 20) {
    for (const Hit& hit : HitsOf(rhythm, phrase.Length())) {
        // The gap is only taken off hits longer than gap plus 30. For example, a sixteenth with
        // gap 80 becomes 40 ticks, but with gap 90 it is not longer than 120, so it keeps its full
        // 120 ticks.
        const uint32_t length = hit.length > uint32_t(gap) + 30 ? hit.length - uint32_t(gap) : hit.length;
        for (int key : ChordOfBar(progression, hit.bar).Keys(transpose)) {
            phrase.Note(hit.start, length, key, velocity);
        }
    }
}

// The bar chord's root on every hit, with an optional octave pattern.
void Bass(Phrase& phrase, const std::string& rhythm, const Progression& progression, int transpose,
          const std::vector<int>& offsets, int velocity, int legato = -20) {
    for (const Hit& hit : HitsOf(rhythm, phrase.Length())) {
        // The key is the bar chord's root plus transpose plus an offset, where the offset cycles
        // by hit count. For example, the offsets {7, 0} alternate between the fifth and the root.
        const int key = ChordOfBar(progression, hit.bar).root + transpose + offsets[size_t(hit.index) % offsets.size()];
        const int64_t length = int64_t(hit.length) + legato;
        phrase.Note(hit.start, uint32_t(std::max<int64_t>(30, length)), key, velocity);
    }
}

enum ArpOrder { kUp, kDown, kUpDown, kScatter };

// Steps through the bar chord over some octaves.
void Arpeggio(Phrase& phrase, uint32_t step, const Progression& progression, int transpose, int octaves,
              ArpOrder order, int velocity, uint32_t gate) {
    // Not driven by a rhythm: a note falls every step ticks, and index counts the steps across the
    // whole phrase.
    uint32_t index = 0;
    for (uint32_t tick = 0; tick < phrase.Length(); tick += step, ++index) {
        // The key list is rebuilt at every step from the current bar's chord, stacked lowest
        // octave first. Its size n can therefore change from bar to bar, for example between a
        // triad and an add9 chord.
        std::vector<int> keys;
        for (int octave = 0; octave < octaves; ++octave) {
            for (int key : ChordOfBar(progression, tick / kBar).Keys(transpose + 12 * octave)) {
                keys.push_back(key);
            }
        }
        const size_t n = keys.size();
        size_t position = 0;
        switch (order) {
            case kUp: position = index % n; break;
            case kDown: position = n - 1 - index % n; break;
            case kUpDown: {
                // An up-down cycle of 2n-2 visits each end only once. With n = 4, the positions
                // run 0 1 2 3 2 1 and then repeat.
                const size_t cycle = n > 1 ? 2 * n - 2 : 1;
                const size_t at = index % cycle;
                position = at < n ? at : cycle - at;
                break;
            }
            // With n = 8, indices 0 to 3 give positions 0, 7, 6 and 6. Repeated keys like these
            // are then cut or merged by Note when the gate outlasts the step.
            case kScatter: position = (index * 7 + index / 3) % n; break;
        }
        // Every fourth step gets 14 more velocity. gate is a fixed length, and when it is longer
        // than step, the notes overlap.
        phrase.Note(tick, gate, keys[position], velocity + ((index % 4) == 0 ? 14 : 0));
    }
}

// Sustained chords, one per bar (or the whole phrase for a single chord).
void Pads(Phrase& phrase, const Progression& progression, int transpose, int velocity) {
    // Only whole bars are counted. A one-chord progression holds through the whole phrase; for
    // example, 4 bars of kStatic give a single chord of 7640 ticks. Otherwise there is one chord
    // per bar, each ending 40 ticks before the next.
    const uint32_t bars = phrase.Length() / kBar;
    const uint32_t barsPerChord = progression.size() == 1 ? bars : 1;
    for (uint32_t bar = 0; bar < bars; bar += barsPerChord) {
        for (int key : ChordOfBar(progression, bar).Keys(transpose)) {
            phrase.Note(bar * kBar, barsPerChord * kBar - 40, key, velocity);
        }
    }
}

// A slow controller sweep over the whole phrase (filter or wheel movement).
void Sweep(Phrase& phrase, int controller, int from, int to) {
    // Steps linearly once per sixteenth and never quite reaches to. For example, over 2 bars from
    // 0 to 127 there are 32 steps, and the last value is 127*31/32, which is 123.
    const uint32_t steps = phrase.Length() / kSixteenth;
    for (uint32_t s = 0; s < steps; ++s) {
        phrase.Controller(s * kSixteenth, controller, from + int((to - from) * int64_t(s) / int64_t(steps)));
    }
    // Setting the controller back to from on the final tick makes a looping playback start the
    // next pass at the first value again.
    phrase.Controller(phrase.Length() - 1, controller, from);
}

// ---------------------------------------------------------------------------
// The phrases

const std::vector<int> kPentatonic = {0, 3, 5, 7, 10, 12, 15, 17};

// number is the index within the category. Each case fixes the bar count and tempo, and the
// default case takes the last index and any index beyond it. The other builders below follow the
// same pattern.
Phrase Lead(int number) {
    switch (number) {
        case 0: {  // Fast
            Phrase p(2, 140);
            Line(p, "xxxxxxxxxxxxx-x-", 60, {0, 3, 5, 7, 10, 12, 10, 7, 5, 3, 5, 7, 12, 15, 12, 10, 7}, 96);
            return p;
        }
        case 1: {  // Fat Sync
            Phrase p(2, 120);
            Line(p, "x--x--x-x---x-x-", 55, {0, 12, 10, 7, 5, 7, 3, 0}, 100);
            return p;
        }
        case 2: {  // Medium
            Phrase p(2, 110);
            Line(p, "x-x-x---x-x-x---", 60, {0, 3, 5, 7, 5, 3, 10, 7, 5, 0, 3, 0}, 92);
            return p;
        }
        case 3: {  // Raver
            Phrase p(2, 138);
            // Legato -60 cuts each sixteenth to 60 ticks, which sounds detached.
            Line(p, "x.xx.x.xx.x.x.x.", 60, {0, 12, 0, 12, 3, 15, 7, 19}, 110, -60);
            return p;
        }
        case 4: {  // Ribbon Head
            Phrase p(4, 100);
            // Legato 40 makes each held note overlap the next. Controller 1, the modulation wheel,
            // rises from 0 to about 90 across the four bars.
            Line(p, "x-------x---x---", 62, {0, 5, 3, 10, 7, 12, 10, 5}, 90, 40);
            Sweep(p, 1, 0, 90);
            return p;
        }
        case 5: {  // Seq.Porta
            Phrase p(2, 128);
            // Each sixteenth overlaps the next by 30 ticks. The keys differ, so both notes sound
            // briefly.
            Line(p, "xxxxxxxxxxxxxxxx", 48, {0, 12, 3, 15, 7, 19, 10, 22}, 98, 30);
            return p;
        }
        case 6: {  // Smooth
            Phrase p(4, 90);
            Line(p, "x-------x-------", 60, {7, 5, 3, 0, 3, 5, 10, 7}, 84, 30);
            return p;
        }
        default: {  // Syncro
            Phrase p(2, 118);
            Line(p, "x..x..x..x..x.x.", 60, {0, 7, 12, 10, 7, 15, 12, 5}, 104);
            return p;
        }
    }
}

Phrase BassPhrase(int index) {
    switch (index) {
        case 0: {  // Fast Arp
            Phrase p(2, 128);
            // Two octaves of the minor-pop chords an octave down. The gate of 100 leaves 20 ticks
            // between steps.
            Arpeggio(p, kSixteenth, kMinorPop, -12, 2, kUp, 96, kSixteenth - 20);
            return p;
        }
        case 1: {  // Nasty
            Phrase p(2, 120);
            // The 8 offsets cycle over 10 hits per bar, so the octave jumps land in different
            // places in each bar.
            Bass(p, "x.xx.x.xx.x.xxx.", kDark, -12, {0, 0, 12, 0, 3, 0, 12, 10}, 112);
            return p;
        }
        case 2: {  // Organ
            Phrase p(2, 105);
            Bass(p, "x---x---x---x-x-", kJazz, -12, {0, 7, 12, 7, 0, 10}, 90, -10);
            return p;
        }
        case 3: {  // Pick
            Phrase p(2, 112);
            Bass(p, "x-x-x-x-x-x-x-x-", kPop, -12, {0}, 96, -40);
            return p;
        }
        case 4: {  // Rock
            Phrase p(2, 126);
            Bass(p, "xxxxxxxxxxxxxxxx", kPowerRiff, 0, {0}, 104, -30);
            return p;
        }
        case 5: {  // Salsa
            Phrase p(2, 100);
            // The rhythm starts with silence. The first hit is at the fourth sixteenth and lasts
            // three sixteenths.
            Bass(p, "...x--x....x--x.", kJazz, -12, {7, 0}, 100);
            return p;
        }
        case 6: {  // Simple
            Phrase p(2, 110);
            Bass(p, "x---x---x---x---", kPop, -12, {0}, 96);
            return p;
        }
        case 7: {  // Slap Disco
            Phrase p(2, 120);
            Bass(p, "x.x.x.x.x.x.x.x.", kMinorPop, -12, {0, 12}, 108, -40);
            return p;
        }
        default: {  // Super Slap
            Phrase p(2, 104);
            Bass(p, "x.xxx..xx.x.x.xx", kMinorSeventh, -12, {0, 12, 10, 12, 0, 7, 12, 3}, 112, -40);
            return p;
        }
    }
}

Phrase FastSynth(int index) {
    switch (index) {
        case 0: {  // Bass & Chord
            Phrase p(2, 118);
            Bass(p, "x---x---x---x---", kPop, -12, {0}, 100);
            // The bass sits an octave below the progression and the chords an octave above, so
            // their keys never coincide.
            Chords(p, "..x...x...x...x.", kPop, 12, 88);
            return p;
        }
        case 1: {  // Digital
            Phrase p(2, 126);
            // With gap 60, each 120-tick hit becomes a 60-tick stab.
            Chords(p, "x.x.x.x.x.x.x.x.", kSuspended, 12, 90, 60);
            return p;
        }
        case 2: {  // Dirty
            Phrase p(2, 122);
            Chords(p, "x..x..x.x..x..x.", kPowerRiff, 12, 110);
            return p;
        }
        case 3: {  // Ice
            Phrase p(2, 124);
            // A single octave of a seventh chord gives n = 4, so the up-down cycle is 6 steps.
            Arpeggio(p, kSixteenth, kMinorSeventh, 24, 1, kUpDown, 88, kSixteenth - 30);
            return p;
        }
        case 4: {  // Jazzy
            Phrase p(2, 112);
            Chords(p, "x--x--x-...x-x..", kJazz, 12, 92);
            return p;
        }
        case 5: {  // Pop
            Phrase p(2, 120);
            Chords(p, "x-x-x-x-x-x-x-x-", kPop, 12, 94, 40);
            return p;
        }
        case 6: {  // Power
            Phrase p(2, 128);
            Chords(p, "x---x---x-x-x---", kPowerRiff, 12, 112);
            return p;
        }
        case 7: {  // Rez.Sweep
            Phrase p(4, 126);
            Chords(p, "x.x.x.x.x.x.x.x.", kDark, 12, 96, 60);
            Sweep(p, 1, 0, 127);
            return p;
        }
        case 8: {  // Stabber
            Phrase p(2, 130);
            // Gap 80 shortens each single-sixteenth hit to 40 ticks.
            Chords(p, "x..x..x...x..x..", kMinorPop, 12, 110, 80);
            return p;
        }
        default: {  // Sweeper
            Phrase p(4, 124);
            Chords(p, "x-------x-------", kSuspended, 12, 96);
            Sweep(p, 1, 127, 0);
            return p;
        }
    }
}

Phrase SlowSynth(int index) {
    switch (index) {
        case 0: {  // Antartic
            Phrase p(4, 80);
            Pads(p, kMinorSeventh, 12, 76);
            return p;
        }
        case 1: {  // Brass Pad
            Phrase p(4, 90);
            Chords(p, "x-------x-------", kPop, 12, 92);
            return p;
        }
        case 2: {  // Goliath
            Phrase p(4, 76);
            Pads(p, kPowerRiff, 0, 100);
            return p;
        }
        case 3: {  // Harmonic
            Phrase p(4, 84);
            Pads(p, kSuspended, 12, 80);
            // Legato 0 keeps the full 960-tick half notes. Each one starts on a beat and so is
            // accented.
            Line(p, "x-------x-------", 72, {7, 14, 12, 19}, 70, 0);
            return p;
        }
        case 4: {  // Intro Loop
            Phrase p(4, 96);
            Pads(p, kMinorPop, 12, 78);
            // The arpeggio sits an octave above the pads, so it does not share their keys.
            Arpeggio(p, kDivision / 2, kMinorPop, 24, 1, kUp, 64, kDivision / 2 - 40);
            return p;
        }
        case 5: {  // Meditate
            Phrase p(4, 70);
            Pads(p, kStatic, 12, 70);
            return p;
        }
        case 6: {  // Rez.Down
            Phrase p(4, 88);
            Pads(p, kDark, 12, 84);
            Sweep(p, 1, 127, 0);
            return p;
        }
        case 7: {  // Slow Chord
            Phrase p(4, 80);
            // With gap 0, each one-bar hit keeps its full 1920 ticks.
            Chords(p, "x---------------", kJazz, 12, 84, 0);
            return p;
        }
        case 8: {  // Sweep
            Phrase p(4, 90);
            Pads(p, kSuspended, 12, 82);
            Sweep(p, 1, 0, 127);
            return p;
        }
        default: {  // Tsunami
            Phrase p(4, 72);
            Pads(p, kMinorSeventh, 0, 96);
            // Two layers of the same chords, two octaves apart, with the upper one softer.
            Pads(p, kMinorSeventh, 24, 70);
            return p;
        }
    }
}

Phrase Motion(int index) {
    switch (index) {
        case 0: {  // Filter Gate
            Phrase p(2, 120);
            Chords(p, "x.x.xx.x.xx.x.x.", kStatic, 12, 96, 60);
            return p;
        }
        case 1: {  // Fugue
            Phrase p(4, 96);
            // Two lines: eighths from 60 upward and quarters from 48 downward. Their key ranges do
            // not meet, so neither cuts the other.
            Line(p, "x-x-x-x-x-x-x-x-", 60, {0, 7, 3, 8, 7, 5, 3, 2, 0, 3, 7, 12, 11, 7, 8, 5}, 86);
            Line(p, "x---x---x---x---", 48, {0, -5, -4, -5, 0, 3, -2, -5}, 80);
            return p;
        }
        case 2: {  // Life
            Phrase p(4, 100);
            Pads(p, kPop, 12, 74);
            Line(p, "x--x--x-x--x--x-", 72, {0, 4, 7, 12, 7, 4}, 70);
            return p;
        }
        case 3: {  // Ocean
            Phrase p(4, 76);
            Pads(p, kSuspended, 12, 78);
            Sweep(p, 1, 20, 100);
            return p;
        }
        case 4: {  // OXYGEN
            Phrase p(4, 118);
            // A gate of 240 on 120-tick steps lets each note ring under the next. Two octaves of
            // triads give n = 6 and an up-down cycle of 10.
            Arpeggio(p, kSixteenth, kMinorPop, 12, 2, kUpDown, 84, kSixteenth * 2);
            return p;
        }
        case 5: {  // Rezonator
            Phrase p(2, 124);
            // The repeated key 36 is shortened by 40 ticks, so each strike ends before the next
            // one starts.
            Line(p, "xxxxxxxxxxxxxxxx", 36, {0, 0, 12, 0, 10, 0, 7, 12}, 100, -40);
            Sweep(p, 1, 0, 127);
            return p;
        }
        case 6: {  // Ribbon
            Phrase p(4, 92);
            Line(p, "x-------x-------", 60, {0, 7, 5, 12}, 86, 60);
            Sweep(p, 1, 0, 127);
            return p;
        }
        case 7: {  // Solar
            Phrase p(4, 104);
            Pads(p, kMinorSeventh, 12, 76);
            Arpeggio(p, kDivision / 2, kMinorSeventh, 24, 1, kUpDown, 66, kDivision / 2);
            return p;
        }
        case 8: {  // Spectrum
            Phrase p(4, 110);
            // A gate of 360 on 120-tick steps overlaps three notes. Where kScatter repeats a
            // position, the later note cuts the earlier one.
            Arpeggio(p, kSixteenth, kJazz, 12, 2, kScatter, 82, kSixteenth * 3);
            return p;
        }
        default: {  // Station
            Phrase p(2, 116);
            Chords(p, "x-x-.x-x-.x-x-x.", kDark, 12, 88, 40);
            return p;
        }
    }
}

Phrase Strings(int index) {
    switch (index) {
        case 0: {  // Big
            Phrase p(4, 80);
            Pads(p, kPop, 12, 96);
            // The same chords in two octaves, with the upper octave louder.
            Pads(p, kPop, 0, 80);
            return p;
        }
        case 1: {  // Fresh Breath
            Phrase p(4, 88);
            Pads(p, kSuspended, 12, 78);
            return p;
        }
        case 2: {  // Grand
            Phrase p(4, 76);
            Pads(p, kMinorPop, 12, 92);
            Line(p, "x-------x-------", 76, {0, -1, 4, 2, 0, -3, -1, 2}, 84, 0);
            return p;
        }
        case 3: {  // Oooh
            Phrase p(4, 72);
            Pads(p, kStatic, 12, 72);
            return p;
        }
        case 4: {  // Quartet
            Phrase p(4, 84);
            // Four voices. The top line has 16 offsets on quarters, which over 4 bars makes 16
            // hits, so the tune plays exactly once. Each lower line has 8 half notes matching its
            // 8 offsets.
            Line(p, "x---x---x---x---", 72, {7, 5, 4, 2, 4, 5, 7, 9, 7, 5, 4, 2, 0, 2, 4, 0}, 84, -10);
            Line(p, "x-------x-------", 64, {0, 2, 0, -1, -3, -1, 0, -1}, 78, -10);
            Line(p, "x-------x-------", 55, {0, -1, 2, 0, 0, -2, -3, -5}, 76, -10);
            Line(p, "x-------x-------", 48, {0, -5, -3, -5, -7, -5, -3, -5}, 80, -10);
            return p;
        }
        default: {  // Slow
            Phrase p(4, 64);
            Pads(p, kMinorSeventh, 12, 80);
            return p;
        }
    }
}

Phrase BellDecay(int index) {
    switch (index) {
        case 0: {  // Dream
            Phrase p(4, 84);
            Line(p, "x--x--x-x--x--x-", 72, {0, 7, 12, 14, 16, 14, 12, 7}, 76, 60);
            return p;
        }
        case 1: {  // Ensemble
            Phrase p(4, 96);
            Chords(p, "x-----x-----x---", kSuspended, 24, 80);
            return p;
        }
        case 2: {  // Future
            Phrase p(2, 110);
            Line(p, "x..x..x..x..x...", 74, {0, 5, 10, 3, 12, 7}, 90);
            return p;
        }
        case 3: {  // Kalimba
            Phrase p(2, 104);
            // 9 hits per bar against 8 pentatonic offsets, so the melody shifts by one note in
            // each bar.
            Line(p, "x.x.xx.x.x.xx.x.", 72, kPentatonic, 94, -60);
            return p;
        }
        default: {  // Music Box
            Phrase p(4, 96);
            Line(p, "x-x-x-x-x---x---", 84, {0, 4, 7, 12, 11, 7, 9, 7, 5, 4, 2, 0}, 86);
            return p;
        }
    }
}

Phrase ArpSeq(int index) {
    switch (index) {
        case 0: {  // Arpeggio
            Phrase p(4, 124);
            Arpeggio(p, kSixteenth, kMinorPop, 12, 2, kUp, 90, kSixteenth - 20);
            return p;
        }
        case 1: {  // Chord Hold 1: Cmaj7
            Phrase p(2, 120);
            // A one-chord progression makes Pads hold it for the whole phrase: 3840 minus 40 gives
            // 3800 ticks.
            Pads(p, {{60, kMaj7}}, 0, 96);
            return p;
        }
        case 2: {  // Chord Hold 2: Cm7(9)
            Phrase p(2, 120);
            Pads(p, {{60, kMin9}}, 0, 96);
            return p;
        }
        case 3: {  // Chord Hold 3: Cm7
            Phrase p(2, 120);
            Pads(p, {{60, kMin7}}, 0, 96);
            return p;
        }
        case 4: {  // Octave
            Phrase p(2, 126);
            // kOctave gives two keys per chord, so kUp alternates between the root and its octave.
            Arpeggio(p, kSixteenth, {{48, kOctave}, {48, kOctave}, {46, kOctave}, {51, kOctave}}, 0, 1, kUp, 96,
                     kSixteenth - 20);
            return p;
        }
        case 5: {  // UpDownSlow
            Phrase p(4, 96);
            Arpeggio(p, kDivision / 2, kJazz, 12, 2, kUpDown, 86, kDivision / 2 - 30);
            return p;
        }
        default: {  // Wild Arp
            Phrase p(2, 136);
            // Three octaves of triads give 9 keys to scatter over.
            Arpeggio(p, kSixteenth, kDark, 12, 3, kScatter, 94, kSixteenth - 10);
            return p;
        }
    }
}

Phrase HitChord(int index) {
    switch (index) {
        case 0: {  // Jungle
            Phrase p(2, 160);
            Chords(p, "x..x..x...x.x...", kMinorSeventh, 12, 104, 60);
            return p;
        }
        case 1: {  // Percussive
            Phrase p(2, 118);
            Chords(p, "x.xx.x.xx.x.x.x.", kSuspended, 12, 100, 80);
            return p;
        }
        case 2: {  // SimpleShot
            Phrase p(2, 110);
            // One hit per bar, lasting one sixteenth. Gap 0 keeps its 120 ticks.
            Chords(p, "x...............", kMinorPop, 12, 110, 0);
            return p;
        }
        default: {  // Stacc
            Phrase p(2, 120);
            // The hits are not longer than gap plus 30 (120), so the gap of 90 is not applied.
            Chords(p, "x.x.x.x.x.x.x.x.", kPop, 12, 96, 90);
            return p;
        }
    }
}

Phrase KeyPluck(int index) {
    switch (index) {
        case 0: {  // Ballad
            Phrase p(4, 72);
            Chords(p, "x-------x-------", kPop, 12, 78);
            Line(p, "x---x---x-x-x---", 72, {4, 7, 9, 7, 4, 2, 0, 2}, 82, -10);
            return p;
        }
        case 1: {  // Clean Chord
            Phrase p(2, 100);
            Chords(p, "x--x--x-x--x--x-", kSuspended, 12, 88);
            return p;
        }
        case 2: {  // Dark Warm
            Phrase p(4, 84);
            Chords(p, "x---x---x---x---", kDark, 12, 80);
            return p;
        }
        case 3: {  // Dist.Organ
            Phrase p(2, 112);
            Chords(p, "x-------x---x---", kPowerRiff, 24, 104);
            return p;
        }
        case 4: {  // Full Draw
            Phrase p(4, 96);
            Pads(p, kJazz, 12, 90);
            return p;
        }
        case 5: {  // Funky Clav
            Phrase p(2, 104);
            // The two-chord progression alternates between its chords bar by bar.
            Chords(p, "x.xx.x.xx.x..xx.", {{48, kDom7}, {53, kDom7}}, 12, 100, 80);
            return p;
        }
        case 6: {  // Harmony
            Phrase p(4, 88);
            Chords(p, "x---x---x---x---", kJazz, 12, 84);
            Line(p, "x---x---x---x---", 76, {0, 2, 4, 5, 4, 2, 0, -1}, 80, -10);
            return p;
        }
        case 7: {  // Perc
            Phrase p(2, 116);
            // Legato -80 leaves 40-tick plucks, just above the 30-tick floor.
            Line(p, "x.xx.x.xx.x.x.x.", 60, {0, 7, 12, 7, 3, 10, 12, 5}, 100, -80);
            return p;
        }
        case 8: {  // R&B Ballad
            Phrase p(4, 68);
            Chords(p, "x-----x-x-------", kMinorSeventh, 12, 80);
            return p;
        }
        case 9: {  // Super Grand
            Phrase p(4, 92);
            Chords(p, "x---x---x---x---", kPop, 12, 96);
            Bass(p, "x-------x-------", kPop, -12, {0}, 90);
            return p;
        }
        case 10: {  // Landscape
            Phrase p(4, 84);
            // A gate of 960 on 240-tick steps lets four notes ring together. n is 6 on the triad
            // bars and 8 on the add9 bar, while index runs on across bars.
            Arpeggio(p, kDivision / 2, kSuspended, 12, 2, kUpDown, 80, kDivision);
            return p;
        }
        default: {  // Vox
            Phrase p(4, 80);
            Pads(p, kMinorPop, 12, 84);
            return p;
        }
    }
}

Phrase BrassPhrase(int index) {
    switch (index) {
        case 0: {  // Bari Funk
            Phrase p(2, 100);
            Line(p, "x.xx..x.x..x.x..", 48, {0, 3, 5, 7, 5, 3, 0, -2}, 104, -40);
            return p;
        }
        case 1: {  // Burnin
            Phrase p(2, 132);
            // The last hit holds 8 sixteenths. The gap of 40 leaves 920 ticks.
            Chords(p, "x..x..x.x-------", {{60, kDom7}, {65, kDom7}}, 0, 108, 40);
            return p;
        }
        case 2: {  // French Horn
            Phrase p(4, 76);
            Line(p, "x-----x-x-------", 55, {0, 5, 7, 12, 7, 5}, 84, 0);
            return p;
        }
        case 3: {  // Funky
            Phrase p(2, 108);
            Chords(p, "x..x.x...x.x.x..", kJazz, 12, 102, 60);
            return p;
        }
        case 4: {  // Slow Grand
            Phrase p(4, 70);
            Pads(p, kMinorPop, 12, 92);
            return p;
        }
        default: {  // Tenor Growl
            Phrase p(2, 96);
            Line(p, "x--x.x--x---x.x-", 55, {0, 3, 5, 6, 7, 10, 7, 5}, 110, 0);
            return p;
        }
    }
}

Phrase DrumSe(int index) {
    switch (index) {
        case 0: {  // C2 Fourth: C2 on every quarter
            Phrase p(1, 120);
            // A one-bar phrase with four quarter-beat strikes of key 36.
            Line(p, "x---x---x---x---", 36, {0}, 110, -60);
            return p;
        }
        case 1: {  // C1 Long
            Phrase p(2, 120);
            // A single note on key 24 that ends 40 ticks before the two-bar loop ends.
            p.Note(0, p.Length() - 40, 24, 110);
            return p;
        }
        case 2: {  // C6 Long
            Phrase p(2, 120);
            p.Note(0, p.Length() - 40, 84, 110);
            return p;
        }
        case 3: {  // Loopiteria: kick, snare and hat keys of a drum-style sound
            Phrase p(2, 124);
            // Three lines on separate keys (36, 38 and 42), so none of them cuts another.
            Line(p, "x.....x...x.....", 36, {0}, 112, -60);
            Line(p, "....x.......x...", 38, {0}, 104, -60);
            Line(p, "x.x.x.x.x.x.x.xx", 42, {0}, 80, -80);
            return p;
        }
        default: {  // Reverse: long notes that swell in velocity
            Phrase p(4, 96);
            // Each bar moves the key up 5 semitones, and each beat raises the velocity: 40, 65, 90
            // and then 115.
            for (uint32_t bar = 0; bar < 4; ++bar) {
                for (uint32_t beat = 0; beat < 4; ++beat) {
                    p.Note(bar * kBar + beat * kDivision, kDivision - 30, 48 + int(bar) * 5,
                           40 + int(beat) * 25);
                }
            }
            return p;
        }
    }
}

// The category and its first phrase number come from the library. index is the offset within the
// category. Categories 11 and up all go to DrumSe.
Phrase PhraseOf(int32_t number) {
    const int32_t category = pelm::synth::CategoryOfPhrase(number);
    const int index = number - pelm::synth::FirstPhraseOfCategory(category);
    switch (category) {
        case 0: return Lead(index);
        case 1: return BassPhrase(index);
        case 2: return FastSynth(index);
        case 3: return SlowSynth(index);
        case 4: return Motion(index);
        case 5: return Strings(index);
        case 6: return BellDecay(index);
        case 7: return ArpSeq(index);
        case 8: return HitChord(index);
        case 9: return KeyPluck(index);
        case 10: return BrassPhrase(index);
        default: return DrumSe(index);
    }
}

}  // namespace

// Exits with 2 on wrong usage and 1 on a folder or file error. Writing stops at the first file
// that fails, and files already written stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // create_directories succeeds without error when the folder already exists.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (int32_t number = 0; number < pelm::synth::kAuditionPhraseCount; ++number) {
        // The track name comes from AuditionPhraseNames and the file name from
        // AuditionPhraseTable, both indexed by the same phrase number.
        const std::vector<uint8_t> bytes = PhraseOf(number).ToSmf(pelm::synth::AuditionPhraseNames[number]);
        const std::filesystem::path path = folder / pelm::synth::AuditionPhraseTable[number];
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // fclose's result is checked as well as fwrite's, because buffered data is only flushed at
        // close.
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
