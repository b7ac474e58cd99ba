/*
 * Runs a private `jackd` on the dummy driver under a name unique to this test process, plus two
 * test clients. `JackServer::Start` must come before either client's `Open`: clients open with
 * `JackNoStartServer` and find the server only through the `JACK_DEFAULT_SERVER` variable that
 * `Start` sets. `JackRecorder` copies its input ports into buffers allocated up front, on JACK's
 * process thread, and publishes how many frames it has written through an atomic that the test
 * thread polls. `JackSlowClient` joins every cycle and, while its flag is set, sleeps inside the
 * cycle to delay the whole graph.
 */
#include "JackRig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace halvo::test {

namespace {

// Opening and closing a client is the readiness test; `JackNoStartServer` keeps the probe from
// launching a server of its own.
bool ServerAnswers() {
  jack_status_t status{};
  jack_client_t* client = jack_client_open("halvo-test-ping", JackNoStartServer, &status);
  if (client == nullptr)
    return false;
  jack_client_close(client);
  return true;
}

// Installed as JACK's error and info output so library messages do not reach the test output.
void Quiet(const char*) {}

}  // namespace

bool JackServer::Start(std::string* error) {
  // A second `Start` first stops the server from the previous one.
  Stop();
  // The pid keeps test processes running in parallel from sharing one server.
  m_name = "halvo-test-" + std::to_string(getpid());
  m_logPath = (std::filesystem::temp_directory_path() / (m_name + ".log")).string();
  setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  const std::string timeout = std::to_string(kClientTimeoutMs);
  const std::string rate = std::to_string(kSampleRate);
  const std::string period = std::to_string(kPeriod);
  // Taken before fork so the child can tell whether this process is still its parent.
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid == 0) {
    // The server ends with the test process, also when that crashes: JACK runs only a few
    // servers at a time, and one left behind would keep later tests' servers from starting.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between fork and `prctl`, the death signal can no longer arrive; the
    // changed parent pid shows that case.
    if (getppid() != parent)
      _exit(0);
    // When the log cannot be opened, the server writes to the outputs it inherited.
    const int log = open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    // `-d dummy` needs no sound hardware; its `-P 4 -C 0` give four playback and no capture ports.
    execlp("jackd", "jackd", "--no-realtime", "-t", timeout.c_str(), "-n", m_name.c_str(), "-d", "dummy", "-r",
           rate.c_str(), "-p", period.c_str(), "-P", "4", "-C", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (m_pid < 0) {
    *error = "fork failed";
    return false;
  }
  // A loaded machine is slow to start a server, not unable to: the wait is long, and ends as
  // soon as the server answers.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    int status = 0;
    // An exit seen here also covers a failed exec, which ends the child with 127.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      *error = "jackd ended at once: " + log();
      return false;
    }
    if (ServerAnswers())
      return true;
    if (std::chrono::steady_clock::now() > deadline)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *error = "jackd did not answer a client within 30 s: " + log();
  // Stops the server that never answered, so none is left running after a failed start.
  Stop();
  return false;
}

JackServer::~JackServer() {
  Stop();
  if (m_logPath.empty())
    return;
  // A client still open when its server ended (a test stops the server under
  // the plug-in's client) leaves its semaphore behind; the name is this
  // server's alone.
  std::error_code error;
  // Incrementing with an error code ends the loop on an unreadable directory instead of throwing.
  for (std::filesystem::directory_iterator it("/dev/shm", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only semaphores whose names begin with "jack_sem." and contain "_<server name>_" are
    // removed, leaving other servers' ones alone.
    if (name.rfind("jack_sem.", 0) == 0 && name.find("_" + m_name + "_") != std::string::npos)
      std::filesystem::remove(it->path(), error);
  }
  // After a failed test the log is kept and its path printed.
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "The JACK server's log stays in %s\n", m_logPath.c_str());
    return;
  }
  std::filesystem::remove(m_logPath, error);
}

// Waits at most 50 polls of 100 ms, about 5 s, after SIGTERM before SIGKILL; `m_pid` is -1
// afterwards, so later calls return at once.
void JackServer::Stop() {
  if (m_pid <= 0)
    return;
  kill(m_pid, SIGTERM);
  int status = 0;
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

// Gives the whole log file, or an empty string when it cannot be opened.
std::string JackServer::log() const {
  std::ifstream in(m_logPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One buffer per channel, each `seconds * kSampleRate` frames, allocated here so `Process` never
// allocates on JACK's thread.
JackRecorder::JackRecorder(int channels, double seconds)
    : m_buffers(static_cast<size_t>(channels),
                std::vector<float>(static_cast<size_t>(seconds * JackServer::kSampleRate))) {}

// Deactivation comes before closing so the process callback has stopped running before the client
// goes away.
JackRecorder::~JackRecorder() {
  if (m_client != nullptr) {
    jack_deactivate(m_client);
    jack_client_close(m_client);
  }
}

// Ports are named `in_1` to `in_N`, and the callback is set before `jack_activate`, when JACK
// still accepts it.
bool JackRecorder::Open(std::string* error) {
  jack_status_t status{};
  m_client = jack_client_open("halvo-recorder", JackNoStartServer, &status);
  if (m_client == nullptr) {
    *error = "cannot open the recording client";
    return false;
  }
  for (size_t i = 0; i < m_buffers.size(); ++i) {
    const std::string name = "in_" + std::to_string(i + 1);
    m_ports.push_back(jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
  }
  jack_set_process_callback(m_client, &JackRecorder::Process, this);
  if (jack_activate(m_client) != 0) {
    *error = "cannot activate the recording client";
    return false;
  }
  return true;
}

// `channel` is a 0-based index into the registered ports and `source` a full port name; any
// nonzero result from `jack_connect` gives false.
bool JackRecorder::Connect(const std::string& source, int channel) {
  return jack_connect(m_client, source.c_str(), jack_port_name(m_ports[static_cast<size_t>(channel)])) == 0;
}

// Only this callback writes `m_written`, so a relaxed load is enough here; once the buffers are
// full, `n` is 0 and later frames are dropped. With room 100 and a cycle of 256 frames, only the
// first 100 are copied.
int JackRecorder::Process(jack_nframes_t frames, void* self) {
  auto& recorder = *static_cast<JackRecorder*>(self);
  const size_t at = recorder.m_written.load(std::memory_order_relaxed);
  const size_t room = recorder.m_buffers[0].size() - at;
  const size_t n = std::min<size_t>(frames, room);
  for (size_t c = 0; c < recorder.m_ports.size(); ++c) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder.m_ports[c], frames));
    std::copy(in, in + n, recorder.m_buffers[c].begin() + static_cast<std::ptrdiff_t>(at));
  }
  // A release store, so a thread that reads the count with acquire also sees the samples copied
  // before it.
  recorder.m_written.store(at + n, std::memory_order_release);
  return 0;
}

// Clamped to what has been recorded: with 2000 frames written, `Take(c, 500, 10000)` gives frames
// 500 to 2000, and a `begin` past `end` gives an empty vector.
std::vector<float> JackRecorder::Take(int channel, size_t begin, size_t end) const {
  const auto& buffer = m_buffers[static_cast<size_t>(channel)];
  end = std::min(end, frames());
  begin = std::min(begin, end);
  return {buffer.begin() + static_cast<std::ptrdiff_t>(begin), buffer.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Counts from the frames already written when called; once the buffers are full the count no
// longer grows and this returns false at the deadline.
bool JackRecorder::WaitFrames(size_t count, double timeoutSeconds) const {
  const size_t target = frames() + count;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (frames() < target) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Same order as the recorder: deactivate before close.
JackSlowClient::~JackSlowClient() {
  if (m_client != nullptr) {
    jack_deactivate(m_client);
    jack_client_close(m_client);
  }
}

bool JackSlowClient::Open(std::string* error) {
  jack_status_t status{};
  m_client = jack_client_open("halvo-slow", JackNoStartServer, &status);
  if (m_client == nullptr) {
    *error = "cannot open the slow client";
    return false;
  }
  // A client without a process callback takes no part in JACK's cycles.
  jack_set_process_callback(m_client, &JackSlowClient::Process, this);
  if (jack_activate(m_client) != 0) {
    *error = "cannot activate the slow client";
    return false;
  }
  return true;
}

// The relaxed flag is read every cycle; while it is set, sleeping for `m_cycle` holds back the
// cycle for the whole graph.
int JackSlowClient::Process(jack_nframes_t, void* self) {
  auto& client = *static_cast<JackSlowClient*>(self);
  if (client.m_slow.load(std::memory_order_relaxed))
    std::this_thread::sleep_for(client.m_cycle);
  return 0;
}

// Polls every 10 ms; a port not yet registered counts as not connected, and `count` is a minimum,
// not an exact number.
bool JackSlowClient::WaitConnections(const std::string& port, int count, double timeoutSeconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (true) {
    const jack_port_t* found = jack_port_by_name(m_client, port.c_str());
    if (found != nullptr && jack_port_connected(found) >= count)
      return true;
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace halvo::test
