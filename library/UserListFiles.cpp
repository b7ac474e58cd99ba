/*
 * Turns list files to and from entries with JUCE's JSON reader and writer, and reads and writes
 * the files themselves. ReadUserList sorts what is at a path into Missing, Read or Unreadable
 * before parsing; writes go through platform::WriteFileAtomically once the folder exists.
 * ReplaceUserListFileKeepingUnreadable reads the file first so one that gives no list is moved
 * aside rather than overwritten.
 */
#include "library/UserListFiles.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include "platform/AtomicFile.h"
#include "platform/UnreadableFile.h"

namespace pelm::synth {

namespace {

constexpr int32_t kSlotCount = 128;

juce::File FileAt(const std::string& path) {
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// An integer, or a number with no fraction, inside 0..127.
bool ReadSlotIndex(const juce::var& value, int32_t& slot) {
    double number = 0.0;
    // For example 5 and 5.0 give slot 5; 5.5, 128, -1 and the string "5" are refused.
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
    // Checked as a double, so a large 64-bit integer is refused before the cast to int32_t.
    if (number < 0.0 || number >= double(kSlotCount)) {
        return false;
    }
    slot = int32_t(number);
    return true;
}

}  // namespace

std::optional<std::vector<UserListEntry>> ParseUserListText(const std::string& text, bool slotIndexes) {
    std::vector<UserListEntry> entries;
    // Text of only spaces, tabs and line ends is an empty list, so an empty file counts as read.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return entries;
    }
    juce::var parsed;
    if (juce::JSON::parse(juce::String::fromUTF8(text.data(), int(text.size())), parsed).failed()) {
        return std::nullopt;
    }
    const juce::Array<juce::var>* elements = parsed.getArray();
    if (elements == nullptr) {
        return std::nullopt;
    }
    for (const juce::var& element : *elements) {
        const juce::DynamicObject* object = element.getDynamicObject();
        if (object == nullptr) {
            continue;
        }
        UserListEntry entry;
        // Without slotIndexes the index stays -1; patch is never read and stays -1 either way.
        if (slotIndexes && !ReadSlotIndex(object->getProperty("index"), entry.index)) {
            continue;
        }
        entry.path = object->getProperty("path").toString().toStdString();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<UserListEntry> ParseUserList(const std::string& text, bool slotIndexes) {
    return ParseUserListText(text, slotIndexes).value_or(std::vector<UserListEntry>{});
}

std::string FormatUserList(const std::vector<UserListEntry>& entries) {
    juce::Array<juce::var> elements;
    for (const UserListEntry& entry : entries) {
        auto object = std::make_unique<juce::DynamicObject>();
        // The object keeps its keys in the order they are added, which is the order they are
        // written.
        object->setProperty("index", entry.index);
        object->setProperty("patch", entry.patch);
        object->setProperty("path", juce::String::fromUTF8(entry.path.c_str()));
        elements.add(juce::var(object.release()));
    }
    return juce::JSON::toString(juce::var(elements), false).toStdString();
}

bool ReadUserListFile(const std::string& path, std::string& text) {
    const juce::File file = FileAt(path);
    // A folder at the path is not a file, so it also gives false; an empty file gives true with
    // empty text.
    if (!file.existsAsFile()) {
        return false;
    }
    // Decoded as JUCE reads text files (UTF-8, a byte-order mark allowed).
    text = file.loadFileAsString().toStdString();
    return true;
}

UserListFileState ReadUserList(const std::string& path, bool slotIndexes, std::vector<UserListEntry>& entries) {
    entries.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ENOTDIR covers a path that runs through a file as if it were a folder; any other
        // failure, such as no permission, is Unreadable.
        return errno == ENOENT || errno == ENOTDIR ? UserListFileState::Missing : UserListFileState::Unreadable;
    }
    // Checked before opening, so a folder, pipe or device is reported Unreadable without being
    // opened.
    if (!S_ISREG(info.st_mode)) {
        return UserListFileState::Unreadable;
    }
    juce::FileInputStream stream(FileAt(path));
    if (stream.failedToOpen()) {
        return UserListFileState::Unreadable;
    }
    // Decoded as JUCE reads text files (UTF-8, a byte-order mark allowed).
    auto parsed = ParseUserListText(stream.readEntireStreamAsString().toStdString(), slotIndexes);
    if (!parsed) {
        return UserListFileState::Unreadable;
    }
    entries = std::move(*parsed);
    return UserListFileState::Read;
}

bool CreateEmptyUserListFile(const std::string& path) {
    const juce::File file = FileAt(path);
    // Anything already at the path, even a folder, counts as done.
    if (file.exists()) {
        return true;
    }
    return file.create().wasOk();
}

bool ReplaceUserListFile(const std::string& path, const std::string& text) {
    const juce::File target = FileAt(path);
    // The folder is made first; one that already exists is no failure, so only a folder that
    // cannot be made stops the write.
    if (!target.getParentDirectory().createDirectory().wasOk()) {
        return false;
    }
    return platform::WriteFileAtomically(path, text.data(), text.size());
}

bool ReplaceUserListFileKeepingUnreadable(const std::string& path, const std::string& text) {
    // Judged now, not when the list was loaded: another instance may have
    // saved a good list since, or the file may have been damaged since.
    std::vector<UserListEntry> entries;
    // slotIndexes does not matter here, since only whether a list can be read is asked; Missing
    // and Read go straight to the write.
    if (ReadUserList(path, false, entries) == UserListFileState::Unreadable &&
        !platform::MoveUnreadableFileAside(path)) {
        return false;
    }
    return ReplaceUserListFile(path, text);
}

}  // namespace pelm::synth
