#pragma once
// Opens a file's play chain on a thread of its own. Probing the formats, reading the tags
// and seeking to a bookmark all read the file, and on a slow card or network share that
// can take seconds: on the user-interface thread it would freeze the window. The caller
// waits as long as it likes (a fast file is done before the window would notice) and
// otherwise asks again later.
//
// One open is pending at a time; starting another abandons the earlier one. An abandoned
// open finishes on its own thread, which then drops the chain, so neither abandoning nor
// destroying the opener ever waits for a read.
//
// Threads: every member belongs to the thread that made the opener. The factory runs on
// the open's thread and must not touch anything of the caller's but what it captured.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "audio/play_chain.h"

namespace player {

class ChainOpener {
 public:
  // Builds the chain of a file, null when no format accepts it.
  using Factory = std::function<std::unique_ptr<audio::PlayChain>(std::u16string_view path)>;
  // Waits until the open is done, however long it takes.
  static constexpr std::chrono::milliseconds wait_always = std::chrono::milliseconds::max();

  // Null: the program's factory, every format it reads.
  explicit ChainOpener(Factory factory = nullptr);
  ~ChainOpener() { abandon(); }
  // Null: the program's factory. Opens started from now on use it.
  void set_factory(Factory factory);
  ChainOpener(const ChainOpener&) = delete;
  ChainOpener& operator=(const ChainOpener&) = delete;

  // Starts opening `path` and placing its reader at `position` (in the reader's units).
  void start(std::u16string path, std::int32_t position);
  // Waits at most `limit` (wait_always: no limit) for the pending open; true when it is
  // done and can be taken. False without one.
  bool wait_for(std::chrono::milliseconds limit);
  // An open was started and neither taken nor abandoned.
  bool pending() const { return job_ != nullptr; }
  // The path of the pending open; empty without one.
  const std::u16string& path() const;
  // The chain of an open that wait_for found done (null: the file is not playable); this
  // ends the open. Null, and nothing ends, while it is still under way.
  std::unique_ptr<audio::PlayChain> take();
  // Forgets the pending open, if any.
  void abandon() { job_.reset(); }

 private:
  // What the open's thread and the opener share; the last of them to let go deletes it,
  // and with it a chain nobody took.
  struct Job {
    std::u16string path;
    std::int32_t position = 0;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::unique_ptr<audio::PlayChain> chain;
  };
  static void run(const Factory& factory, Job& job);

  Factory factory_;
  std::shared_ptr<Job> job_;
};

}  // namespace player
