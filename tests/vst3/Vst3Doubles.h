/*
 * Host-side doubles the tests hand to the bridge: a component handler that logs its callbacks as
 * text, parameter changes with value queues, an event list, and a byte stream whose seek, read and
 * write can be made to fail. The shared FUnknown macro answers only FUnknown and the one named
 * interface, and addRef and release return 1 without counting, so nothing is ever freed through
 * release and each object must outlive its use. TestParameterChanges owns its queues, while
 * events, points and bytes are public vectors that tests fill and inspect directly.
 */
#pragma once
// Test doubles of the host side: a component handler that records edits,
// parameter changes with their value queues, an event list, and streams that
// fail where a test wants them to.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace halvo::test {

// FUnknown for doubles that live on the test's stack.
#define HALVO_STACK_FUNKNOWN(Interface)                                                                   \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override          \
    {                                                                                                     \
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||                        \
            Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid)) {                                  \
            *obj = static_cast<Interface*>(this);                                                         \
            return Steinberg::kResultOk;                                                                  \
        }                                                                                                 \
        *obj = nullptr;                                                                                   \
        return Steinberg::kNoInterface;                                                                   \
    }                                                                                                     \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                                          \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

// Each callback is stored as one text line in call order. For example, beginEdit(3),
// performEdit(3, 0.25) and endEdit(3) give "begin 3", "perform 3 0.25" and "end 3". Every callback
// returns kResultOk.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler {
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        Record("begin " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        char text[64];
        // %g prints the shortest form, so 1.0 is logged as "1" and 0.25 as "0.25".
        std::snprintf(text, sizeof text, "perform %u %g", id, value);
        Record(text);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        Record("end " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        Record("restart " + std::to_string(flags));
        return Steinberg::kResultOk;
    }
    HALVO_STACK_FUNKNOWN(Steinberg::Vst::IComponentHandler)

    std::vector<std::string> edits()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_edits;
    }

private:
    void Record(const std::string& edit)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_edits.push_back(edit);
    }
    // The mutex guards m_edits for both Record and edits().
    std::mutex m_mutex;
    std::vector<std::string> m_edits;
};

// Points stay in the order they were added, with no sorting or merging by offset.
class TestParamValueQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    explicit TestParamValueQueue(Steinberg::Vst::ParamID id) : m_id(id) {}
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        // An out-of-range index leaves both outputs untouched.
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        sampleOffset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        // The new point's index is the count before the append, so the first point gets 0.
        index = getPointCount();
        points.emplace_back(sampleOffset, value);
        return Steinberg::kResultOk;
    }
    HALVO_STACK_FUNKNOWN(Steinberg::Vst::IParamValueQueue)

    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;

private:
    Steinberg::Vst::ParamID m_id;
};

class TestParameterChanges : public Steinberg::Vst::IParameterChanges {
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(m_queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? m_queues[static_cast<size_t>(index)].get() : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override
    {
        // An ID that already has a queue gets that same queue back, so each parameter ID has at
        // most one queue. Its index is its place in insertion order.
        for (size_t i = 0; i < m_queues.size(); ++i)
            if (m_queues[i]->getParameterId() == id) {
                index = static_cast<Steinberg::int32>(i);
                return m_queues[i].get();
            }
        index = getParameterCount();
        // unique_ptr keeps each queue at a fixed address as the vector grows, so the handed-out
        // pointers stay valid until clear().
        m_queues.push_back(std::make_unique<TestParamValueQueue>(id));
        return m_queues.back().get();
    }
    HALVO_STACK_FUNKNOWN(Steinberg::Vst::IParameterChanges)

    void add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, Steinberg::Vst::ParamValue value)
    {
        // index first receives the queue index and is then overwritten by the point index. For
        // example, add(5, 0, 0.5) then add(5, 32, 1.0) give one queue for ID 5 with points at
        // offsets 0 and 32.
        Steinberg::int32 index = 0;
        addParameterData(id, index)->addPoint(offset, value, index);
    }
    TestParamValueQueue* find(Steinberg::Vst::ParamID id)
    {
        // Returns nullptr when no queue has this ID.
        for (auto& queue : m_queues)
            if (queue->getParameterId() == id)
                return queue.get();
        return nullptr;
    }
    // Destroys every queue, so pointers from getParameterData, addParameterData or find are no
    // longer valid afterwards.
    void clear() { m_queues.clear(); }

private:
    std::vector<std::unique_ptr<TestParamValueQueue>> m_queues;
};

class TestEventList : public Steinberg::Vst::IEventList {
public:
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;
        // The event is copied out by value. addEvent and add below both append to the end.
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        events.push_back(e);
        return Steinberg::kResultOk;
    }
    void add(const Steinberg::Vst::Event& e) { events.push_back(e); }
    HALVO_STACK_FUNKNOWN(Steinberg::Vst::IEventList)

    std::vector<Steinberg::Vst::Event> events;
};

// A stream over bytes that can refuse to seek, cut its reads short, or fail.
class TestStream : public Steinberg::IBStream {
public:
    TestStream() = default;
    explicit TestStream(std::vector<Steinberg::uint8> content) : bytes(std::move(content)) {}
    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // A failed read is still counted.
        ++reads;
        if (failReads)
            return Steinberg::kResultFalse;
        // Reads are short at the end and return 0 bytes past the end, both with kResultOk. For
        // example, 10 bytes at position 8 with a request for 4 copies 2 and leaves position at 10.
        // A negative numBytes reads nothing.
        size_t available = bytes.size() > position ? bytes.size() - position : 0;
        size_t count = std::min<size_t>(available, numBytes > 0 ? static_cast<size_t>(numBytes) : 0);
        if (count)
            std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead)
            *numBytesRead = static_cast<Steinberg::int32>(count);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override
    {
        // Writes always append at the end, whatever the position is, and refused writes are not
        // counted.
        if (failWrites || numBytes < 0)
            return Steinberg::kResultFalse;
        ++writes;
        auto* data = static_cast<Steinberg::uint8*>(buffer);
        bytes.insert(bytes.end(), data, data + numBytes);
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // Only absolute seeks are accepted. The position may be set past the end, where reads then
        // return 0 bytes.
        if (failSeek || mode != kIBSeekSet || pos < 0)
            return Steinberg::kResultFalse;
        position = static_cast<size_t>(pos);
        if (result)
            *result = pos;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        // tell succeeds even when failSeek is set.
        if (pos)
            *pos = static_cast<Steinberg::int64>(position);
        return Steinberg::kResultOk;
    }
    HALVO_STACK_FUNKNOWN(Steinberg::IBStream)

    std::vector<Steinberg::uint8> bytes;
    // The read position only. It moves on reads and seeks, and write does not move it.
    size_t position = 0;
    bool failSeek = false;
    bool failReads = false;
    bool failWrites = false;
    // reads counts every read call, failed ones included. writes counts only accepted writes.
    int reads = 0;
    int writes = 0;
};

}  // namespace halvo::test
