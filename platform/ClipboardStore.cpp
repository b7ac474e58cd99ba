/*
 * Keeps one process-wide clipboard in a singleton that is never freed: a case-insensitive
 * name-to-id table, one byte block per format, and the thread that has it open. Writes, and reads
 * through GetClipboardStoreData, need OpenClipboardStore first on the same thread. Changes are
 * announced to an installed ClipboardSelection only on CloseClipboardStore, outside the mutex. The
 * selection pointer lives apart in an atomic so it can be swapped without the store's lock.
 */
#include "platform/ClipboardStore.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>

namespace pelm::platform {
namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct Clipboard {
    std::mutex mutex;
    std::map<std::string, uint32_t, CaseInsensitiveLess> formatIds;
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    // Empty while the clipboard is closed; otherwise the thread holding it open.
    std::optional<std::thread::id> openedBy;
    // Set by Empty and Set, read and cleared on Close, so several changes within one open give a
    // single notification.
    bool changedWhileOpen = false;
};

std::atomic<ClipboardSelection*> g_selection {nullptr};

Clipboard& GetClipboard()
{
    // Never destroyed: a selection thread may still ask for it while the
    // process or the library goes away.
    static Clipboard* clipboard = new Clipboard;
    return *clipboard;
}

bool OpenedByCaller(const Clipboard& clipboard)
{
    return clipboard.openedBy && *clipboard.openedBy == std::this_thread::get_id();
}

}  // namespace

uint32_t RegisterClipboardFormatName(const char* name)
{
    if (!name || !*name)
        return 0;
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    auto found = clipboard.formatIds.find(name);
    if (found != clipboard.formatIds.end())
        return found->second;
    // Names are never removed, so ids follow registration order: the first name gets 0xC000, the
    // second 0xC001; 0x4000 names fit before 0xFFFF is passed.
    uint32_t id = kFirstRegisteredClipboardFormat + static_cast<uint32_t>(clipboard.formatIds.size());
    if (id > 0xFFFF)
        return 0;
    clipboard.formatIds.emplace(name, id);
    return id;
}

bool OpenClipboardStore(const void*)
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    // Opening again from the thread that already has it succeeds; there is no count, so one Close
    // ends it.
    if (clipboard.openedBy && !OpenedByCaller(clipboard))
        return false;
    clipboard.openedBy = std::this_thread::get_id();
    return true;
}

bool CloseClipboardStore()
{
    Clipboard& clipboard = GetClipboard();
    bool changed = false;
    {
        std::lock_guard lock(clipboard.mutex);
        if (!OpenedByCaller(clipboard))
            return false;
        clipboard.openedBy.reset();
        changed = clipboard.changedWhileOpen;
        clipboard.changedWhileOpen = false;
    }
    // Called after the lock is released, so the selection can call back into the store's functions
    // without blocking on its mutex.
    if (ClipboardSelection* selection = g_selection.load(); selection && changed)
        selection->OnStoreChanged();
    return true;
}

bool EmptyClipboardStore()
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenedByCaller(clipboard))
        return false;
    clipboard.blocks.clear();
    clipboard.changedWhileOpen = true;
    return true;
}

bool ClipboardStoreHasFormat(uint32_t format)
{
    // Needs no open clipboard; another program's answer, when there is one, wins over the process
    // store.
    if (ClipboardSelection* selection = g_selection.load())
        if (std::optional<bool> owner = selection->OwnerHasFormat(format))
            return *owner;
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    return clipboard.blocks.count(format) != 0;
}

std::optional<std::vector<uint8_t>> GetClipboardStoreData(uint32_t format)
{
    Clipboard& clipboard = GetClipboard();
    {
        std::lock_guard lock(clipboard.mutex);
        if (!OpenedByCaller(clipboard))
            return std::nullopt;
    }
    // The selection is asked without the store's lock; an owner that reports the format but hands
    // back no data falls through to the process store's block.
    if (ClipboardSelection* selection = g_selection.load()) {
        if (std::optional<bool> owner = selection->OwnerHasFormat(format)) {
            if (!*owner)
                return std::nullopt;
            if (auto data = selection->OwnerData(format))
                return data;
        }
    }
    std::lock_guard lock(clipboard.mutex);
    auto found = clipboard.blocks.find(format);
    if (found == clipboard.blocks.end())
        return std::nullopt;
    return found->second;
}

bool SetClipboardStoreData(uint32_t format, std::vector<uint8_t> data)
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (format == 0 || !OpenedByCaller(clipboard))
        return false;
    // An empty vector is still stored, so the format then counts as present.
    clipboard.blocks[format] = std::move(data);
    clipboard.changedWhileOpen = true;
    return true;
}

std::string ClipboardFormatName(uint32_t format)
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    // A linear scan, since the map is keyed by name; the text format 1 was never registered and
    // gives an empty name.
    for (const auto& [name, id] : clipboard.formatIds)
        if (id == format)
            return name;
    return {};
}

std::vector<uint32_t> ClipboardStoreFormats()
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    std::vector<uint32_t> formats;
    for (const auto& [format, block] : clipboard.blocks)
        formats.push_back(format);
    return formats;
}

std::optional<std::vector<uint8_t>> PeekClipboardStoreData(uint32_t format)
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    auto found = clipboard.blocks.find(format);
    if (found == clipboard.blocks.end())
        return std::nullopt;
    return found->second;
}

ClipboardSelection* SetClipboardSelection(ClipboardSelection* selection)
{
    // Ownership stays with the caller; the store never deletes a selection.
    return g_selection.exchange(selection);
}

void StopClipboardSelection()
{
    if (ClipboardSelection* selection = g_selection.load())
        selection->Stop();
}

}  // namespace pelm::platform
