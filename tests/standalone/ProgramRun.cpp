/*
 * Runs a program as a child process started with fork and exec and tracks it by pid. The child
 * applies the environment changes, moves into the working folder, sends standard error to a file
 * there and standard output to /dev/null, then execs the program with no arguments. running()
 * reaps the child without blocking and records its exit code or signal once; Wait polls it every
 * 20 ms, and the destructor kills a child still running.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace halvo::test {

ProgramRun::ProgramRun(const std::string& program, const Environment& environment,
                       const std::string& workingFolder)
    : m_errorPath(workingFolder + "/stderr-" + std::to_string(std::rand()) + ".txt") {
  m_pid = fork();
  // These changes happen only in the child, so the test process keeps its own environment and
  // folder.
  if (m_pid == 0) {
    for (const auto& [name, value] : environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // Exit code 126 marks a failed chdir and 127 below a failed exec, as the parent sees them
    // through exitCode().
    if (chdir(workingFolder.c_str()) != 0)
      _exit(126);
    // When the file cannot be opened, the child keeps the standard error it inherited.
    const int error = open(m_errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (error >= 0)
      dup2(error, 2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
      dup2(null, 1);
    // execl returns only when it fails.
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

ProgramRun::~ProgramRun() {
  if (running()) {
    kill(m_pid, SIGKILL);
    // Wait reaps the killed child, for at most 5 s.
    Wait(5.0);
  }
  // The test has read what it wanted of it.
  unlink(m_errorPath.c_str());
}

// Not const because it reaps: once waitpid returns the pid, m_pid becomes -1 and the status is
// stored, so later calls return false without waiting again; a failed fork also gives false.
bool ProgramRun::running() {
  if (m_pid <= 0)
    return false;
  int status = 0;
  const pid_t ended = waitpid(m_pid, &status, WNOHANG);
  if (ended != m_pid)
    return true;
  m_pid = -1;
  if (WIFEXITED(status))
    m_exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    m_signal = WTERMSIG(status);
  return false;
}

bool ProgramRun::Wait(double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Reads the whole file on each call, so it returns whatever the program has written so far, or an
// empty string when the file is missing.
std::string ProgramRun::standardError() const {
  std::ifstream in(m_errorPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace halvo::test
