#pragma once
// Single-instance support: an exclusive lock file and a Unix socket beside it in the
// user's runtime folder. The first copy listens; a later copy connects and hands over
// its command line. Only peers running as the same user are accepted, in both directions.
//
// Frame (handover_frame.h): the message's length (32 bits, little-endian) and its bytes;
// the listener answers one receipt byte once its receiver has run.
#include <atomic>
#include <chrono>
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

  // What became of a hand-over.
  enum class Delivery {
    delivered,       // the listener received the bytes and said so
    nobody_listens,  // no socket, or one that refuses connections: no copy runs
    no_receipt,      // something accepted the connection but sent no receipt in time (a
                     // copy that is busy, stuck or ending, or a listener of another user):
                     // treat it as running and never replace its socket
  };

  // How long one connection may take, from accept to receipt, before the listener drops
  // it unanswered; the sender waits somewhat longer for its receipt.
  static constexpr std::chrono::milliseconds connection_deadline{1000};
  static constexpr std::chrono::milliseconds receipt_deadline{2500};
  // Connections served at the same time; more are closed at once, unanswered.
  static constexpr std::size_t max_clients = 16;

  InstanceChannel() = default;
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // The socket path of a name in the runtime folder; empty when there is none.
  static std::string socket_path(const std::string& name);

  // Hands the bytes to the copy listening under that name and waits at most
  // receipt_deadline for its receipt. A name without a usable socket path gives
  // nobody_listens (there is no channel to reach anyone by); bytes over 1 MiB are not
  // sent, and a live listener then gives no_receipt.
  static Delivery send(const std::string& name, const std::string& bytes);

  // Starts listening under the name, replacing the socket file there. Call it only while
  // holding the InstanceLock of the name and after send found nobody listening (a socket
  // left behind by a crash). False when the socket cannot be made.
  //
  // Each connection is served on its own deadline (connection_deadline): a slow or
  // silent client delays nobody else, and a message completed after its deadline is
  // dropped unanswered.
  bool listen(const std::string& name, Receiver receiver);
  // Stops listening and removes the socket file while it is still ours; a later send
  // then finds nobody. Safe to call more than once.
  void stop();
  bool is_listening() const { return listen_fd_ >= 0; }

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
