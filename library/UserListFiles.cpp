#include "library/UserListFiles.h"

#include <juce_core/juce_core.h>

#include <cmath>

#include "platform/AtomicFile.h"

namespace pelm::synth {

namespace {

constexpr int32_t kSlotCount = 128;

juce::File FileAt(const std::string& path) {
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// An integer, or a number with no fraction, inside 0..127.
bool ReadSlotIndex(const juce::var& value, int32_t& slot) {
    double number = 0.0;
    if (value.isInt() || value.isInt64()) {
        number = double(static_cast<juce::int64>(value));
    } else if (value.isDouble()) {
        number = static_cast<double>(value);
        if (!std::isfinite(number) || std::floor(number) != number) {
            return false;
        }
    } else {
        return false;
    }
    if (number < 0.0 || number >= double(kSlotCount)) {
        return false;
    }
    slot = int32_t(number);
    return true;
}

}  // namespace

std::vector<UserListEntry> ParseUserList(const std::string& text, bool slotIndexes) {
    std::vector<UserListEntry> entries;
    juce::var parsed;
    if (juce::JSON::parse(juce::String::fromUTF8(text.data(), int(text.size())), parsed).failed()) {
        return entries;
    }
    const juce::Array<juce::var>* elements = parsed.getArray();
    if (elements == nullptr) {
        return entries;
    }
    for (const juce::var& element : *elements) {
        const juce::DynamicObject* object = element.getDynamicObject();
        if (object == nullptr) {
            continue;
        }
        UserListEntry entry;
        if (slotIndexes && !ReadSlotIndex(object->getProperty("index"), entry.index)) {
            continue;
        }
        entry.path = object->getProperty("path").toString().toStdString();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string FormatUserList(const std::vector<UserListEntry>& entries) {
    juce::Array<juce::var> elements;
    for (const UserListEntry& entry : entries) {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty("index", entry.index);
        object->setProperty("patch", entry.patch);
        object->setProperty("path", juce::String::fromUTF8(entry.path.c_str()));
        elements.add(juce::var(object.release()));
    }
    return juce::JSON::toString(juce::var(elements), false).toStdString();
}

bool ReadUserListFile(const std::string& path, std::string& text) {
    const juce::File file = FileAt(path);
    if (!file.existsAsFile()) {
        return false;
    }
    // Decoded as JUCE reads text files (UTF-8, a byte-order mark allowed).
    text = file.loadFileAsString().toStdString();
    return true;
}

bool CreateEmptyUserListFile(const std::string& path) {
    const juce::File file = FileAt(path);
    if (file.exists()) {
        return true;
    }
    return file.create().wasOk();
}

bool ReplaceUserListFile(const std::string& path, const std::string& text) {
    const juce::File target = FileAt(path);
    if (!target.getParentDirectory().createDirectory().wasOk()) {
        return false;
    }
    return platform::WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace pelm::synth
