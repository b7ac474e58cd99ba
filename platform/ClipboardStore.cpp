#include "platform/ClipboardStore.h"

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
    std::optional<std::thread::id> openedBy;
};

Clipboard& GetClipboard()
{
    static Clipboard clipboard;
    return clipboard;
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
    if (clipboard.openedBy && !OpenedByCaller(clipboard))
        return false;
    clipboard.openedBy = std::this_thread::get_id();
    return true;
}

bool CloseClipboardStore()
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenedByCaller(clipboard))
        return false;
    clipboard.openedBy.reset();
    return true;
}

bool EmptyClipboardStore()
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenedByCaller(clipboard))
        return false;
    clipboard.blocks.clear();
    return true;
}

bool ClipboardStoreHasFormat(uint32_t format)
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    return clipboard.blocks.count(format) != 0;
}

std::optional<std::vector<uint8_t>> GetClipboardStoreData(uint32_t format)
{
    Clipboard& clipboard = GetClipboard();
    std::lock_guard lock(clipboard.mutex);
    if (!OpenedByCaller(clipboard))
        return std::nullopt;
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
    clipboard.blocks[format] = std::move(data);
    return true;
}

}  // namespace pelm::platform
