#pragma once
// A private JACK server on the dummy back-end, started by the test itself, and
// a recording JACK client of the test that captures ports of other clients.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jack/jack.h>

// Starts the test's JACK server; without one the test cannot run, which in CI is a failure.
#define START_JACK_OR_SKIP(server)                                                   \
  do {                                                                               \
    std::string jackError;                                                           \
    if (!(server).Start(&jackError)) {                                               \
      if (std::getenv("CI") != nullptr)                                              \
        FAIL() << "JACK server did not start: " << jackError;                        \
      GTEST_SKIP() << "JACK server did not start: " << jackError;                    \
    }                                                                                \
  } while (false)

namespace halvo::test {

class JackServer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kPeriod = 128;
  // jackd's client time-out (-t, ms). JACK waits this long for its clients to finish a cycle
  // before it applies graph changes anyway, and ten times as long for an activation or
  // deactivation to take effect before jack_activate or jack_deactivate fails. Its default,
  // two periods (5 ms here), is less than a client of a loaded machine can be late.
  static constexpr int kClientTimeoutMs = 2000;

  JackServer() = default;
  // Stops the server; its log goes too unless the test has failed.
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Starts `jackd -d dummy` (4 playback ports) under a server name of its own and makes it the
  // default server of this process (and of the processes it starts). False
  // with the reason when it ends or does not answer within 30 s.
  bool Start(std::string* error);
  // Ends the server (SIGTERM) and waits for it.
  void Stop();
  bool running() const { return m_pid > 0; }
  const std::string& name() const { return m_name; }
  std::string log() const;

 private:
  pid_t m_pid = -1;
  std::string m_name;
  std::string m_logPath;
};

// Records input ports, each connected from one source port, into buffers
// allocated before it starts.
class JackRecorder {
 public:
  JackRecorder(int channels, double seconds);
  ~JackRecorder();
  JackRecorder(const JackRecorder&) = delete;
  JackRecorder& operator=(const JackRecorder&) = delete;

  bool Open(std::string* error);
  // Connects `source` (for example "Halvo:out_1") to input `channel`.
  bool Connect(const std::string& source, int channel);
  // Frames recorded so far (the same for every channel).
  size_t frames() const { return m_written.load(std::memory_order_acquire); }
  // A copy of [begin, end) of one channel.
  std::vector<float> Take(int channel, size_t begin, size_t end) const;
  // Waits until at least `count` more frames than now were recorded.
  bool WaitFrames(size_t count, double timeoutSeconds) const;

 private:
  static int Process(jack_nframes_t frames, void* self);

  jack_client_t* m_client = nullptr;
  std::vector<jack_port_t*> m_ports;
  std::vector<std::vector<float>> m_buffers;
  std::atomic<size_t> m_written{0};
};

// A client of the test whose cycles, while it is slow, take `cycle` each. JACK moves to a new
// graph (connections made, clients activated) only between cycles all its clients have
// finished, so while this client is slow JACK applies those changes late, as a loaded machine
// does: whoever counts a port's connections right after making them counts them short.
class JackSlowClient {
 public:
  explicit JackSlowClient(std::chrono::milliseconds cycle) : m_cycle(cycle) {}
  ~JackSlowClient();
  JackSlowClient(const JackSlowClient&) = delete;
  JackSlowClient& operator=(const JackSlowClient&) = delete;

  bool Open(std::string* error);
  void SetSlow(bool slow) { m_slow.store(slow, std::memory_order_relaxed); }
  // Waits until JACK has applied `count` connections of `port` (for example "Halvo:out_3").
  bool WaitConnections(const std::string& port, int count, double timeoutSeconds) const;

 private:
  static int Process(jack_nframes_t frames, void* self);

  jack_client_t* m_client = nullptr;
  std::chrono::milliseconds m_cycle;
  std::atomic<bool> m_slow{false};
};

}  // namespace halvo::test
