#pragma once
// An Xvfb of one test's own, started without -noreset: it resets (forgetting
// every interned atom) whenever its last client leaves, as xvfb-run's and
// kiosk servers do. The shared fixture's server never resets and so cannot
// show what a program does on such a server.

#include <sys/types.h>

#include <string>

namespace halvo::test {

class FreshXvfb {
 public:
  // Starts the server and waits up to `timeoutSeconds` for it to report its display number.
  explicit FreshXvfb(double timeoutSeconds);
  // Stops the server by its pid.
  ~FreshXvfb();
  FreshXvfb(const FreshXvfb&) = delete;
  FreshXvfb& operator=(const FreshXvfb&) = delete;

  bool ok() const { return !m_display.empty(); }
  // ":N", for DISPLAY.
  const std::string& display() const { return m_display; }
  // Why the server is not there, when it is not.
  const std::string& failure() const { return m_failure; }

 private:
  pid_t m_pid = -1;
  double m_timeoutSeconds;
  std::string m_display;
  std::string m_failure;
};

// Whether process `pid` holds a socket, as it does once connected to an X server.
bool HoldsSocket(pid_t pid);

}  // namespace halvo::test
