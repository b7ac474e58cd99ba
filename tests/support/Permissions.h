#pragma once
// Read-only folders that stay read-only when the tests run as root.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

namespace halvo::test {

// Runs fn on a thread without root's override of file permissions, so a
// read-only folder is read-only even when the tests run as root. False when
// the thread could still write into folder.
inline bool RunWithoutPermissionOverride(const std::filesystem::path& folder, const std::function<void()>& fn) {
  bool restricted = false;
  std::thread thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) == 0) {
      data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
      syscall(SYS_capset, &header, data);  // this thread only
    }
    const std::filesystem::path probe = folder / ".probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    restricted = fd < 0;
    if (restricted)
      fn();
    else {
      close(fd);
      unlink(probe.c_str());
    }
  });
  thread.join();
  return restricted;
}

}  // namespace halvo::test
