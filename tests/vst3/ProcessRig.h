/*
 * Builds the ProcessData a VST3 host passes to process(), backed by vectors the rig owns, plus
 * helpers for process setup, note events and filtering probe logs. A test sets inputBuses and
 * outputBuses to channel counts, calls Prepare, adds parameter changes or events, then hands data
 * to the component. Prepare rebuilds all buffers, pointer arrays and data on each call, so a test
 * uses the data from its latest call. ClearMessages empties changes and events between blocks and
 * keeps the buffers.
 */
#pragma once
// One bridge instance with the buffers, parameter changes, events and
// context of a VST3 process call, for the processing tests.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Vst3Doubles.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace halvo::test {

struct ProcessRig {
    // Channels per host bus.
    std::vector<int> inputBuses;
    // By default there is one stereo output bus and no input bus.
    std::vector<int> outputBuses {2};
    std::vector<std::vector<std::vector<float>>> inputs;   // [bus][channel][sample]
    std::vector<std::vector<std::vector<float>>> outputs;
    // AudioBusBuffers point into these pointer arrays, which point into inputs and outputs. None
    // of them may be resized while data is in use.
    std::vector<std::vector<float*>> inputPointers, outputPointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers, outputBuffers;
    TestParameterChanges inputChanges, outputChanges;
    TestEventList events;
    // Prepare leaves data.processContext null. A test that needs timing sets it to &context
    // itself.
    Steinberg::Vst::ProcessContext context {};
    Steinberg::Vst::ProcessData data {};

    // Buffers of n samples: inputs filled with a ramp, outputs with a marker value.
    Steinberg::Vst::ProcessData& Prepare(Steinberg::int32 samples, float outputMarker = 9.0f)
    {
        auto makeBuses = [&](const std::vector<int>& counts, auto& storage, auto& pointers, auto& buffers, bool input) {
            storage.assign(counts.size(), {});
            pointers.assign(counts.size(), {});
            buffers.assign(counts.size(), Steinberg::Vst::AudioBusBuffers {});
            for (size_t b = 0; b < counts.size(); ++b) {
                // Each channel holds at least one sample even when samples is 0, so the channel
                // pointers always point to real storage.
                storage[b].assign(static_cast<size_t>(counts[b]), std::vector<float>(static_cast<size_t>(std::max(samples, 1))));
                for (size_t c = 0; c < storage[b].size(); ++c) {
                    for (size_t i = 0; i < storage[b][c].size(); ++i)
                        storage[b][c][i] = input ? 0.5f * static_cast<float>(c + 1) : outputMarker;
                    pointers[b].push_back(storage[b][c].data());
                }
                buffers[b].numChannels = counts[b];
                // Outputs start with every silence bit set, so a test can see whether the
                // processor cleared them.
                buffers[b].silenceFlags = input ? 0 : ~Steinberg::uint64(0);
                buffers[b].channelBuffers32 = pointers[b].data();
            }
        };
        makeBuses(inputBuses, inputs, inputPointers, inputBuffers, true);
        makeBuses(outputBuses, outputs, outputPointers, outputBuffers, false);
        // Resets data first, so every field not set below is zero.
        data = Steinberg::Vst::ProcessData {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = static_cast<Steinberg::int32>(inputBuffers.size());
        data.numOutputs = static_cast<Steinberg::int32>(outputBuffers.size());
        // A side with no buses gets a null array instead of a pointer into an empty vector.
        data.inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
        data.outputs = outputBuffers.empty() ? nullptr : outputBuffers.data();
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
        data.inputEvents = &events;
        data.processContext = nullptr;
        return data;
    }
    void ClearMessages()
    {
        inputChanges.clear();
        outputChanges.clear();
        events.events.clear();
    }
};

// The aggregate order is processMode, symbolicSampleSize, maxSamplesPerBlock, sampleRate.
inline Steinberg::Vst::ProcessSetup SetupFor(double rate, Steinberg::int32 maxBlock)
{
    return Steinberg::Vst::ProcessSetup {Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maxBlock, rate};
}

inline Steinberg::Vst::Event NoteOn(Steinberg::int32 offset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity)
{
    Steinberg::Vst::Event e {};
    e.type = Steinberg::Vst::Event::kNoteOnEvent;
    e.sampleOffset = offset;
    // The fields are channel, pitch, tuning 0, velocity, length 0 and noteId -1.
    e.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
    return e;
}

inline Steinberg::Vst::Event NoteOff(Steinberg::int32 offset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity)
{
    Steinberg::Vst::Event e {};
    e.type = Steinberg::Vst::Event::kNoteOffEvent;
    e.sampleOffset = offset;
    // The fields are channel, pitch, velocity, noteId -1 and tuning 0.
    e.noteOff = {channel, pitch, velocity, -1, 0.0f};
    return e;
}

// The lines of a probe log that start with one of the prefixes.
inline std::vector<std::string> LogLines(const std::string& log, std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on '\n'. A last line without a newline still counts, and a trailing newline adds no
    // empty line. For example, "a x\nb y\na z" with prefix "a" gives "a x" and "a z".
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
                break;
            }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace halvo::test
