/*
 * Starts a private Xvfb in a forked child and learns its display number through the pipe given to
 * `-displayfd`, all within the constructor. The constructor leaves either `m_display` or
 * `m_failure` set, and `m_pid` records the child so the destructor can stop it: SIGTERM first,
 * then SIGKILL once the same timeout has passed. `HoldsSocket` is separate from the class and
 * tells, from the links under `/proc/<pid>/fd`, whether a process has opened any socket.
 */
#include "FreshXvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace halvo::test {

FreshXvfb::FreshXvfb(double timeoutSeconds) : m_timeoutSeconds(timeoutSeconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    m_failure = "no pipe";
    return;
  }
  // If fork fails, `m_pid` is negative, the read loop is skipped and the failure reads "Xvfb could
  // not be started".
  m_pid = fork();
  if (m_pid == 0) {
    close(pipeEnds[0]);
    const std::string fd = std::to_string(pipeEnds[1]);
    // With `-displayfd`, Xvfb chooses the display number itself and writes it to the given
    // descriptor; `-nolisten tcp` leaves only the local socket.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only when exec failed; the child's exit closes its write end, so the parent's read
    // sees end of file.
    _exit(127);
  }
  // The parent must drop its own write end, or the pipe would stay open after the child ends and
  // `read` would block until the deadline instead of returning 0.
  close(pipeEnds[1]);
  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_timeoutSeconds);
  // One byte per read, so nothing after the newline is consumed; the deadline is shared by every
  // poll, not renewed per byte.
  while (m_pid > 0 && (number.empty() || number.back() != '\n')) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0)
      break;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left)) <= 0)
      break;
    char c;
    if (read(pipeEnds[0], &c, 1) != 1)
      break;  // Xvfb ended (not installed, or refused to start)
    number += c;
  }
  close(pipeEnds[0]);
  // At least one digit must come before the newline: "3\n" gives ":3", while a lone "\n" counts as
  // failure.
  if (number.size() > 1 && number.back() == '\n')
    m_display = ":" + number.substr(0, number.size() - 1);
  else
    m_failure = m_pid > 0 ? "Xvfb reported no display" : "Xvfb could not be started";
}

FreshXvfb::~FreshXvfb() {
  // Nothing to stop when no child was forked.
  if (m_pid <= 0)
    return;
  kill(m_pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_timeoutSeconds);
  // Also ends if `waitpid` fails (returns -1), not only when the child has been reaped.
  while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// An unreadable or missing `/proc` directory sets `error`, the loop runs zero times and the answer
// is false.
bool HoldsSocket(pid_t pid) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    // `rfind(..., 0) == 0` is a prefix test; an entry whose link cannot be read is skipped.
    if (!error && target.string().rfind("socket:", 0) == 0)
      return true;
  }
  return false;
}

}  // namespace halvo::test
