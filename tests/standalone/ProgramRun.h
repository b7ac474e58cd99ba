#pragma once
// The Halvo program run as a separate process with an environment of the
// test's choosing; its standard error goes to a file the test reads.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace halvo::test {

class ProgramRun {
 public:
  // Environment changes on top of the test's own; an empty optional removes the variable.
  using Environment = std::map<std::string, std::optional<std::string>>;

  ProgramRun(const std::string& program, const Environment& environment, const std::string& workingFolder);
  // Kills the program if it still runs and removes its standard error file.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Waits for the program to end; false when it still runs after the timeout.
  bool Wait(double timeoutSeconds);
  bool running();
  pid_t pid() const { return m_pid; }
  // Exit status once ended (-1 while running or when it ended by a signal).
  int exitCode() const { return m_exitCode; }
  bool endedBySignal() const { return m_signal != 0; }
  std::string standardError() const;

 private:
  pid_t m_pid = -1;
  int m_exitCode = -1;
  int m_signal = 0;
  std::string m_errorPath;
};

}  // namespace halvo::test
