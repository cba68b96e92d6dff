#pragma once
// Opens a document or a web address with the desktop's handler (xdg-open): the help pages
// and the About form's web address. The handler is started with an argument vector, never
// through a shell, so a path or an address is one argument whatever characters it holds.
// Its end is collected (no zombie is left behind) by a thread of its own, and a handler
// that cannot start or ends with a failure is only reported.
//
// Threads: open may be called from any thread; reports come from the collecting threads.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the handler for `target` (a path or an address, as the file system's bytes or
  // UTF-8). False when it could not be started.
  virtual bool open(const std::string& target) = 0;
};

// Runs `program` (looked up on PATH when it holds no '/') with the target as its only
// argument, its standard input from /dev/null. A target that is empty, holds a NUL byte
// or starts with '-' (the handler would take it for an option) is refused.
class LauncherSpawn final : public Launcher {
 public:
  // One line for a refused target, a program that cannot start, or a handler that ends
  // with a status other than 0 or by a signal; it may be called on a collecting thread.
  using Report = std::function<void(const std::string& line)>;

  explicit LauncherSpawn(std::string program = "xdg-open", Report report = nullptr);
  // Does not wait for handlers still running (a browser may run for hours); their
  // collecting threads finish on their own.
  ~LauncherSpawn() override;

  bool open(const std::string& target) override;

  // Waits until every handler started so far has ended and been collected and reported;
  // false when `timeout_ms` passed first. For tests.
  bool wait_for_handlers(int timeout_ms);

 private:
  struct Handlers;  // shared with the collecting threads

  std::string program_;
  std::shared_ptr<Handlers> handlers_;
};

}  // namespace platform
