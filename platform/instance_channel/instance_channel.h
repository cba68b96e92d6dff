#pragma once
// Single-instance support: an exclusive lock file and a Unix socket beside it in the
// user's runtime folder. The first copy listens; a later copy connects and hands over
// its command line. Only peers running as the same user are accepted, in both directions.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Waits without a time limit until the lock of that name is ours. False when the lock
  // file cannot be made (no private runtime folder).
  bool acquire(const std::string& name);
  void release();

 private:
  int fd_ = -1;
};

class InstanceChannel {
 public:
  // Runs on the listener thread, once per message received.
  using Receiver = std::function<void(std::string bytes)>;

  InstanceChannel() = default;
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // The socket path of a name in the runtime folder; empty when there is none.
  static std::string socket_path(const std::string& name);

  // Hands the bytes to the copy listening under that name and waits (at most a few
  // seconds) for its receipt. False when nobody listens or the listener is another user.
  static bool send(const std::string& name, const std::string& bytes);

  // Starts listening under the name (replacing a stale socket left by a crash; call it
  // only while holding the InstanceLock of the name). False when the socket cannot be
  // made.
  bool listen(const std::string& name, Receiver receiver);
  void stop();

 private:
  void serve();

  int listen_fd_ = -1;
  int wake_fd_[2] = {-1, -1};
  std::string path_;
  std::uint64_t socket_device_ = 0;  // identify our socket file, see stop()
  std::uint64_t socket_inode_ = 0;
  Receiver receiver_;
  std::thread thread_;
};

}  // namespace platform
